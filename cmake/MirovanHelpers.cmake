# mv_add_library(<folder> DEPS <targets...>)
# One static library per src folder, named mv_<folder>; every .cpp/.h of the folder belongs to it.
function(mv_add_library folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpps)
    # A folder that has no code yet still gives its dependants a target to link.
    add_library(mv_${folder} INTERFACE)
    target_include_directories(mv_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(mv_${folder} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(mv_${folder} STATIC ${srcs})
  target_include_directories(mv_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(mv_${folder} PUBLIC
      MV_VERSION_TEXT="${PROJECT_VERSION}")
  target_compile_options(mv_${folder} PRIVATE -Wall -Wextra)
  target_link_libraries(mv_${folder} PUBLIC ${A_DEPS})
endfunction()

# mv_add_tests(<folder> DEPS <targets...>)
# Every tst_*.cpp in the current folder is one Qt Test executable and one CTest test
# named <folder>_<name>; each runs offscreen.
function(mv_add_tests folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" short ${name})
    set(target ${folder}_${short})
    add_executable(${target} ${t})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE mv_testsupport ${A_DEPS} Qt6::Test)
    target_compile_definitions(${target} PRIVATE MV_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVAN_BIN_DIR=${MV_BIN_DIR}"
        TIMEOUT 300)
  endforeach()
endfunction()

# mv_precompile_headers(<target> FILES <files...>)
# Precompiles the Qt and standard library headers that at least two of <files> include with
# angle brackets, so they are parsed once instead of once per file (in a test file the headers
# are about half its compile time). Only headers the target's own files
# name are taken, so the precompiled set never reaches past what the target links. C sources
# of the target compile without it.
function(mv_precompile_headers target)
  cmake_parse_arguments(A "" "" "FILES" ${ARGN})
  set(counts)
  foreach(f ${A_FILES})
    file(STRINGS ${f} lines REGEX "^#include <[A-Za-z0-9_/]+>")
    list(REMOVE_DUPLICATES lines)
    foreach(l ${lines})
      string(REGEX REPLACE "^#include <([A-Za-z0-9_/]+)>.*" "\\1" h "${l}")
      # Qt's public headers and the standard library's; no platform or third-party header.
      if(h MATCHES "^(Qt[A-Za-z]+/)?Q[A-Za-z]+$" OR h MATCHES "^[a-z_]+$")
        list(APPEND counts ${h})
      endif()
    endforeach()
  endforeach()
  # Sorted, equal names stand together: one walk counts them.
  list(SORT counts)
  set(headers)
  set(previous "")
  set(n 0)
  foreach(h ${counts} "")
    if(h STREQUAL previous)
      math(EXPR n "${n} + 1")
      continue()
    endif()
    if(n GREATER_EQUAL 2)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${previous}>>")
    endif()
    set(previous "${h}")
    set(n 1)
  endforeach()
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# mv_add_library(<folder> DEPS <targets...>)
# One library per src folder, named mv_<folder>; every .cpp/.h of the folder belongs to it.
# Static, so the programs stand alone in their folder; shared in the test build
# (MIROVAN_SHARED_LIBS), where every test program would otherwise carry a copy of them all.
function(mv_add_library folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  # A subfolder with a CMakeLists.txt of its own is a library of its own (shell/ui).
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${sublists})
    get_filename_component(subdir ${sub} DIRECTORY)
    set(kept)
    foreach(f ${srcs})
      string(FIND "${f}" "${subdir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${f})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT cpps)
    # A folder that has no code yet still gives its dependants a target to link.
    add_library(mv_${folder} INTERFACE)
    target_include_directories(mv_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(mv_${folder} INTERFACE ${A_DEPS})
    return()
  endif()
  if(MIROVAN_SHARED_LIBS)
    add_library(mv_${folder} SHARED ${srcs})
    # No <target>_EXPORTS definition: the objects compile alike in either kind of build.
    set_target_properties(mv_${folder} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(mv_${folder} STATIC ${srcs})
  endif()
  target_include_directories(mv_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(mv_${folder} PUBLIC
      MV_VERSION_TEXT="${PROJECT_VERSION}")
  target_link_libraries(mv_${folder} PUBLIC ${A_DEPS})
  # Compiled in batches of files (one compiler run parses the shared headers once for the
  # batch): a library file spends most of its compile time in the headers.
  set_target_properties(mv_${folder} PROPERTIES UNITY_BUILD ${MIROVAN_UNITY_BUILD})
endfunction()

# mv_add_tests(<folder> DEPS <targets...>)
# Every tst_*.cpp in the current folder is one Qt Test executable and one CTest test
# named <folder>_<name>; each runs offscreen.
function(mv_add_tests folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  # The folder's test programs share one precompiled header, built once by an object library
  # that links what they link and carries their definitions (a precompiled header serves only
  # compilations with the same definitions). Its headers are those the folder's tests, their
  # fixtures and the library under test name (not the test support's: some of its helpers need
  # widgets, which not every folder links).
  file(GLOB pch_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  set(pch_host ${folder}_tests_pch)
  set(pch_source ${CMAKE_CURRENT_BINARY_DIR}/${pch_host}.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "// The precompiled header of the folder's tests is built with this file.\n")
  endif()
  add_library(${pch_host} OBJECT ${pch_source})
  set_target_properties(${pch_host} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${pch_host} PRIVATE mv_testsupport ${A_DEPS} Qt6::Test)
  target_compile_definitions(${pch_host} PRIVATE MV_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  mv_precompile_headers(${pch_host} FILES ${pch_files})
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" short ${name})
    set(target ${folder}_${short})
    # The test file includes its own moc output (<name>.moc). moc runs on the file alone: its
    # classes need none of the headers, and following them through the include path (as the
    # automatic moc does) cost two seconds a test for identical output.
    set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    add_custom_command(OUTPUT ${moc_dir}/${name}.moc
        COMMAND Qt6::moc ${t} -o ${moc_dir}/${name}.moc
        DEPENDS ${t} Qt6::moc
        COMMENT "moc ${name}.cpp" VERBATIM)
    add_executable(${target} ${t} ${moc_dir}/${name}.moc)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_include_directories(${target} PRIVATE ${moc_dir})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE mv_testsupport ${A_DEPS} Qt6::Test)
    target_compile_definitions(${target} PRIVATE MV_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    get_target_property(pch_headers ${pch_host} PRECOMPILE_HEADERS)
    if(pch_headers)
      target_precompile_headers(${target} REUSE_FROM ${pch_host})
    endif()
    mv_add_test_or_parts(${target} ${target}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVAN_BIN_DIR=${MV_BIN_DIR};${MV_SANITIZER_ENV}"
        COMMAND $<TARGET_FILE:${target}>)
  endforeach()
endfunction()

# mv_test_parts(<test name> PART <suffix> <arguments...> [PART <suffix> <arguments...>]...)
# A test program that runs long on a loaded machine runs as several tests, <test name>_<suffix>,
# each given its own test functions (or function:data-tag rows) as arguments, so every part
# stays well inside its time limit. Called before the test is added (mv_add_tests,
# mv_add_test_under_wm). A further test, <program>_parts, fails when a test function or data row
# of the program is in no part, so one added later is not silently left out.
function(mv_test_parts name)
  set(parts)
  set(current "")
  foreach(a ${ARGN})
    if(a STREQUAL "PART")
      if(NOT current STREQUAL "")
        list(APPEND parts "${current}")
      endif()
      set(current "")
    elseif(current STREQUAL "")
      set(current "${a}")
    else()
      string(APPEND current "|${a}")
    endif()
  endforeach()
  if(NOT current STREQUAL "")
    list(APPEND parts "${current}")
  endif()
  set_property(GLOBAL PROPERTY MV_TEST_PARTS_${name} "${parts}")
endfunction()

# mv_add_test_or_parts(<test name> <program target> ENVIRONMENT <env> COMMAND <command...>)
# Adds the test, or its parts when mv_test_parts named them (the parts' arguments appended to
# the command; the global property MV_TEST_PART_NAMES_<test name> lists the parts' test names).
# Every test and part is given 300 s.
function(mv_add_test_or_parts name program)
  # The environment is a list of its own (NAME=value items): a one-value keyword would keep
  # only its first item.
  cmake_parse_arguments(A "" "" "ENVIRONMENT;COMMAND" ${ARGN})
  get_property(parts GLOBAL PROPERTY MV_TEST_PARTS_${name})
  if(NOT parts)
    add_test(NAME ${name} COMMAND ${A_COMMAND})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}" TIMEOUT 300)
    return()
  endif()
  set(named)
  foreach(part ${parts})
    string(REPLACE "|" ";" words "${part}")
    list(POP_FRONT words suffix)
    add_test(NAME ${name}_${suffix} COMMAND ${A_COMMAND} ${words})
    set_tests_properties(${name}_${suffix} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}" TIMEOUT 300)
    list(APPEND named ${words})
    set_property(GLOBAL APPEND PROPERTY MV_TEST_PART_NAMES_${name} ${name}_${suffix})
  endforeach()
  if(NOT TEST ${program}_parts)
    string(REPLACE ";" "|" named "${named}")
    add_test(NAME ${program}_parts COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
             "-DNAMED=${named}" -P ${CMAKE_SOURCE_DIR}/cmake/testparts.cmake)
    set_tests_properties(${program}_parts PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVAN_BIN_DIR=${MV_BIN_DIR};${MV_SANITIZER_ENV}" TIMEOUT 300)
  endif()
endfunction()

# mv_add_rollback_journal_runs(<test targets...>)
# Runs each test program once more with every database on the rollback journal, as the program
# runs them on a network share: the same tests hold in both modes.
function(mv_add_rollback_journal_runs)
  foreach(t ${ARGN})
    if(TARGET ${t})
      add_test(NAME ${t}_rollback COMMAND ${t})
      set_tests_properties(${t}_rollback PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVAN_BIN_DIR=${MV_BIN_DIR};MIROVAN_ROLLBACK_JOURNAL=1;${MV_SANITIZER_ENV}"
          TIMEOUT 300)
    endif()
  endforeach()
endfunction()

# mv_require_widget_free(<targets...>)
# Stops the configuration when a target links a widget or print library, directly or through
# what it links: the data layer and everything under it must build into tools without a GUI.
function(mv_require_widget_free)
  foreach(root ${ARGN})
    set(seen)
    set(queue ${root})
    while(queue)
      list(POP_FRONT queue t)
      if(t IN_LIST seen OR NOT TARGET ${t})
        continue()
      endif()
      list(APPEND seen ${t})
      get_target_property(aliased ${t} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      if(t MATCHES "^Qt6?::(Widgets|PrintSupport)$" OR aliased MATCHES "^Qt6?::(Widgets|PrintSupport)$")
        message(FATAL_ERROR "${root} links ${t}: the widget-free layers must not link a widget library")
      endif()
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
      if(deps)
        foreach(d ${deps})
          # Generator expressions such as $<LINK_ONLY:x> name their target inside.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          if(NOT d MATCHES "^\\$<")
            list(APPEND queue ${d})
          endif()
        endforeach()
      endif()
    endwhile()
  endforeach()
endfunction()

# Template databases: the template company (Alap), the common tables (Dat000K) and the first
# company (Dat001), built from the text tables in templates-src by the mvtemplates program.
file(GLOB mv_template_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/templates-src/*)
add_executable(mvtemplates ${CMAKE_SOURCE_DIR}/tools/mvtemplates/main.cpp)
target_link_libraries(mvtemplates PRIVATE mv_data)
set_target_properties(mvtemplates PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(mv_templates_stamp ${CMAKE_BINARY_DIR}/tools/templates.stamp)
add_custom_command(OUTPUT ${mv_templates_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${MV_SANITIZER_ENV}
          $<TARGET_FILE:mvtemplates> ${CMAKE_CURRENT_SOURCE_DIR}/templates-src ${MV_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${mv_templates_stamp}
  DEPENDS mvtemplates ${mv_template_sources}
  COMMENT "Building the template databases")
add_custom_target(mv_templates ALL DEPENDS ${mv_templates_stamp})

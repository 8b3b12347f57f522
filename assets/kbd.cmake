# The default key bindings, written at build time into the run folder.
add_executable(gen_kbd ${CMAKE_CURRENT_LIST_DIR}/gen_kbd.cpp)
target_include_directories(gen_kbd PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${ZRV_RUN_DIR}/zorvane.kbd
  COMMAND gen_kbd ${ZRV_RUN_DIR}/zorvane.kbd
  DEPENDS gen_kbd
  COMMENT "Writing the default key bindings (zorvane.kbd)"
  VERBATIM)
add_custom_target(zrv_default_keys ALL DEPENDS ${ZRV_RUN_DIR}/zorvane.kbd)

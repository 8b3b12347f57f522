# The default key bindings. The build keeps its own copy, made anew whenever its generator
# changes; the run folder gets that copy only where it has no zorvane.kbd, since that is where
# zrvsetup writes the players' own keys, which a rebuild must not throw away.
add_executable(gen_kbd ${CMAKE_CURRENT_LIST_DIR}/gen_kbd.cpp)
target_include_directories(gen_kbd PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${ZRV_DEFAULTS_DIR}/zorvane.kbd
  COMMAND gen_kbd ${ZRV_DEFAULTS_DIR}/zorvane.kbd
  DEPENDS gen_kbd
  COMMENT "Writing the default key bindings (zorvane.kbd)"
  VERBATIM)
add_custom_target(zrv_default_keys ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${ZRV_DEFAULTS_DIR}/zorvane.kbd -DTO=${ZRV_RUN_DIR}/zorvane.kbd
          -P ${CMAKE_CURRENT_LIST_DIR}/copy_if_missing.cmake
  DEPENDS ${ZRV_DEFAULTS_DIR}/zorvane.kbd
  VERBATIM)

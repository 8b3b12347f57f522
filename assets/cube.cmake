# The five faces of the intro's cube, painted at build time into the run folder.
add_executable(gen_cube ${CMAKE_CURRENT_LIST_DIR}/gen_cube.cpp)
target_include_directories(gen_cube PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${ZRV_RUN_DIR}/cube.raw
  COMMAND gen_cube ${ZRV_RUN_DIR}/cube.raw
  DEPENDS gen_cube
  COMMENT "Painting the intro's cube faces (cube.raw)"
  VERBATIM)
add_custom_target(zrv_cube_raw ALL DEPENDS ${ZRV_RUN_DIR}/cube.raw)

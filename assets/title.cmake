# The title picture, painted at build time into the run folder. Its lettering is the BIOS's own
# character set, so the font's source is compiled in.
add_executable(gen_title ${CMAKE_CURRENT_LIST_DIR}/gen_title.cpp ${PROJECT_SOURCE_DIR}/src/pc/font8x8.cpp)
target_include_directories(gen_title PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${ZRV_RUN_DIR}/title.raw
  COMMAND gen_title ${ZRV_RUN_DIR}/title.raw
  DEPENDS gen_title
  COMMENT "Painting the title picture (title.raw)"
  VERBATIM)
add_custom_target(zrv_title_raw ALL DEPENDS ${ZRV_RUN_DIR}/title.raw)

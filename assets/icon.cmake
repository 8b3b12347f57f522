# The game's icon for the desktop, painted at build time at the sizes desktops look for, laid out
# as the hicolor theme keeps them (<size>x<size>/apps/zorvane.png) for the install to copy.
set(ZRV_ICON_SIZES 16 32 48 64 128 256)
set(ZRV_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_executable(gen_icon ${CMAKE_CURRENT_LIST_DIR}/gen_icon.cpp)
target_include_directories(gen_icon PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gen_icon PRIVATE PNG::PNG)
set(icons)
foreach(size ${ZRV_ICON_SIZES})
  set(icon ${ZRV_ICON_DIR}/${size}x${size}/apps/zorvane.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZRV_ICON_DIR}/${size}x${size}/apps
    COMMAND gen_icon ${size} ${icon}
    DEPENDS gen_icon
    COMMENT "Painting the icon at ${size}x${size}"
    VERBATIM)
  list(APPEND icons ${icon})
endforeach()
add_custom_target(zrv_icons ALL DEPENDS ${icons})
# The install (packaging/) copies them from there.
set(ZRV_ICON_SIZES ${ZRV_ICON_SIZES} PARENT_SCOPE)
set(ZRV_ICON_DIR ${ZRV_ICON_DIR} PARENT_SCOPE)

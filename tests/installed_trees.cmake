# cmake -DMAKE=prefix|package|writable -DOUT=<folder> [-DBUILD=<build folder>] [-DCPACK=<cpack>]
#       -P installed_trees.cmake
# Makes afresh what the install and package tests look at, read-only as a system's installed
# files are to its players:
#   prefix    the build installed with cmake --install into OUT/prefix;
#   package   the Debian package made by cpack into OUT, and unpacked with dpkg-deb -x into OUT/root;
#   writable  gives write permission back to what is in OUT, so that it can be removed.
if(NOT DEFINED OUT OR NOT (MAKE STREQUAL "writable" OR (MAKE STREQUAL "prefix" AND DEFINED BUILD) OR
                           (MAKE STREQUAL "package" AND DEFINED BUILD AND DEFINED CPACK)))
  message(FATAL_ERROR "usage: cmake -DMAKE=prefix|package|writable -DOUT=<folder> [-DBUILD=<build folder>] "
                      "[-DCPACK=<cpack>] -P installed_trees.cmake")
endif()
if(EXISTS "${OUT}")
  execute_process(COMMAND chmod -R u+w "${OUT}" COMMAND_ERROR_IS_FATAL ANY)
endif()
if(MAKE STREQUAL "writable")
  return()
endif()
file(REMOVE_RECURSE "${OUT}")

if(MAKE STREQUAL "prefix")
  set(tree "${OUT}/prefix")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${tree}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
else()
  set(tree "${OUT}/root")
  execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${OUT}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making the ${MAKE} failed (${status}):\n${output}")
endif()
if(MAKE STREQUAL "package")
  file(GLOB packages "${OUT}/*.deb")
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
  endif()
  execute_process(COMMAND dpkg-deb -x ${packages} "${tree}" COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND chmod -R a-w "${tree}" COMMAND_ERROR_IS_FATAL ANY)

# cmake -DCPACK=<cpack> -DBUILD=<build folder> -DOUT=<folder> -P make_package.cmake
# Makes the Debian package afresh into OUT, and unpacks it with dpkg-deb -x into OUT/root,
# read-only, as a system's installed files are to its players.
if(NOT DEFINED CPACK OR NOT DEFINED BUILD OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DCPACK=<cpack> -DBUILD=<build folder> -DOUT=<folder> -P make_package.cmake")
endif()
if(EXISTS "${OUT}")
  execute_process(COMMAND chmod -R u+w "${OUT}")
  file(REMOVE_RECURSE "${OUT}")
endif()
execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}\n${output}")
endif()
file(GLOB packages "${OUT}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${packages}")
endif()
execute_process(COMMAND dpkg-deb -x ${packages} "${OUT}/root" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND chmod -R a-w "${OUT}/root" COMMAND_ERROR_IS_FATAL ANY)

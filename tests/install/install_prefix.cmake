# cmake -DBUILD=<build folder> -DOUT=<folder> -P install_prefix.cmake
# Installs the build afresh into OUT/prefix, and makes the prefix read-only, as a system's
# installed files are to its players.
if(NOT DEFINED BUILD OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DBUILD=<build folder> -DOUT=<folder> -P install_prefix.cmake")
endif()
if(EXISTS "${OUT}")
  execute_process(COMMAND chmod -R u+w "${OUT}")
  file(REMOVE_RECURSE "${OUT}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${OUT}/prefix"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
execute_process(COMMAND chmod -R a-w "${OUT}/prefix" COMMAND_ERROR_IS_FATAL ANY)

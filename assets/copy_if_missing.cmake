# cmake -DFROM=<file> -DTO=<file> -P copy_if_missing.cmake
# Copies FROM to TO only where nothing of that name is there yet (a dangling link counts as
# something: it is left for its owner to sort out, not followed).
if(NOT DEFINED FROM OR NOT DEFINED TO)
  message(FATAL_ERROR "usage: cmake -DFROM=<file> -DTO=<file> -P copy_if_missing.cmake")
endif()
if(NOT EXISTS "${TO}" AND NOT IS_SYMLINK "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()

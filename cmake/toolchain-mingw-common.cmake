# The part of the mingw-w64 toolchain files that does not depend on the processor; the including
# file sets VELMORANT_MINGW_PREFIX and CMAKE_SYSTEM_PROCESSOR first. The posix thread variants are
# used because GoogleTest needs std::mutex.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELMORANT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORANT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORANT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORANT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

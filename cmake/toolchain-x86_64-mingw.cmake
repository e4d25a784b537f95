# Cross-compiles for 64-bit Windows with mingw-w64 (posix threads, which GoogleTest's std::mutex
# needs). The 64-bit build is built, not tested: the test runs use a 32-bit Wine prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORANT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORANT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORANT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORANT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORANT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)


# Cross-compiles for 32-bit Windows with mingw-w64 and runs the resulting test programs through Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORANT_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

find_program(VELMORANT_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORANT_WINE})

# Cross-compiles for 64-bit Windows with mingw-w64. Built, not tested: the test runs use a 32-bit
# Wine prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORANT_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

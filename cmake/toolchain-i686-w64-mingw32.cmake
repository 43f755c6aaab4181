# Cross-compiling for 32-bit Windows with MinGW-w64: the DLLs for 32-bit
# add-ons. See toolchain-mingw-w64.cmake.

set(CMAKE_SYSTEM_PROCESSOR x86)
set(DYNAMICKELVARA_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)

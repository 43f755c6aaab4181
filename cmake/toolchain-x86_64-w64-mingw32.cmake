# Cross-compiling for 64-bit Windows with MinGW-w64: the same DLLs from the
# same sources, for 64-bit add-ons. See toolchain-mingw-w64.cmake.

set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(DYNAMICKELVARA_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)

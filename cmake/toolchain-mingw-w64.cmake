# What the two Windows toolchains share: Debian's MinGW-w64 cross compilers
# (packages g++-mingw-w64-i686 and g++-mingw-w64-x86-64, their -posix
# variants). The file that includes this one names the target first
# (DYNAMICKELVARA_MINGW_PREFIX, CMAKE_SYSTEM_PROCESSOR).
#
# The posix thread model is used for everything: GoogleTest needs std::mutex,
# which the win32 model lacks. Its thread library is linked statically into
# the programs; the libraries link none of it (they name every library they
# link: cmake/DynamicKelvaraFlavours.cmake) and import nothing but
# KERNEL32.dll and msvcrt.dll.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${DYNAMICKELVARA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DYNAMICKELVARA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DYNAMICKELVARA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DYNAMICKELVARA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program built here is a Windows program: no MinGW run-time DLL may be
# needed next to it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# The Windows builds (toolchain-i686-w64-mingw32.cmake for 32-bit,
# toolchain-x86_64-w64-mingw32.cmake for 64-bit): every program they make
# runs under Wine, through tools/wine-run, in a Wine prefix of the build
# folder's own.
#
# Starting Wine's first process costs seconds, so a test run starts one
# persistent Wine server (test "wine.start") and stops it at the end
# ("wine.stop"); each test's program then costs a fraction of a second.

# The two legs come from the same sources with the same rules. What differs
# between them is said here, and only here:
#   DYNAMICKELVARA_WINDOWS_LEG   the leg's name: its preset, its ZIP, Wine's
#                                WINEARCH for its prefix
#   DYNAMICKELVARA_PE_KIND       objdump's name for its DLLs' file format
#   DYNAMICKELVARA_MSVC_TARGET   the MSVC-ABI test host's target
#   DYNAMICKELVARA_DLLTOOL_MACHINE  that host's import library's machine
#   DYNAMICKELVARA_OTHER_TOOLCHAIN  the other leg's toolchain, whose builds
#                                this leg's package must refuse
#   DYNAMICKELVARA_LEG_LIBRARY_OPTIONS  compile options of the two DLLs:
#                                on x86, no DWARF unwind tables, which serve
#                                only GCC's own unwinder (the DLLs carry none)
#                                and which Windows' exception handling never
#                                reads; on x64 the unwind data is the
#                                platform's own and stays, and the code model
#                                is the small one (DynamicKelvaraFlavours.cmake)
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(DYNAMICKELVARA_WINDOWS_LEG win64)
        set(DYNAMICKELVARA_OTHER_TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/toolchain-i686-w64-mingw32.cmake)
        set(DYNAMICKELVARA_PE_KIND pei-x86-64)
        set(DYNAMICKELVARA_MSVC_TARGET x86_64-pc-windows-msvc)
        set(DYNAMICKELVARA_DLLTOOL_MACHINE i386:x86-64)
        set(DYNAMICKELVARA_LEG_LIBRARY_OPTIONS -mcmodel=small)
    else()
        set(DYNAMICKELVARA_WINDOWS_LEG win32)
        set(DYNAMICKELVARA_OTHER_TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/toolchain-x86_64-w64-mingw32.cmake)
        set(DYNAMICKELVARA_PE_KIND pei-i386)
        set(DYNAMICKELVARA_MSVC_TARGET i686-pc-windows-msvc)
        set(DYNAMICKELVARA_DLLTOOL_MACHINE i386)
        set(DYNAMICKELVARA_LEG_LIBRARY_OPTIONS -fno-asynchronous-unwind-tables -fno-unwind-tables)
    endif()
endif()

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(DYNAMICKELVARA_UNDER_WINE ON)
    set(DYNAMICKELVARA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tools/wine-run ${DYNAMICKELVARA_WINDOWS_LEG}
        ${DYNAMICKELVARA_WINEPREFIX})
else()
    set(DYNAMICKELVARA_UNDER_WINE OFF)
endif()

# The tests of the calling folder that run Windows programs.
function(dynamickelvara_tests_need_wine)
    if(DYNAMICKELVARA_UNDER_WINE)
        set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()

# Only the tests run programs: a build of the DLLs alone
# (-DDYNAMICKELVARA_TESTS=OFF) needs nothing but CMake, Ninja and the cross
# compiler, and neither makes nor needs a Wine prefix.
if(DYNAMICKELVARA_UNDER_WINE AND DYNAMICKELVARA_TESTS)
    # The prefix is made while the rest builds.
    add_custom_command(OUTPUT ${DYNAMICKELVARA_WINEPREFIX}.state/created
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --create
        COMMENT "Creating the Wine prefix (once per build folder)")
    add_custom_target(wine-prefix ALL DEPENDS ${DYNAMICKELVARA_WINEPREFIX}.state/created)
endif()

# The debug DLL's PDB. GCC writes DWARF, which neither Visual Studio nor
# WinDbg reads; clang for the same MinGW target writes CodeView and LLVM's
# linker a PDB (cmake/ClangForMinGW.cmake), from the same sources with the
# same link: DynamicKelvaraD.pdb beside DynamicKelvaraD.dll, named in its
# CodeView debug directory. Only the debug DLL is built so; the release DLLs
# stay GCC's. Without clang and lld the debug DLL is GCC's, with DWARF only,
# and the ZIPs, which always carry the PDB, cannot be made.
if(WIN32)
    find_program(DYNAMICKELVARA_CLANG NAMES clang-14 clang HINTS /usr/lib/llvm-14/bin)
    find_program(DYNAMICKELVARA_LD_LLD NAMES ld.lld-14 ld.lld HINTS /usr/lib/llvm-14/bin)
    if(DYNAMICKELVARA_CLANG AND DYNAMICKELVARA_LD_LLD)
        set(pdb_default ON)
    else()
        set(pdb_default OFF)
    endif()
    option(DYNAMICKELVARA_DEBUG_PDB
        "Build the debug DLL with clang and lld, with a PDB (on when both are found)" ${pdb_default})
    if(DYNAMICKELVARA_DEBUG_PDB)
        if(NOT DYNAMICKELVARA_CLANG OR NOT DYNAMICKELVARA_LD_LLD)
            message(FATAL_ERROR "DYNAMICKELVARA_DEBUG_PDB needs clang and ld.lld (packages clang-14, lld-14)")
        endif()
        execute_process(COMMAND ${CMAKE_C_COMPILER} -print-libgcc-file-name
            OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(libgcc_dir "${libgcc}" DIRECTORY)
        set(DYNAMICKELVARA_PDB_LAUNCHER ${CMAKE_COMMAND} -DCLANG=${DYNAMICKELVARA_CLANG}
            -DTARGET=${DYNAMICKELVARA_MINGW_PREFIX} -DGCC_DIR=${libgcc_dir})
    else()
        message(STATUS "The debug DLL is built by GCC, without a PDB: DYNAMICKELVARA_DEBUG_PDB is off "
            "(it needs clang and lld, packages clang-14 and lld-14)")
    endif()
endif()

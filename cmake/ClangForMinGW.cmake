# Compiles or links one of the debug DLL's steps with clang for the MinGW
# target and LLVM's linker, in place of MinGW's GCC, so that the debug DLL
# carries CodeView debug information and a PDB beside it, which Visual
# Studio and WinDbg read (GCC writes DWARF only). It is the debug DLL's
# compiler and linker launcher (cmake/DynamicKelvaraFlavours.cmake):
#
#   cmake -DCLANG=clang-14 -DTARGET=i686-w64-mingw32 -DGCC_DIR=dir
#         [-DSOURCE_DIR=dir -DBUILD_DIR=dir -DSOURCES_IN_ZIP=path]
#         [-DLINK=ON] -P ClangForMinGW.cmake -- <gcc> <gcc's arguments>
#
# GCC_DIR is MinGW's GCC folder, the one of its libgcc.a, such as
# /usr/lib/gcc/i686-w64-mingw32/12-posix: clang does not recognise Debian's
# "12-posix" as a GCC version, so it is told where GCC's C++ headers and
# libgcc lie, and not to use the build machine's own C++ headers.
#
# GCC's arguments are clang's with two exceptions, which clang does not know
# and does not need: -malign-data=abi (clang aligns data as the ABI says)
# and -fno-keep-inline-dllexport (the DLL exports no inline function).
# Compiling adds -gcodeview where -g asks for debug information. Linking
# adds lld, MinGW's libgcc folder (clang looks for it elsewhere) and the PDB,
# named after the DLL and recorded in its CodeView debug directory by its
# file name alone, as Microsoft's linker does with /PDBALTPATH, so the
# debugger finds it beside the DLL on any machine.
#
# The PDB names no folder of the build machine. A compile runs in the build
# folder (BUILD_DIR) and its arguments name the sources (SOURCE_DIR) by
# paths relative to it, because clang records its whole command line in the
# object's debug information; the sources' prefix maps to SOURCES_IN_ZIP,
# where the authors' ZIP holds them, and the compilation folder is ".".
# The link takes "." for the folder the PDB's relative names start from
# (/PDBSOURCEPATH), where it would otherwise write the build folder. So
# the PDB names connector\WaveLoading.cpp as
# DynamicKelvara-<version>-<leg>\src\connector\WaveLoading.cpp.

cmake_policy(VERSION 3.25)

set(arguments "")
set(after_dashes FALSE)
set(skip_compiler TRUE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    set(argument "${CMAKE_ARGV${i}}")
    if(NOT after_dashes)
        if(argument STREQUAL "--")
            set(after_dashes TRUE)
        endif()
    elseif(skip_compiler)
        set(skip_compiler FALSE)
    elseif(NOT argument MATCHES "^-(malign-data=abi|fno-keep-inline-dllexport)$")
        list(APPEND arguments "${argument}")
    endif()
endforeach()

if(SOURCE_DIR)
    file(RELATIVE_PATH up "${BUILD_DIR}" "${SOURCE_DIR}")
    if(up STREQUAL "")
        set(up .)
    endif()
    # A build folder whose only common ancestor with the sources is the root
    # would spell their absolute path; the build folder's link to them
    # (DynamicKelvaraFlavours.cmake) serves instead.
    string(FIND "${up}" "${SOURCE_DIR}" spelt)
    if(NOT spelt EQUAL -1)
        set(up dynamickelvara-sources)
    endif()
    set(relative "")
    foreach(argument IN LISTS arguments)
        string(REPLACE "${BUILD_DIR}/" "" argument "${argument}")
        string(REPLACE "${SOURCE_DIR}/" "${up}/" argument "${argument}")
        list(APPEND relative "${argument}")
    endforeach()
    set(arguments ${relative} -ffile-prefix-map=${up}/=${SOURCES_IN_ZIP}/ -ffile-compilation-dir=.)
endif()

set(command ${CLANG} --target=${TARGET})
if(LINK)
    list(FIND arguments "-o" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "ClangForMinGW: no -o in the link")
    endif()
    math(EXPR at "${at} + 1")
    list(GET arguments ${at} output)
    string(REGEX REPLACE "\\.[A-Za-z]+$" ".pdb" pdb "${output}")
    list(APPEND command -fuse-ld=lld -L${GCC_DIR} -Wl,--pdb=${pdb}
        "-Wl,--Xlink=-pdbaltpath:%_PDB%" "-Wl,--Xlink=-pdbsourcepath:.")
else()
    list(APPEND command -nostdinc++ -isystem ${GCC_DIR}/include/c++
        -isystem ${GCC_DIR}/include/c++/${TARGET} -isystem ${GCC_DIR}/include/c++/backward)
    if("-g" IN_LIST arguments)
        list(APPEND command -gcodeview)
    endif()
endif()
execute_process(COMMAND ${command} ${arguments} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ClangForMinGW: ${CLANG} failed (${failed})")
endif()

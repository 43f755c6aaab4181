# The two flavours of the library, the flags they share, and the warnings of
# every target of ours.
#
# release: optimised, no debug checks.
# debug:   no optimisation, debug information and the C run-time's assert.
#
# Neither carries the C++ standard library, so the standard library's debug
# mode has nothing to check in them.

# Warnings are defects. Every C and C++ target made from here on, in this
# folder and every folder below it, gets these (GoogleTest, which is not
# ours, has them taken off again: tests/CMakeLists.txt). With
# DYNAMICKELVARA_WERROR, which the presets and CI turn on, a warning fails
# the build; it is off by default, so that a packager's newer compiler with
# a new warning still builds the DLLs.
option(DYNAMICKELVARA_WERROR "Treat compiler warnings as errors (the presets and CI turn it on)" OFF)
set(DYNAMICKELVARA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-function-type)
set(DYNAMICKELVARA_WARNING_OPTIONS "")
foreach(warning IN LISTS DYNAMICKELVARA_WARNINGS)
    list(APPEND DYNAMICKELVARA_WARNING_OPTIONS "$<$<COMPILE_LANGUAGE:C,CXX>:${warning}>")
endforeach()
add_compile_options(${DYNAMICKELVARA_WARNING_OPTIONS})
set(CMAKE_COMPILE_WARNING_AS_ERROR ${DYNAMICKELVARA_WERROR})

# The release flavour is optimised at -O2, or at the level given after the
# flavour.
function(dynamickelvara_flavour_options target flavour)
    if(flavour STREQUAL "release")
        if(ARGC GREATER 2)
            target_compile_options(${target} PRIVATE ${ARGV2})
        else()
            target_compile_options(${target} PRIVATE -O2)
        endif()
        target_compile_definitions(${target} PRIVATE NDEBUG)
    elseif(flavour STREQUAL "debug")
        target_compile_options(${target} PRIVATE -O0 -g)
    else()
        message(FATAL_ERROR "unknown flavour ${flavour}")
    endif()
endfunction()

# The shared library hosts load: exactly two exports, nothing that runs at
# load or unload, no exception that can leave it.
#
# A host may load and free the library once per vessel, thousands of times in
# a session, so nothing may run at load or outlive an unload. The C++ and
# thread run-time libraries break that: their start-up allocates memory, a TLS
# index and handles at every load and gives them back at no unload. So the
# library is linked by the C driver and carries neither; RunTimeSupport.cpp
# holds the little of the C++ run-time it needs.
#
# On Windows the DLLs carry no start-up code either. MinGW's would run at
# every thread's start and end in the host (a TLS callback, an exit table,
# the pseudo-relocation walk and, on x86, a lookup of GCC's run-time DLL
# under the loader lock), for a library that has nothing to set up: its entry
# point is its own (RunTimeSupport.cpp) and answers TRUE, and msvcrt.dll
# initialises itself. The link names every library it takes functions from:
# msvcrt and KERNEL32 through their import libraries and libgcc for the
# compiler's helpers
# such as the stack probe; strnlen, which the oldest msvcrt.dll lacks, is the
# library's own (WaveDirectory.cpp). Without runtime pseudo-relocations a
# reference that would need one fails the link rather than needing start-up
# code.
#
# The release DLLs are built for size: a forwarded call's cost is counted
# in instructions (bench/), and at -Os it stays within its limit. Without
# auto-import the linker keeps constant data (the instance's table of
# operations among it) in read-only sections instead of writable .data;
# -malign-data=abi keeps arrays at the alignment the ABI asks rather than
# GCC's wider one, and -fno-ident drops the compiler's version string.
# 64-bit code uses the small code model: the library is far smaller than
# 2 GiB, so its own data is reached directly rather than through a pointer
# (.refptr) on every forwarded call.
# Nothing would run a static constructor, so an object file that brings one
# fails the link (CheckNoStaticInitialisers.cmake), on every platform.
function(dynamickelvara_add_library target flavour)
    add_library(${target} SHARED ${DYNAMICKELVARA_SOURCES} ${DYNAMICKELVARA_RUNTIME_SUPPORT}
        ${DYNAMICKELVARA_MODULE_LOOKUP})
    dynamickelvara_flavour_options(${target} ${flavour} -Os)
    if(flavour STREQUAL "release")
        # The path composition every load runs stays at -O2, where GCC calls
        # memcpy for the copies instead of expanding each into a byte loop.
        set_property(SOURCE ${PROJECT_SOURCE_DIR}/connector/WaveDirectory.cpp APPEND PROPERTY
            COMPILE_OPTIONS "$<$<STREQUAL:$<TARGET_PROPERTY:NAME>,${target}>:-O2>")
        # The instance's operations on 32-bit Windows: each forwards the host's
        # stack arguments to the engine. MinGW's x86 code by default keeps an
        # area below the frame for outgoing arguments (which its stack probe
        # needs) and aligns the stack to 16 bytes, so every forward built a
        # frame and copied each argument through a register into it. Here,
        # where no function has a frame near the 4 KiB a probe guards (the
        # build fails over 1 KiB), arguments are pushed straight from where
        # the host put them, on the 4-byte stack alignment the Windows x86
        # ABI promises, at -O2: a play's common path is its three checks, five
        # pushes, the call and the return (tests/win32/CheckSlotPaths.cmake).
        if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
            set(forward_options -O2 -mno-accumulate-outgoing-args -mno-stack-arg-probe
                -mpreferred-stack-boundary=2 -Wframe-larger-than=1024)
            set_property(SOURCE ${PROJECT_SOURCE_DIR}/boundary/DynamicKelvara.cpp APPEND PROPERTY
                COMPILE_OPTIONS
                    "$<$<STREQUAL:$<TARGET_PROPERTY:NAME>,${target}>:${forward_options}>")
        endif()
    endif()
    target_compile_options(${target} PRIVATE -fno-ident)
    # On Windows the DLLs name their sources as the authors' ZIP holds them,
    # DynamicKelvara-<version>-<leg>/src/connector/WaveLoading.cpp and so on
    # (DynamicKelvaraPackage.cmake installs them there), never by the build
    # machine's folders: in the debug DLL's PDB and line tables, and in the
    # assertions' file names. GCC checks the map given last first, so the
    # build folder's (the compilation folder, here ".") comes last. The
    # PDB's compiler, clang, is given relative paths and maps them itself
    # (cmake/ClangForMinGW.cmake).
    if(WIN32)
        set(sources_in_zip ${DYNAMICKELVARA_PACKAGE_NAME}/src)
        if(flavour STREQUAL "debug" AND DYNAMICKELVARA_DEBUG_PDB)
            set(pdb_sources -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                -DSOURCES_IN_ZIP=${sources_in_zip})
            # For a build folder that shares no folder but the root with the
            # sources, their relative path would spell the absolute one.
            file(RELATIVE_PATH up ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
            string(FIND "${up}" "${PROJECT_SOURCE_DIR}" spelt)
            if(NOT spelt EQUAL -1)
                file(CREATE_LINK ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/dynamickelvara-sources
                    SYMBOLIC)
            endif()
        else()
            target_compile_options(${target} PRIVATE
                -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=${sources_in_zip}/
                -fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
        endif()
    endif()
    # The trace (connector/Trace.h) belongs to the libraries hosts load.
    target_compile_definitions(${target} PRIVATE DYNAMICKELVARA_BUILDING DYNAMICKELVARA_WITH_TRACE)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
    target_compile_options(${target} PRIVATE ${DYNAMICKELVARA_LEG_LIBRARY_OPTIONS})
    if(DYNAMICKELVARA_SANITIZE)
        # The function-type check compares type information that lives in the
        # C++ run-time, which the libraries do not carry.
        target_compile_options(${target} PRIVATE -fno-sanitize=function)
    endif()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/boundary)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(NOT DYNAMICKELVARA_SANITIZE)
        # The sanitizers' instrumentation brings constructors of its own.
        add_custom_command(TARGET ${target} PRE_LINK
            COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoStaticInitialisers.cmake
            COMMENT "Checking that no object of ${target} brings a static constructor"
            VERBATIM)
    endif()
    if(WIN32)
        # The entry point's name as the linker sees it: stdcall decorates it
        # on x86 with its arguments' size.
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            set(entry _DynamicKelvaraEntry@12)
        else()
            set(entry DynamicKelvaraEntry)
        endif()
        target_compile_options(${target} PRIVATE -malign-data=abi)
        target_link_options(${target} PRIVATE -nostartfiles -nostdlib -Wl,--entry,${entry}
            -Wl,--disable-runtime-pseudo-reloc -Wl,--disable-auto-import -Wl,--kill-at
            -Wl,--exclude-all-symbols)
        target_link_libraries(${target} PRIVATE msvcrt kernel32 gcc)
        if(flavour STREQUAL "debug" AND DYNAMICKELVARA_DEBUG_PDB)
            # clang and lld in GCC's place, for the PDB (DynamicKelvaraWin32.cmake).
            set(script -P ${PROJECT_SOURCE_DIR}/cmake/ClangForMinGW.cmake --)
            set_target_properties(${target} PROPERTIES
                C_COMPILER_LAUNCHER "${DYNAMICKELVARA_PDB_LAUNCHER};${pdb_sources};${script}"
                CXX_COMPILER_LAUNCHER "${DYNAMICKELVARA_PDB_LAUNCHER};${pdb_sources};${script}"
                C_LINKER_LAUNCHER "${DYNAMICKELVARA_PDB_LAUNCHER};-DLINK=ON;${script}")
            set_property(TARGET ${target} APPEND PROPERTY
                LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ClangForMinGW.cmake)
        endif()
    else()
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${PROJECT_SOURCE_DIR}/boundary/exports.map -Wl,--no-undefined)
        set_property(TARGET ${target} APPEND PROPERTY
            LINK_DEPENDS ${PROJECT_SOURCE_DIR}/boundary/exports.map)
    endif()
endfunction()

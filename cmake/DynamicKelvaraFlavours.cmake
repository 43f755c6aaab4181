# The two flavours of the library and the flags they share.
#
# release: optimised, no debug checks.
# debug:   no optimisation, debug information and the C run-time's assert.
#
# Neither carries the C++ standard library, so the standard library's debug
# mode has nothing to check in them.

set(DYNAMICKELVARA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-function-type)

function(dynamickelvara_flavour_options target flavour)
    target_compile_options(${target} PRIVATE ${DYNAMICKELVARA_WARNINGS})
    if(flavour STREQUAL "release")
        target_compile_options(${target} PRIVATE -O2)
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
# msvcrt and KERNEL32 through their import libraries, libmingwex for strnlen
# (which the oldest msvcrt.dll lacks) and libgcc for the compiler's helpers
# such as the stack probe. Without runtime pseudo-relocations a reference
# that would need one fails the link rather than needing start-up code.
# Nothing would run a static constructor, so an object file that brings one
# fails the link (CheckNoStaticInitialisers.cmake), on every platform.
function(dynamickelvara_add_library target flavour)
    add_library(${target} SHARED ${DYNAMICKELVARA_SOURCES} ${DYNAMICKELVARA_RUNTIME_SUPPORT}
        ${DYNAMICKELVARA_MODULE_LOOKUP})
    dynamickelvara_flavour_options(${target} ${flavour})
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
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/boundary>)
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
        target_link_options(${target} PRIVATE -nostartfiles -nostdlib -Wl,--entry,${entry}
            -Wl,--disable-runtime-pseudo-reloc -Wl,--kill-at -Wl,--exclude-all-symbols)
        target_link_libraries(${target} PRIVATE mingwex msvcrt kernel32 gcc)
    else()
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${PROJECT_SOURCE_DIR}/boundary/exports.map -Wl,--no-undefined)
        set_property(TARGET ${target} APPEND PROPERTY
            LINK_DEPENDS ${PROJECT_SOURCE_DIR}/boundary/exports.map)
    endif()
endfunction()

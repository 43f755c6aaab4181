# The two flavours of the library and the flags they share.
#
# release: optimised, no debug checks.
# debug:   no optimisation, debug information, assertions and the standard
#          library's debug-mode checks.

set(DYNAMICKELVARA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-function-type)

function(dynamickelvara_flavour_options target flavour)
    target_compile_options(${target} PRIVATE ${DYNAMICKELVARA_WARNINGS})
    if(flavour STREQUAL "release")
        target_compile_options(${target} PRIVATE -O2)
        target_compile_definitions(${target} PRIVATE NDEBUG)
    elseif(flavour STREQUAL "debug")
        target_compile_options(${target} PRIVATE -O0 -g)
        target_compile_definitions(${target} PRIVATE _GLIBCXX_DEBUG _GLIBCXX_ASSERTIONS)
    else()
        message(FATAL_ERROR "unknown flavour ${flavour}")
    endif()
endfunction()

# The shared library hosts load: exactly two exports, nothing that runs at
# load or unload, no exception that can leave it.
function(dynamickelvara_add_library target flavour)
    add_library(${target} SHARED ${DYNAMICKELVARA_SOURCES} ${DYNAMICKELVARA_MODULE_LOOKUP})
    dynamickelvara_flavour_options(${target} ${flavour})
    # The trace (connector/Trace.h) belongs to the libraries hosts load.
    target_compile_definitions(${target} PRIVATE DYNAMICKELVARA_BUILDING DYNAMICKELVARA_WITH_TRACE)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/boundary>)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(WIN32)
        target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++
            -Wl,--kill-at -Wl,--exclude-all-symbols)
    else()
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
        target_link_options(${target} PRIVATE
            -Wl,--version-script=${PROJECT_SOURCE_DIR}/boundary/exports.map -Wl,--no-undefined)
        set_property(TARGET ${target} APPEND PROPERTY
            LINK_DEPENDS ${PROJECT_SOURCE_DIR}/boundary/exports.map)
    endif()
endfunction()

# The project's one version (project() in the top CMakeLists.txt) as a Windows
# version resource, so Explorer's Properties and every tool that reads version
# resources show it. Only Windows builds have resources; elsewhere this does
# nothing.

if(WIN32)
    enable_language(RC)
endif()

# The public header is shipped as written, so it states the version itself:
# its DYNAMICKELVARA_VERSION_* must be the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/DynamicKelvara_DLL.h header_version
    REGEX "^#define DYNAMICKELVARA_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "#define DYNAMICKELVARA_VERSION_[A-Z]+ ([0-9]+)" "\\1" header_version
    "${header_version}")
string(REPLACE ";" "." header_version "${header_version}")
if(NOT header_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "include/DynamicKelvara_DLL.h says version ${header_version}, "
        "the project ${PROJECT_VERSION}: update DYNAMICKELVARA_VERSION_* in the header")
endif()

# dynamickelvara_version_resource(target description [DEBUG])
function(dynamickelvara_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 ARG "DEBUG" "" "")
    get_target_property(type ${target} TYPE)
    get_target_property(prefix ${target} PREFIX)
    if(NOT prefix)
        set(prefix "")
    endif()
    set(DYNAMICKELVARA_RC_NAME ${target})
    if(type STREQUAL "EXECUTABLE")
        set(DYNAMICKELVARA_RC_TYPE VFT_APP)
        set(DYNAMICKELVARA_RC_FILE ${prefix}${target}${CMAKE_EXECUTABLE_SUFFIX})
    else()
        set(DYNAMICKELVARA_RC_TYPE VFT_DLL)
        set(DYNAMICKELVARA_RC_FILE ${prefix}${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
    if(ARG_DEBUG)
        set(DYNAMICKELVARA_RC_FLAGS VS_FF_DEBUG)
    else()
        set(DYNAMICKELVARA_RC_FLAGS 0)
    endif()
    set(DYNAMICKELVARA_RC_DESCRIPTION "${description}")
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()

dynamickelvara_version_resource(DynamicKelvara
    "DynamicKelvara: sound for vessel add-ons through the Kelvara sound engine")
dynamickelvara_version_resource(DynamicKelvaraD
    "DynamicKelvara: sound for vessel add-ons through the Kelvara sound engine (debug)" DEBUG)

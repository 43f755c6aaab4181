# What `cmake --install` lays out and what CPack zips:
#
#   bin/                      DynamicKelvara and DynamicKelvaraD (release
#                             stripped), kelvara-doctor
#   include/                  DynamicKelvara_DLL.h, the public header, and
#                             DynamicKelvara_Loader.h, which loads the DLL
#   lib/                      (Windows) the import libraries of the release
#                             DLL for the classic link: DynamicKelvara.lib
#                             for Microsoft's linker, libDynamicKelvara.dll.a
#                             for MinGW's
#   lib/cmake/DynamicKelvara/ the package: find_package(DynamicKelvara CONFIG)
#                             gives DynamicKelvara::DynamicKelvara, the headers
#                             (the loader's way), and on Windows
#                             DynamicKelvara::Classic (the classic link)
#   examples/                 the sample host, a test program that stands in
#                             for the simulator, a CMakeLists.txt that builds
#                             it against this package, and the stand-in
#                             engine it talks to (source and DLL)
#   DynamicKelvara.props      (Windows) the Visual Studio property sheet
#   src/                      (Windows) the sources the DLLs are built from,
#                             where the debug DLL's PDB and the DLLs name
#                             them: boundary/, connector/ and the public
#                             header in include/
#   README.md                 the add-on authors' guide (docs/add-on-authors.md)
#   LICENSE, CHANGELOG.md
#
# Add-ons either load the library at run time (DynamicKelvara_Loader.h), for
# which DynamicKelvara::DynamicKelvara carries the headers only and the
# package names the two library files to copy beside the add-on; or link it
# the classic way through an import library, and the simulator's program
# folder holds the one copy.

include(CMakePackageConfigHelpers)

set(DYNAMICKELVARA_INSTALL_BIN bin)
set(DYNAMICKELVARA_INSTALL_INCLUDE include)
set(DYNAMICKELVARA_INSTALL_LIB lib)
set(DYNAMICKELVARA_INSTALL_CMAKE lib/cmake/DynamicKelvara)
# Windows packages carry import libraries for the classic link.
if(WIN32)
    set(DYNAMICKELVARA_PACKAGE_CLASSIC ON)
else()
    set(DYNAMICKELVARA_PACKAGE_CLASSIC OFF)
endif()

# The header as a target, in the build tree as in the package.
add_library(DynamicKelvaraHeader INTERFACE)
add_library(DynamicKelvara::DynamicKelvara ALIAS DynamicKelvaraHeader)
target_include_directories(DynamicKelvaraHeader INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${DYNAMICKELVARA_INSTALL_INCLUDE}>)
set_target_properties(DynamicKelvaraHeader PROPERTIES EXPORT_NAME DynamicKelvara)

install(PROGRAMS $<TARGET_FILE:DynamicKelvara> $<TARGET_FILE:DynamicKelvaraD>
    DESTINATION ${DYNAMICKELVARA_INSTALL_BIN})
install(TARGETS kelvara-doctor RUNTIME DESTINATION ${DYNAMICKELVARA_INSTALL_BIN})
# The debug DLL's PDB, which Visual Studio and WinDbg read
# (cmake/DynamicKelvaraWin32.cmake): the ZIPs always carry it.
if(WIN32)
    if(DYNAMICKELVARA_DEBUG_PDB)
        install(FILES $<TARGET_FILE_DIR:DynamicKelvaraD>/$<TARGET_FILE_BASE_NAME:DynamicKelvaraD>.pdb
            DESTINATION ${DYNAMICKELVARA_INSTALL_BIN})
    else()
        install(CODE "message(FATAL_ERROR \"The ZIP carries the debug DLL's PDB, which needs clang and lld (clang-14, lld-14): install them and configure again\")")
    endif()
    # A toolchain file for MinGW-w64 of the ZIP's bitness, which also finds
    # the ZIP's package (the authors' guide, "CMake").
    set(DYNAMICKELVARA_AUTHORS_BITS 32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(DYNAMICKELVARA_AUTHORS_BITS 64)
    endif()
    set(DYNAMICKELVARA_AUTHORS_TOOLCHAIN ${CMAKE_BINARY_DIR}/package/MinGW-toolchain.cmake)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/AuthorsToolchain.cmake.in
        ${DYNAMICKELVARA_AUTHORS_TOOLCHAIN} @ONLY)
    install(FILES ${DYNAMICKELVARA_AUTHORS_TOOLCHAIN} DESTINATION cmake)
endif()
# The release library and the doctor ship without symbols; the debug library
# keeps its debug information (on Windows in its PDB).
if(CMAKE_STRIP)
    install(CODE "
        foreach(file $<TARGET_FILE_NAME:DynamicKelvara> $<TARGET_FILE_NAME:kelvara-doctor>)
            execute_process(COMMAND \"${CMAKE_STRIP}\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DYNAMICKELVARA_INSTALL_BIN}/\${file}\"
                RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"cannot strip \${file}\")
            endif()
        endforeach()")
endif()

# The import libraries, both made by MinGW's dlltool from the exports' list
# (cmake/DynamicKelvaraImportLibrary.cmake says how the .lib suits Microsoft's
# linker). Made beside the DLLs' build, so the classic-link tests link
# against the very files the ZIP ships.
if(WIN32)
    set(DYNAMICKELVARA_IMPORT_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib)
    set(DYNAMICKELVARA_MSVC_IMPORT_LIBRARY ${DYNAMICKELVARA_IMPORT_LIBRARY_DIR}/DynamicKelvara.lib)
    set(DYNAMICKELVARA_MINGW_IMPORT_LIBRARY
        ${DYNAMICKELVARA_IMPORT_LIBRARY_DIR}/libDynamicKelvara.dll.a)
    if(NOT CMAKE_DLLTOOL)
        find_program(CMAKE_DLLTOOL NAMES ${DYNAMICKELVARA_MINGW_PREFIX}-dlltool dlltool REQUIRED)
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(dlltool_machine i386:x86-64)
        set(safeseh OFF)
    else()
        set(dlltool_machine i386)
        set(safeseh ON)
    endif()
    set(exports_def ${PROJECT_SOURCE_DIR}/boundary/DynamicKelvara.def)
    set(make_import_library ${CMAKE_COMMAND} -DDLLTOOL=${CMAKE_DLLTOOL} -DAR=${CMAKE_AR}
        -DOBJCOPY=${CMAKE_OBJCOPY} -DMACHINE=${dlltool_machine} -DDEF=${exports_def})
    set(import_library_script ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraImportLibrary.cmake)
    add_custom_command(
        OUTPUT ${DYNAMICKELVARA_MSVC_IMPORT_LIBRARY} ${DYNAMICKELVARA_MINGW_IMPORT_LIBRARY}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${DYNAMICKELVARA_IMPORT_LIBRARY_DIR}
        COMMAND ${make_import_library} -DOUTPUT=${DYNAMICKELVARA_MSVC_IMPORT_LIBRARY}
            -DSAFESEH=${safeseh} -DWORK=${CMAKE_BINARY_DIR}/import-library
            -P ${import_library_script}
        COMMAND ${make_import_library} -DOUTPUT=${DYNAMICKELVARA_MINGW_IMPORT_LIBRARY}
            -P ${import_library_script}
        DEPENDS ${exports_def} ${import_library_script}
        COMMENT "Making the import libraries DynamicKelvara.lib and libDynamicKelvara.dll.a")
    add_custom_target(import-libraries ALL
        DEPENDS ${DYNAMICKELVARA_MSVC_IMPORT_LIBRARY} ${DYNAMICKELVARA_MINGW_IMPORT_LIBRARY})
    install(FILES ${DYNAMICKELVARA_MSVC_IMPORT_LIBRARY} ${DYNAMICKELVARA_MINGW_IMPORT_LIBRARY}
        DESTINATION lib)

    # The Visual Studio property sheet, at the ZIP's root: its paths are
    # relative to itself.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(DYNAMICKELVARA_PROPS_PLATFORM x64)
        set(DYNAMICKELVARA_PROPS_LEG win64)
        set(DYNAMICKELVARA_PROPS_OTHER_LEG win32)
    else()
        set(DYNAMICKELVARA_PROPS_PLATFORM Win32)
        set(DYNAMICKELVARA_PROPS_LEG win32)
        set(DYNAMICKELVARA_PROPS_OTHER_LEG win64)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/DynamicKelvara.props.in
        ${CMAKE_BINARY_DIR}/package/DynamicKelvara.props @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/package/DynamicKelvara.props DESTINATION .)
endif()

install(FILES
    ${PROJECT_SOURCE_DIR}/include/DynamicKelvara_DLL.h
    ${PROJECT_SOURCE_DIR}/include/DynamicKelvara_Loader.h
    DESTINATION ${DYNAMICKELVARA_INSTALL_INCLUDE})

# The DLLs' sources, for stepping into the library in Visual Studio: the
# files this leg compiles into them and the headers beside those, in their
# repository folders under src/, where the PDB and the DLLs name them
# (DynamicKelvaraFlavours.cmake). The PDB names each with its MD5, which
# the debugger compares.
if(WIN32)
    file(GLOB library_headers ${PROJECT_SOURCE_DIR}/boundary/*.h ${PROJECT_SOURCE_DIR}/connector/*.h)
    set(library_sources ${DYNAMICKELVARA_SOURCES} ${DYNAMICKELVARA_RUNTIME_SUPPORT}
        ${DYNAMICKELVARA_MODULE_LOOKUP} ${library_headers}
        ${PROJECT_SOURCE_DIR}/include/DynamicKelvara_DLL.h)
    foreach(source IN LISTS library_sources)
        file(RELATIVE_PATH in_tree ${PROJECT_SOURCE_DIR} ${source})
        get_filename_component(folder ${in_tree} DIRECTORY)
        install(FILES ${source} DESTINATION src/${folder})
    endforeach()
endif()

install(TARGETS DynamicKelvaraHeader EXPORT DynamicKelvaraTargets)
install(EXPORT DynamicKelvaraTargets
    NAMESPACE DynamicKelvara::
    DESTINATION ${DYNAMICKELVARA_INSTALL_CMAKE})
configure_package_config_file(
    ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfig.cmake.in
    INSTALL_DESTINATION ${DYNAMICKELVARA_INSTALL_CMAKE}
    PATH_VARS DYNAMICKELVARA_INSTALL_BIN DYNAMICKELVARA_INSTALL_INCLUDE DYNAMICKELVARA_INSTALL_LIB)
# The library file names are known only at generation time.
file(GENERATE
    OUTPUT ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfig.cmake
    INPUT ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfig.cmake.in)
# Same major version; a 64-bit add-on cannot use the libraries of a 32-bit
# package, nor the other way round, so the pointer size must match too. The
# bitness is checked first, with a message that names the package to use:
# find_package shows it beside the package it passed over.
write_basic_package_version_file(
    ${CMAKE_BINARY_DIR}/package/DynamicKelvaraVersionRule.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
file(READ ${CMAKE_BINARY_DIR}/package/DynamicKelvaraVersionRule.cmake version_rule)
math(EXPR package_bits "${CMAKE_SIZEOF_VOID_P} * 8")
set(bitness_message "${PROJECT_VERSION}, for ${package_bits}-bit builds only")
if(WIN32)
    if(package_bits EQUAL 32)
        string(APPEND bitness_message "; a 64-bit build needs ${PROJECT_NAME}-${PROJECT_VERSION}-win64.zip")
    else()
        string(APPEND bitness_message "; a 32-bit build needs ${PROJECT_NAME}-${PROJECT_VERSION}-win32.zip")
    endif()
endif()
# A Windows package turns away a build that is not for Windows at all (off
# Windows without a toolchain file) as such, not as one of the other bitness.
set(system_rule "")
if(WIN32)
    set(system_rule "\
if(NOT WIN32)
    set(PACKAGE_VERSION \"${PROJECT_VERSION}, for Windows builds only, and this build is for \${CMAKE_SYSTEM_NAME}: configure with -DCMAKE_TOOLCHAIN_FILE=<unpacked ZIP>/cmake/MinGW-toolchain.cmake, or with a Windows compiler\")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
    return()
endif()
")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfigVersion.cmake "\
${system_rule}# Only a build of the libraries' bitness can load them.
if(CMAKE_SIZEOF_VOID_P AND NOT CMAKE_SIZEOF_VOID_P EQUAL ${CMAKE_SIZEOF_VOID_P})
    set(PACKAGE_VERSION \"${bitness_message}\")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
    return()
endif()

${version_rule}")
install(FILES
    ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfig.cmake
    ${CMAKE_BINARY_DIR}/package/DynamicKelvaraConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraCopyBeside.cmake
    DESTINATION ${DYNAMICKELVARA_INSTALL_CMAKE})

install(FILES ${PROJECT_SOURCE_DIR}/examples/SampleHost.cpp DESTINATION examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/package/CMakeLists.txt DESTINATION examples)
# The stand-in engine the sample talks to, as source and built, so the sample
# runs as the guide says. Its DLL is named as the real engine is, which is how
# the library finds it; it is for trying things out, never for shipping. Built
# here, not by the tests, so a build without the tests ships it too.
add_library(examples_standin_engine SHARED ${PROJECT_SOURCE_DIR}/examples/standin-engine/StandInEngine.cpp)
set_target_properties(examples_standin_engine PROPERTIES
    OUTPUT_NAME Kelvara PREFIX "" SUFFIX ".dll"
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples-engine
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples-engine
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples-engine)
if(WIN32)
    target_link_options(examples_standin_engine PRIVATE -static-libgcc -static-libstdc++)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/standin-engine/StandInEngine.cpp
    ${PROJECT_SOURCE_DIR}/examples/standin-engine/StandInEngine.h
    DESTINATION examples/standin-engine)
install(PROGRAMS $<TARGET_FILE:examples_standin_engine> DESTINATION examples/standin-engine)
if(CMAKE_STRIP)
    install(CODE "
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/examples/standin-engine/$<TARGET_FILE_NAME:examples_standin_engine>\"
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR \"cannot strip the stand-in engine\")
        endif()")
endif()
# The ZIP speaks to add-on authors: its README is their guide, not the
# repository's front page.
install(FILES ${PROJECT_SOURCE_DIR}/docs/add-on-authors.md DESTINATION . RENAME README.md)
# Its CHANGELOG.md leaves out each release's part for contributors, which
# names what only the repository holds (cmake/DynamicKelvaraChangelog.cmake).
set(DYNAMICKELVARA_ZIP_CHANGELOG ${CMAKE_BINARY_DIR}/package/CHANGELOG.md)
add_custom_command(OUTPUT ${DYNAMICKELVARA_ZIP_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
        -DOUTPUT=${DYNAMICKELVARA_ZIP_CHANGELOG}
        -P ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraChangelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraChangelog.cmake
    COMMENT "The ZIP's CHANGELOG.md, without the parts for contributors")
add_custom_target(zip-changelog ALL DEPENDS ${DYNAMICKELVARA_ZIP_CHANGELOG})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${DYNAMICKELVARA_ZIP_CHANGELOG} DESTINATION .)

# The ZIP: DynamicKelvara-<version>-win32.zip from the 32-bit Windows build,
# DynamicKelvara-<version>-win64.zip from the 64-bit one (its name is set in
# the top CMakeLists.txt).
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME DynamicKelvara)
set(CPACK_PACKAGE_VENDOR DynamicKelvara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sound for vessel add-ons through the Kelvara sound engine")
set(CPACK_PACKAGE_FILE_NAME ${DYNAMICKELVARA_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# The players' ZIP, kelvara-doctor-<version>-win32.zip or -win64.zip beside
# the authors' one: the doctor alone (stripped), the players' guide
# docs/players.md as README.txt (plain text, Windows line ends) and LICENSE.
# Every Windows build makes it, so the package workflow's legs do too.
if(WIN32)
    set(DYNAMICKELVARA_PLAYERS_ZIP
        ${CMAKE_BINARY_DIR}/package/kelvara-doctor-${PROJECT_VERSION}-${DYNAMICKELVARA_WINDOWS_LEG}.zip)
    add_custom_command(OUTPUT ${DYNAMICKELVARA_PLAYERS_ZIP}
        COMMAND ${CMAKE_COMMAND}
            -DDOCTOR=$<TARGET_FILE:kelvara-doctor>
            -DSTRIP=${CMAKE_STRIP}
            -DGUIDE=${PROJECT_SOURCE_DIR}/docs/players.md
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
            -DSTAGE=${CMAKE_BINARY_DIR}/players
            -DZIP=${DYNAMICKELVARA_PLAYERS_ZIP}
            -P ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraPlayersZip.cmake
        DEPENDS kelvara-doctor ${PROJECT_SOURCE_DIR}/docs/players.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/cmake/DynamicKelvaraPlayersZip.cmake
        COMMENT "Making the players' ZIP of kelvara-doctor")
    add_custom_target(players-zip ALL DEPENDS ${DYNAMICKELVARA_PLAYERS_ZIP})
endif()

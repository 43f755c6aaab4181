# Builds the package, checks it and builds a host against it; see
# CMakeLists.txt beside this file for the variables it is given.

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        message(FATAL_ERROR "${what} failed (${failed}):\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

# 1. The ZIP, under its published name.
set(zip ${BUILD_DIR}/package/${PACKAGE}.zip)
file(REMOVE ${zip})
run("cpack" ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake)
if(NOT EXISTS ${zip})
    message(FATAL_ERROR "cpack made no ${zip}")
endif()

# 2. Exactly the files an add-on author needs, in one top folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot unpack ${zip}")
endif()
set(root ${WORK}/${PACKAGE})
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
# The library's sources under src/ are checked against the PDB that names
# them (CheckDebugSources.cmake).
list(FILTER found EXCLUDE REGEX "^src/")
list(SORT found)
list(SORT FILES)
if(NOT found STREQUAL FILES)
    string(REPLACE ";" "\n  " found_lines "${found}")
    string(REPLACE ";" "\n  " expected_lines "${FILES}")
    message(FATAL_ERROR "the package holds\n  ${found_lines}\nbut should hold\n  ${expected_lines}")
endif()

# The README is the add-on authors' guide, not the repository's front page.
file(READ ${root}/README.md readme)
file(READ ${AUTHORS_GUIDE} guide)
if(NOT readme STREQUAL guide)
    message(FATAL_ERROR "the package's README.md is not the add-on authors' guide")
endif()
# The CHANGELOG is the repository's without the parts for contributors,
# every part it keeps as it is, byte for byte: UTF-8, empty lines and all.
include(${CHECK_ZIP_CHANGELOG})
check_zip_changelog(${root}/CHANGELOG.md ${SOURCE_DIR}/CHANGELOG.md)
# It, the CHANGELOG, the headers and the examples name only what the ZIP
# holds: no file, folder, target, test or option of the repository's own.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR} OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" test_names "${listing}")
list(TRANSFORM test_names REPLACE "^Test +#[0-9]+: " "")
include(${CHECK_ZIP_NAMES})
check_zip_names(${root} ${SOURCE_DIR} "${test_names}")

# 3. The release library and the doctor without symbols, the debug library
#    with them. The release library carries no run-time library and no
#    start-up code of its own and is built for size, so it stays small:
#    MAX_RELEASE_SIZE bytes (tests/package/CMakeLists.txt).
if(OBJDUMP)
    foreach(file ${RELEASE} ${DOCTOR})
        run("objdump of ${file}" ${OBJDUMP} -t ${root}/bin/${file})
        if(NOT output MATCHES "no symbols")
            message(FATAL_ERROR "${file} in the package is not stripped")
        endif()
    endforeach()
    # The debug library keeps its debug information: on Windows in its PDB,
    # which its CodeView debug directory names; elsewhere in its symbols.
    if(CLASSIC_CONSUMER)
        run("objdump of the debug library" ${OBJDUMP} -p ${root}/bin/${DEBUG})
        get_filename_component(debug_stem ${DEBUG} NAME_WE)
        if(NOT output MATCHES "pdb ${debug_stem}\\.pdb\\)" OR NOT EXISTS ${root}/bin/${debug_stem}.pdb)
            message(FATAL_ERROR "${DEBUG} in the package names no ${debug_stem}.pdb beside it")
        endif()
    else()
        run("objdump of the debug library" ${OBJDUMP} -t ${root}/bin/${DEBUG})
        if(output MATCHES "no symbols")
            message(FATAL_ERROR "${DEBUG} in the package lost its symbols")
        endif()
    endif()
endif()
file(SIZE ${root}/bin/${RELEASE} release_size)
message(STATUS "${RELEASE} in the package: ${release_size} bytes (limit ${MAX_RELEASE_SIZE})")
if(release_size GREATER MAX_RELEASE_SIZE)
    message(FATAL_ERROR "${RELEASE} in the package has ${release_size} bytes, "
        "more than ${MAX_RELEASE_SIZE}")
endif()

# 4. The sample host the package carries, built with find_package from the
#    package's own examples folder, the library copied beside it.
set(build ${WORK}/build)
set(configure ${CMAKE_COMMAND} -S ${root}/examples -B ${build} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(TOOLCHAIN)
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
else()
    # Natively the shipped loader, which is for Windows, gives way to its
    # POSIX twin, and <windows.h> to the sample's few calls on dlopen.
    list(APPEND configure -DCMAKE_PROJECT_INCLUDE=${NATIVE_CONSUMER})
endif()
run("configuring the consumer" ${configure})
file(STRINGS ${build}/CMakeCache.txt found_at REGEX "^DynamicKelvara_DIR:")
if(NOT found_at MATCHES "${root}/lib/cmake/DynamicKelvara$")
    message(FATAL_ERROR "the consumer found another package: ${found_at}")
endif()
run("building the consumer" ${CMAKE_COMMAND} --build ${build})
# By default its own copy, DynamicKelvara_SampleHost.dll (natively .so).
get_filename_component(suffix ${RELEASE} LAST_EXT)
set(own_copy DynamicKelvara_SampleHost${suffix})
file(GLOB host ${build}/SampleHost ${build}/SampleHost.exe)
if(NOT host OR NOT EXISTS ${build}/${own_copy} OR EXISTS ${build}/${RELEASE})
    message(FATAL_ERROR "the consumer build made no SampleHost with ${own_copy} (and no ${RELEASE}) beside it")
endif()

# 5. A build of the other bitness cannot load the package's libraries:
#    find_package turns it away and says which package it needs.
if(OTHER_TOOLCHAIN)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${root}/examples -B ${WORK}/other-bitness
        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_TOOLCHAIN_FILE=${OTHER_TOOLCHAIN}
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT failed)
        message(FATAL_ERROR "a build with ${OTHER_TOOLCHAIN} accepted the package")
    endif()
    if(NOT out MATCHES "version: [0-9.]+, for [0-9]+-bit builds only; a [0-9]+-bit build needs [^ \n]+\\.zip")
        message(FATAL_ERROR "a build of the other bitness was turned away without the reason:\n${out}")
    endif()
endif()

# A Windows package and a build that is not for Windows at all (the host's
# own compiler, no toolchain file): turned away as such. And the ZIP's
# toolchain file leaves a DynamicKelvara_DIR given on the command line in
# force, and says so.
if(CLASSIC_CONSUMER)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${root}/examples -B ${WORK}/not-windows
        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT failed OR NOT out MATCHES "for Windows builds only, and this build is for Linux: configure with -DCMAKE_TOOLCHAIN_FILE=" OR
            out MATCHES "-bit build needs")
        message(FATAL_ERROR "a build that is not for Windows was not told so:\n${out}")
    endif()
    set(elsewhere ${WORK}/elsewhere)
    file(WRITE ${elsewhere}/DynamicKelvaraConfigVersion.cmake
        "set(PACKAGE_VERSION 1.1.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
    file(WRITE ${elsewhere}/DynamicKelvaraConfig.cmake
        "message(FATAL_ERROR \"the package the command line named was used\")\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${CLASSIC_CONSUMER} -B ${WORK}/elsewhere-build
        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        -DCMAKE_TOOLCHAIN_FILE=${root}/cmake/MinGW-toolchain.cmake -DDynamicKelvara_DIR=${elsewhere}
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT out MATCHES "DynamicKelvara: the package in DynamicKelvara_DIR=${elsewhere}, not this" OR
            NOT out MATCHES "the package the command line named was used")
        message(FATAL_ERROR "the toolchain file did not keep, or did not tell, the DynamicKelvara_DIR given:\n${out}")
    endif()
endif()

# 6. It runs as the guide says: loads the shipped library from beside itself,
#    connects to the stand-in engine the ZIP ships, loads and plays through it.
set(engine ${root}/examples/standin-engine/Kelvara.dll)
execute_process(COMMAND ${CMAKE_COMMAND}
    "-DCOMMAND=${EMULATOR};${host};${engine}"
    -DEXIT=0
    "-DEXPECT=ConnectToKelvaraDLL(vessel)\n  -> 4\n;LoadVesselWave(id, 1, \"engine.wav\", 1)\n  -> 70001\n;PlayVesselWave(id, 1, 1, 255, 0)\n  -> 70002\n"
    -DWORKDIR=${WORK}/run
    -P ${EXPECT_OUTPUT}
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the consumer did not run as it should")
endif()
# 7. Windows: the guide's quick start as written, with every default: its
#    C++ block is the add-on MyShip.dll (README.md's beside it, as a second
#    function),
#    its CMake block the add-on's project under the ZIP's toolchain file.
#    The copy beside MyShip.dll is DynamicKelvara_MyShip.dll, which the code
#    loads without naming it, and the vessel's wave reaches the engine.
if(CLASSIC_CONSUMER)
    # The first block of `language` after the heading `heading` of `file`.
    function(code_block file heading language variable)
        file(READ ${file} text)
        string(FIND "${text}" "\n## ${heading}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${file} has no section \"${heading}\"")
        endif()
        string(SUBSTRING "${text}" ${at} -1 text)
        if(NOT text MATCHES "\n```${language}\n(.*)")
            message(FATAL_ERROR "${file}, \"${heading}\", has no ${language} block")
        endif()
        set(text "${CMAKE_MATCH_1}")
        string(FIND "${text}" "\n```" end)
        string(SUBSTRING "${text}" 0 ${end} text)
        set(${variable} "${text}\n" PARENT_SCOPE)
    endfunction()
    # A block of statements as the body of an exported function `name`,
    # its #include lines above it; it answers library.path.
    function(as_function block name variable)
        string(REGEX MATCHALL "#include[^\n]*\n" includes "${block}")
        string(REGEX REPLACE "#include[^\n]*\n" "" body "${block}")
        string(REPLACE ";" "" includes "${includes}")
        set(${variable} "${includes}
extern \"C\" __declspec(dllexport) const char* ${name}(void* vesselHandle)
{
${body}
    static char said[DYNAMICKELVARA_LOADER_PATH_SIZE];
    memcpy(said, library.path, sizeof said);
    return said;
}
" PARENT_SCOPE)
    endfunction()
    set(quick ${WORK}/quick-start)
    code_block(${root}/README.md "Quick start" cpp guide_code)
    code_block(${root}/README.md "CMake" cmake guide_cmake)
    as_function("${guide_code}" QuickStart source)
    # README.md's quick start, the first C++ block that loads the library,
    # wherever the front page puts it.
    file(READ ${SOURCE_DIR}/README.md readme)
    set(readme_code "")
    while(readme_code STREQUAL "")
        string(FIND "${readme}" "\n```cpp\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "README.md has no C++ block that calls DynamicKelvaraLoad")
        endif()
        math(EXPR at "${at} + 8")
        string(SUBSTRING "${readme}" ${at} -1 readme)
        string(FIND "${readme}" "\n```" end)
        string(SUBSTRING "${readme}" 0 ${end} block)
        if(block MATCHES "DynamicKelvaraLoad\\(")
            set(readme_code "${block}\n")
        endif()
    endwhile()
    as_function("${readme_code}" QuickStartReadme readme_source)
    file(WRITE ${quick}/QuickStart.cpp "${source}${readme_source}")
    file(WRITE ${quick}/QuickStart.cmake "${guide_cmake}")
    run("configuring the quick start" ${CMAKE_COMMAND} -S ${QUICK_START} -B ${quick}/build
        -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        -DCMAKE_TOOLCHAIN_FILE=${root}/cmake/MinGW-toolchain.cmake
        -DQUICK_START_SOURCE=${quick}/QuickStart.cpp -DQUICK_START_CMAKE=${quick}/QuickStart.cmake)
    run("building the quick start" ${CMAKE_COMMAND} --build ${quick}/build)
    if(NOT EXISTS ${quick}/build/DynamicKelvara_MyShip.dll OR EXISTS ${quick}/build/${RELEASE})
        message(FATAL_ERROR "the quick start's build has no DynamicKelvara_MyShip.dll (and no ${RELEASE}) beside MyShip.dll")
    endif()
    set(ENV{DYNAMICKELVARA_STANDIN_NARRATE} 1)
    execute_process(COMMAND ${CMAKE_COMMAND}
        "-DCOMMAND=${EMULATOR};${quick}/build/QuickStartHost.exe;${engine}"
        -DEXIT=0
        "-DEXPECT=engine received LoadVesselWaveKelvara3(4, 1, \"Sound\\_CustomVesselsSounds\\MyShip\\engine.wav\", 1), answers 70001\n;engine received PlayVesselWaveKelvara3(4, 1, 1, 255, 0), answers 70002\n;\nquick start: DynamicKelvara_MyShip.dll\n;README.md's quick start: DynamicKelvara_MyShip.dll\n"
        -DWORKDIR=${quick}/run
        -P ${EXPECT_OUTPUT}
        RESULT_VARIABLE failed)
    unset(ENV{DYNAMICKELVARA_STANDIN_NARRATE})
    if(failed)
        message(FATAL_ERROR "the quick start did not sound as the guide says")
    endif()
    message(STATUS "the guide's quick start, with the defaults: DynamicKelvara_MyShip.dll loaded, the wave loaded and played")
endif()

# 8. Windows: the property sheet is well-formed MSBuild XML naming only files
#    the ZIP holds; and the classic link through the package's
#    DynamicKelvara::Classic, found under the ZIP's own MinGW toolchain file:
#    the program calls CreateInstance directly and Windows loads the DLL from
#    its folder.
if(CLASSIC_CONSUMER)
    include(${CHECK_PROPERTY_SHEET})
    check_property_sheet(${root}/DynamicKelvara.props ${root})

    # The ZIP's own toolchain file, which also finds the ZIP's package.
    set(classic ${WORK}/classic)
    set(configure ${CMAKE_COMMAND} -S ${CLASSIC_CONSUMER} -B ${classic} -G ${GENERATOR}
        -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
        -DCMAKE_TOOLCHAIN_FILE=${root}/cmake/MinGW-toolchain.cmake)
    run("configuring the classic consumer" ${configure})
    run("building the classic consumer" ${CMAKE_COMMAND} --build ${classic})
    if(NOT EXISTS ${classic}/${RELEASE})
        message(FATAL_ERROR "the classic consumer has no ${RELEASE} beside its program")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND}
        "-DCOMMAND=${EMULATOR};${classic}/ClassicProgram.exe;${engine}"
        -DEXIT=0
        "-DEXPECT=classic link: ConnectToKelvaraDLL -> 4\nclassic link: SetMyDefaultWaveDirectory -> 1\nclassic link: LoadVesselWave -> 70001\n"
        -DWORKDIR=${WORK}/classic-run
        -P ${EXPECT_OUTPUT}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the classic consumer did not run as it should")
    endif()
endif()
message("${PACKAGE}.zip: ${found}")

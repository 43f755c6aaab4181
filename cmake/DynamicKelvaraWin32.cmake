# The 32-bit Windows build (toolchain-i686-w64-mingw32.cmake): every program
# it makes runs under Wine, through tools/wine-run, in a Wine prefix of the
# build folder's own.
#
# Starting a Windows process under Wine costs seconds (far more where 32-bit
# code has to be emulated), so a test run starts one persistent Wine server
# (test "wine.start"), stops it at the end ("wine.stop"), and runs each
# GoogleTest program once for its whole suite rather than once per test.

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(DYNAMICKELVARA_UNDER_WINE ON)
    set(DYNAMICKELVARA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tools/wine-run ${DYNAMICKELVARA_WINEPREFIX})
else()
    set(DYNAMICKELVARA_UNDER_WINE OFF)
endif()

# The tests of the calling folder that run Windows programs.
function(dynamickelvara_tests_need_wine)
    if(DYNAMICKELVARA_UNDER_WINE)
        set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()

# A GoogleTest program's tests: natively one CTest test per GoogleTest test,
# found with gtest_discover_tests (same arguments); under Wine one test,
# named PREFIX + "suite", that runs the whole program once.
function(dynamickelvara_add_gtests target)
    if(NOT DYNAMICKELVARA_UNDER_WINE)
        gtest_discover_tests(${target} ${ARGN})
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;DISCOVERY_MODE;DISCOVERY_TIMEOUT"
        "EXTRA_ARGS")
    add_test(NAME ${arg_TEST_PREFIX}suite COMMAND ${target} ${arg_EXTRA_ARGS})
    set_tests_properties(${arg_TEST_PREFIX}suite PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

if(DYNAMICKELVARA_UNDER_WINE)
    # The prefix is made while the rest builds.
    add_custom_command(OUTPUT ${DYNAMICKELVARA_WINEPREFIX}.state/created
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --create
        COMMENT "Creating the Wine prefix (once per build folder)")
    add_custom_target(wine-prefix ALL DEPENDS ${DYNAMICKELVARA_WINEPREFIX}.state/created)
endif()

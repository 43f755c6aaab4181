# The 32-bit Windows build (toolchain-i686-w64-mingw32.cmake): every program
# it makes runs under Wine, through tools/wine-run, in a Wine prefix of the
# build folder's own.
#
# Starting Wine's first process costs seconds, so a test run starts one
# persistent Wine server (test "wine.start") and stops it at the end
# ("wine.stop"); each test's program then costs a fraction of a second.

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

# A GoogleTest program's tests: one CTest test per GoogleTest test, found
# with gtest_discover_tests (same arguments), each in a process of its own;
# under Wine they share the run's Wine server. Listing the tests comes before
# that server starts, so under Wine it may take the time a first start does.
# The unit tests that connect to every shape of engine write the log some
# 30,000 times; through Wine's file calls on a busy machine that can take
# minutes, so tests under Wine get more time than the test preset's default.
function(dynamickelvara_add_gtests target)
    if(DYNAMICKELVARA_UNDER_WINE)
        gtest_discover_tests(${target} ${ARGN} DISCOVERY_TIMEOUT 180
            PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
    else()
        gtest_discover_tests(${target} ${ARGN})
    endif()
endfunction()

if(DYNAMICKELVARA_UNDER_WINE)
    # The prefix is made while the rest builds.
    add_custom_command(OUTPUT ${DYNAMICKELVARA_WINEPREFIX}.state/created
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --create
        COMMENT "Creating the Wine prefix (once per build folder)")
    add_custom_target(wine-prefix ALL DEPENDS ${DYNAMICKELVARA_WINEPREFIX}.state/created)
endif()

# The native suite under valgrind's memcheck, as a CTest script:
#
#   ctest -S cmake/Memcheck.cmake
#
# Runs every test of the native preset's build (build/native, built first)
# with valgrind in front of it. Any memory error, and any block definitely,
# indirectly or possibly lost, fails the run; so does a failing test. The
# export check runs CMake, not our code, and is left out.
#
# Under memcheck a program runs some fifty times slower. A few hundred load
# cycles show a cycle that leaks as surely as the native leg's 10,000, so
# load_cycles.* runs 300 here (tests/cycle/LoadCycleHost.cpp). A test
# without a timeout of its own gets the default below.
#
# A test whose command is CMake running a script (the doctor's cases, the
# sample and package tests) is left out too: valgrind would watch CMake
# interpreting the script, and not the programs the script starts, so it
# would only cost minutes (the doctor's situations alone took three). Those
# programs' memory is checked by the asan leg, which runs them all.

cmake_minimum_required(VERSION 3.25)

get_filename_component(CTEST_SOURCE_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CTEST_BINARY_DIRECTORY "${CTEST_SOURCE_DIRECTORY}/build/native")
set(CTEST_SITE "local")
set(CTEST_BUILD_NAME "memcheck")

if(NOT EXISTS "${CTEST_BINARY_DIRECTORY}/CTestTestfile.cmake")
    message(FATAL_ERROR "build the native preset first: cmake --workflow --preset native")
endif()
find_program(CTEST_MEMORYCHECK_COMMAND valgrind)
if(NOT CTEST_MEMORYCHECK_COMMAND)
    message(FATAL_ERROR "valgrind is missing (Debian: valgrind)")
endif()
set(CTEST_MEMORYCHECK_TYPE Valgrind)
set(CTEST_MEMORYCHECK_COMMAND_OPTIONS
    "--error-exitcode=86 --leak-check=full --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible --num-callers=30 -q")

set(ENV{DYNAMICKELVARA_LOAD_CYCLES} 300)
set(CTEST_TEST_TIMEOUT 600)

# The tests whose program is CMake itself, from ctest's own listing.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --show-only=json-v1 --test-dir ${CTEST_BINARY_DIRECTORY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot list the tests of ${CTEST_BINARY_DIRECTORY}")
endif()
set(scripted "")
string(JSON count LENGTH "${listing}" tests)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    string(JSON program ERROR_VARIABLE none GET "${listing}" tests ${index} command 0)
    get_filename_component(program "${program}" NAME)
    if(program STREQUAL "cmake")
        string(REGEX REPLACE "([][.+*?()^$|\\])" "\\\\\\1" name "${name}")
        list(APPEND scripted "${name}")
    endif()
endforeach()
list(LENGTH scripted scripts)
list(JOIN scripted "|" scripted)
message("memcheck: leaves out the ${scripts} tests that run a CMake script")

ctest_start(Experimental QUIET)
ctest_memcheck(
    EXCLUDE "^(exports\\..*|${scripted})$"
    PARALLEL_LEVEL 2
    OUTPUT_JUNIT "${CTEST_BINARY_DIRECTORY}/memcheck-junit.xml"
    RETURN_VALUE failed
    DEFECT_COUNT defects)

# The count of tests run, from the JUnit report, for the closing line.
file(READ "${CTEST_BINARY_DIRECTORY}/memcheck-junit.xml" report LIMIT 4096)
string(REGEX MATCH "tests=\"([0-9]+)\"" ignored "${report}")
set(tests "${CMAKE_MATCH_1}")
string(REGEX MATCH "failures=\"([0-9]+)\"" ignored "${report}")
set(failures "${CMAKE_MATCH_1}")
string(REGEX MATCH "skipped=\"([0-9]+)\"" ignored "${report}")
set(skipped "${CMAKE_MATCH_1}")
math(EXPR passed "${tests} - ${failures} - ${skipped}")
message("memcheck: ${defects} defects")
message("memcheck: ${passed} passed, ${failures} failed, ${skipped} skipped")
if(NOT failed EQUAL 0 OR NOT defects EQUAL 0)
    message(FATAL_ERROR "memcheck failed: ${defects} defects, test result ${failed}; "
        "logs in build/native/Testing/Temporary/MemoryChecker.*.log")
endif()

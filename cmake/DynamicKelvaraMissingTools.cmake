# Tests that always test: a test that cannot be built or run here because a
# tool is missing is never dropped without a word. On a developer's machine,
# where tools may be missing, it shows as skipped and says what to install;
# in CI (the environment variable CI is true, as .ci/run runs), where every
# tool must be there, it fails.
#
# In a CMakeLists.txt (the top one includes this file before the tests):
#
#   dynamickelvara_find_tool(<VAR> NAMES <name>... [HINTS <dir>...] PACKAGE <package>)
#       find_program without REQUIRED: <VAR> is the tool's path, or false when
#       it is missing, and DYNAMICKELVARA_MISSING_<VAR> then says what to
#       install. Configuring goes on either way.
#   dynamickelvara_tools_missing(<OUT> <VAR>...)
#       <OUT> says what of the tools found into the <VAR>s is missing, joined
#       with "; ", or is empty when every one is there.
#   dynamickelvara_missing_tool_tests(<why> <test>...)
#       in place of tests that need a missing tool: each named test is added
#       as a stand-in that is skipped, or fails in CI, with <why>.
#   dynamickelvara_skippable_tests(<test>...)
#       for tests whose own script calls dynamickelvara_skip_or_fail: the line
#       it prints marks the test skipped.
#
# In a script a test runs with cmake -P, after include(<this file>):
#
#   dynamickelvara_skip_or_fail(<why>)
#       in CI, fails the test with <why>; elsewhere prints "SKIPPED: <why>".
#       The caller returns right after (the test's outcome is decided).
#
# Run as a script with -DDYNAMICKELVARA_MISSING=<why>, this file is the
# stand-in test itself.

set(DYNAMICKELVARA_MISSING_TOOLS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
# What marks a test skipped. The message that fails a test in CI never
# holds it: ctest would skip a test whose output matches, whatever its status.
set(DYNAMICKELVARA_SKIP_MARK "SKIPPED: ")

function(dynamickelvara_skip_or_fail why)
    # Any value but a false one (empty, 0, false, no, off) means CI.
    set(ci "$ENV{CI}")
    if(ci)
        message(FATAL_ERROR "${why}; CI must run every test (CI=$ENV{CI})")
    endif()
    message("${DYNAMICKELVARA_SKIP_MARK}${why}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED DYNAMICKELVARA_MISSING)
        message(FATAL_ERROR "usage: cmake -DDYNAMICKELVARA_MISSING=<why> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    dynamickelvara_skip_or_fail("${DYNAMICKELVARA_MISSING}")
    return()
endif()

function(dynamickelvara_find_tool variable)
    cmake_parse_arguments(PARSE_ARGV 1 TOOL "" "PACKAGE" "NAMES;HINTS")
    find_program(${variable} NAMES ${TOOL_NAMES} HINTS ${TOOL_HINTS})
    if(${variable})
        unset(DYNAMICKELVARA_MISSING_${variable} PARENT_SCOPE)
    else()
        list(GET TOOL_NAMES 0 name)
        set(why "${name} is missing (Debian: apt-get install ${TOOL_PACKAGE})")
        # Said once, however many folders look for the tool.
        get_property(said GLOBAL PROPERTY DYNAMICKELVARA_SAID_${variable})
        if(NOT said)
            message(STATUS "${why}: the tests that need it will be skipped, or fail in CI")
            set_property(GLOBAL PROPERTY DYNAMICKELVARA_SAID_${variable} ON)
        endif()
        set(DYNAMICKELVARA_MISSING_${variable} "${why}" PARENT_SCOPE)
    endif()
endfunction()

function(dynamickelvara_tools_missing out)
    set(whys "")
    foreach(variable IN LISTS ARGN)
        if(NOT ${variable})
            list(APPEND whys "${DYNAMICKELVARA_MISSING_${variable}}")
        endif()
    endforeach()
    list(JOIN whys "; " whys)
    set(${out} "${whys}" PARENT_SCOPE)
endfunction()

function(dynamickelvara_missing_tool_tests why)
    foreach(test IN LISTS ARGN)
        add_test(NAME ${test}
            COMMAND ${CMAKE_COMMAND} "-DDYNAMICKELVARA_MISSING=${test}: ${why}"
                -P ${DYNAMICKELVARA_MISSING_TOOLS_SCRIPT})
    endforeach()
    dynamickelvara_skippable_tests(${ARGN})
    set_tests_properties(${ARGN} PROPERTIES TIMEOUT 60)
endfunction()

function(dynamickelvara_skippable_tests)
    set_tests_properties(${ARGN} PROPERTIES SKIP_REGULAR_EXPRESSION "${DYNAMICKELVARA_SKIP_MARK}")
endfunction()

# Counts, under callgrind, the instructions a call through the release library
# costs, and fails when one costs more than its limit.
#
#   cmake -DVALGRIND=... -DPROBE=... -DLIBRARY=... -DENGINE=... -DWORK_DIR=...
#         -DAPPLY_LIMITS=ON|OFF -P CheckInstructionCounts.cmake
#
# Each scenario runs at two loop lengths. The difference of the two counts
# over the difference of the lengths is the cost of one call: what a run pays
# once (start-up, lazy binding, the first call's cache of entries) cancels out.
# The limits hold for x86-64; elsewhere the figures are only printed.

cmake_minimum_required(VERSION 3.25)

if(NOT VALGRIND OR NOT EXISTS "${VALGRIND}")
    message(FATAL_ERROR "valgrind is needed for the instruction counts (apt-get install valgrind)")
endif()
foreach(input PROBE LIBRARY ENGINE WORK_DIR)
    if(NOT ${input})
        message(FATAL_ERROR "${input} is not set")
    endif()
endforeach()

set(SHORT_LOOP 1000)
set(LONG_LOOP 11000)
math(EXPR LOOP_DIFFERENCE "${LONG_LOOP} - ${SHORT_LOOP}")

# The limits, in instructions per call, each with a margin over the figure
# it guards. The figures on x86-64 (GCC 12, glibc's string functions):
#                                          earlier  now   limit
#   a play through the instance, over the
#     direct call                             16.0  13.0    15
#   a load under a default directory, the
#     engine included                        142.0 120.0   130
# The play lost the test of its entry (an unbound entry is a refusal in the
# entry's shape, connector/Connector.h: ForwardEntries); the load copies
# only its name after the directory kept in place, and with the trace off
# ends in the engine's call.
set(FORWARDED_PLAY_EXTRA_LIMIT 15)  # a play through the instance, over the direct call
set(WAVE_LOAD_LIMIT 130)            # a load under a default directory, the engine included

file(MAKE_DIRECTORY "${WORK_DIR}")

# The instructions executed inside loopFunction when the probe makes `calls` calls.
function(count_instructions scenario loopFunction calls result)
    set(outFile "${WORK_DIR}/${scenario}-${calls}.callgrind")
    file(REMOVE "${outFile}")
    execute_process(
        COMMAND "${VALGRIND}" -q --tool=callgrind --collect-atstart=no
                --toggle-collect=${loopFunction} --callgrind-out-file=${outFile}
                "${PROBE}" "${LIBRARY}" "${ENGINE}" ${scenario} ${calls}
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE exitCode
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT exitCode EQUAL 0 OR NOT EXISTS "${outFile}")
        message(FATAL_ERROR
            "callgrind run of ${scenario} (${calls} calls) failed: ${exitCode}\n${output}")
    endif()
    file(STRINGS "${outFile}" totals REGEX "^(summary|totals): [0-9]+")
    if(NOT totals)
        message(FATAL_ERROR "${outFile}: no instruction total")
    endif()
    list(GET totals 0 line)
    string(REGEX REPLACE "^[a-z]+: ([0-9]+).*" "\\1" instructions "${line}")
    set(${result} ${instructions} PARENT_SCOPE)
endfunction()

# Instructions per call times ten, from the counts at both lengths.
function(per_call_tenths scenario loopFunction result)
    count_instructions(${scenario} ${loopFunction} ${SHORT_LOOP} shortCount)
    count_instructions(${scenario} ${loopFunction} ${LONG_LOOP} longCount)
    math(EXPR tenths "(${longCount} - ${shortCount}) * 10 / ${LOOP_DIFFERENCE}")
    set(${result} ${tenths} PARENT_SCOPE)
endfunction()

function(format_tenths tenths result)
    math(EXPR whole "${tenths} / 10")
    math(EXPR fraction "${tenths} % 10")
    if(fraction LESS 0)
        math(EXPR fraction "-${fraction}")
    endif()
    set(${result} "${whole}.${fraction}" PARENT_SCOPE)
endfunction()

per_call_tenths(direct-play countDirectPlays direct)
per_call_tenths(forwarded-play countForwardedPlays forwarded)
per_call_tenths(load-wave countWaveLoads load)
math(EXPR extra "${forwarded} - ${direct}")

format_tenths(${direct} directText)
format_tenths(${forwarded} forwardedText)
format_tenths(${extra} extraText)
format_tenths(${load} loadText)

set(failures "")
set(extraVerdict "")
set(loadVerdict "")
if(APPLY_LIMITS)
    math(EXPR extraLimit "${FORWARDED_PLAY_EXTRA_LIMIT} * 10")
    math(EXPR loadLimit "${WAVE_LOAD_LIMIT} * 10")
    set(extraVerdict "  (limit ${FORWARDED_PLAY_EXTRA_LIMIT})")
    set(loadVerdict "  (limit ${WAVE_LOAD_LIMIT})")
    if(extra GREATER extraLimit)
        string(APPEND extraVerdict " EXCEEDED")
        list(APPEND failures "forwarded play")
    endif()
    if(load GREATER loadLimit)
        string(APPEND loadVerdict " EXCEEDED")
        list(APPEND failures "wave load")
    endif()
endif()

get_filename_component(libraryName "${LIBRARY}" NAME)
message("Instructions per call, ${libraryName} against an engine that returns at once:
  PlayVesselWave, the engine entry called directly      ${directText}
  PlayVesselWave through the instance                   ${forwardedText}
    more than the direct call                           ${extraText}${extraVerdict}
  LoadVesselWave, 22-character name, 34-character
    default directory, engine included                  ${loadText}${loadVerdict}")

if(failures)
    list(JOIN failures ", " failed)
    message(FATAL_ERROR "instruction counts over the limit: ${failed}")
endif()

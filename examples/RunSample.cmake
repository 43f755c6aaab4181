# Runs the sample host as the sample workflow shows it to a newcomer: the
# stand-in engine tells under each call what it received, and the library's
# trace is turned on and printed at the end.
#
#   cmake -P RunSample.cmake -- [EMULATOR...] SampleHost [ENGINE]
#
# Runs in the current directory, where the trace (DynamicKelvara_Trace.txt,
# the name kelvara-doctor looks for) and the log are written; a trace left by
# an earlier run is removed first.

set(command "")
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(after_dashes)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_dashes TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "usage: cmake -P RunSample.cmake -- [EMULATOR...] SampleHost [ENGINE]")
endif()

set(trace DynamicKelvara_Trace.txt)
file(REMOVE ${trace})
set(ENV{DYNAMICKELVARA_TRACE} ${trace})
set(ENV{DYNAMICKELVARA_STANDIN_NARRATE} 1)
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the sample host failed: ${status}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E echo "")
if(EXISTS ${trace})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
        "The library's trace (DYNAMICKELVARA_TRACE=${trace}):")
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${trace})
else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
        "The library wrote no trace (DYNAMICKELVARA_TRACE=${trace}).")
endif()

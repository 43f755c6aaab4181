# The doctor never waits for Enter when its standard input is no console:
# here it is a pipe that stays open with nothing in it, so a doctor that
# waited would hang until the timeout.
#
#   cmake -DDOCTOR=<emulator;doctor> -DWORK=<folder> -P NeverWaits.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(pipe "${WORK}/input")
set(writer "${WORK}/writer.pid")
# A writer that holds the pipe open and writes nothing; its process is
# ended by its id below.
execute_process(COMMAND sh -c
    "mkfifo input && { (exec sleep 600 > input) > /dev/null 2>&1 < /dev/null & echo $! > writer.pid; }"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed)
if(failed)
    message("SKIPPED: cannot make a pipe here")
    return()
endif()
execute_process(COMMAND ${DOCTOR}
    WORKING_DIRECTORY "${WORK}"
    INPUT_FILE "${pipe}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 90)
file(READ "${writer}" pid)
string(STRIP "${pid}" pid)
execute_process(COMMAND kill ${pid})

if(NOT status STREQUAL "1" OR output MATCHES "Press Enter" OR NOT output MATCHES "Verdict")
    message(FATAL_ERROR "exit status ${status} (1 expected, not a timeout), and no prompt "
        "expected:\n${output}${errors}")
endif()

# The same evidence gives the same causes and exit status by every route:
# every row of Situations.cmake by every route that applies to it, then a
# few simulator folders, each run in launch mode (the sample host as the
# simulator), then checked as a folder, then with the log it left dropped on
# the doctor, then with the trace dropped. The findings' first lines and the
# exit status must agree.
#
#   cmake <Situations.cmake's arguments>
#         -DOLD_ENGINE=<stand-in engine without a required entry> -P RouteAgreement.cmake

# First every row of the situations, each by every route that applies.
set(ROUTES ON)
set(SITUATIONS_INCLUDED ON)
include("${CMAKE_CURRENT_LIST_DIR}/Situations.cmake")
set(WORK "${WORK}/launch-routes")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(host "${HOST}" NAME)
get_filename_component(library_name "${LIBRARY}" NAME)

# Runs the doctor with ARGN in `folder`; sets `<out>_status` and `<out>_causes`
# (the findings' first lines, in order).
function(route out folder)
    execute_process(COMMAND ${DOCTOR} ${ARGN}
        WORKING_DIRECTORY "${folder}"
        INPUT_FILE /dev/null
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 300)
    string(REPLACE "\r\n" "\n" output "${output}")
    string(REGEX MATCHALL "\n  (Problem|Warning|Note): [^\n]*" causes "${output}")
    string(REPLACE "\n" "" causes "${causes}")
    set(${out}_status "${status}" PARENT_SCOPE)
    set(${out}_causes "${causes}" PARENT_SCOPE)
    set(${out}_output "${output}${errors}" PARENT_SCOPE)
endfunction()

# One situation: `engine` in Modules (the host loads it by that path, so
# there is always one), the sound files `waves`.
function(situation name engine)
    set(folder "${WORK}/${name}")
    set(ship "${folder}/Sound/_CustomVesselsSounds/MyShip")
    file(MAKE_DIRECTORY "${folder}/Modules" "${ship}")
    configure_file("${engine}" "${folder}/Modules/Kelvara.dll" COPYONLY)
    foreach(wave IN LISTS ARGN)
        configure_file("${WAVE}" "${ship}/${wave}" COPYONLY)
    endforeach()
    configure_file("${LIBRARY}" "${folder}/${library_name}" COPYONLY)
    file(COPY "${HOST}" DESTINATION "${folder}")
    route(launch "${folder}" "${folder}/${host}" Modules/Kelvara.dll)
    route(folder "${folder}" "${folder}")
    route(here "${folder}")
    set(routes folder here trace)
    route(trace "${folder}" "${folder}/DynamicKelvara_Trace.txt")
    # A clean run leaves no log to drop.
    if(EXISTS "${folder}/Kelvara_Log.txt")
        route(log "${folder}" "${folder}/Kelvara_Log.txt")
        list(APPEND routes log)
    endif()
    foreach(other IN LISTS routes)
        if(NOT "${${other}_status}|${${other}_causes}" STREQUAL "${launch_status}|${launch_causes}")
            string(APPEND failures "${name}: ${other} gives exit ${${other}_status} and\n"
                "  ${${other}_causes}\nlaunch gives exit ${launch_status} and\n  ${launch_causes}\n"
                "--- ${other}:\n${${other}_output}\n")
        endif()
    endforeach()
    string(APPEND results "  ${name} (${routes} and launch): exit ${launch_status}, ${launch_causes}\n")
    set(failures "${failures}" PARENT_SCOPE)
    set(results "${results}" PARENT_SCOPE)
endfunction()

situation(old_engine "${OLD_ENGINE}" engine.wav)
situation(missing_wave "${ENGINE}" engine.wav)
situation(all_well "${ENGINE}" engine.wav rcs.wav)

message("${results}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()

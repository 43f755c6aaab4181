# The folders players really have, one row each, checked by the doctor as a
# player gets it (under the emulator, from the players' ZIP, in a Windows
# build). Each row asserts the exit status and the verdict's count, not the
# report's wording.
#
#   cmake -DDOCTOR=<emulator;doctor> [-DZIP=<players' ZIP>] -DHOST=<program>
#         -DLIBRARY=<DynamicKelvara> -DENGINE=<complete stand-in engine>
#         -DOTHER_ENGINE=<an engine of the other bitness, or nothing>
#         -DLAUNCHER=<tests/doctor/Launcher.cpp built> -DWAVE=<a good wave file>
#         -DTAIL=<situations/nul-padded-tail.log> -DWORK=<folder> -P Situations.cmake
#
#   history_after_clean_run  launch mode; the log holds 40 earlier runs' ERR01 to
#                            ERR03, the run itself is clean: nothing found
#   history_without_timing   the same log checked later in the folder, whose
#                            engine is complete: those entries are history
#   engines_own_refusal      the engine is complete and found, but answers -1
#   launcher                 the program given starts the simulator and quits:
#                            the run's missing sound file is still found
#   one_cause                no engine, seen in the folder, the log and two
#                            copies' trace lines: one problem
#   names_outside_ansi       a folder named Sïm Ωmega, a copy in Modules/Корабль
#                            of the other bitness: found, and one problem
#   launch_outside_ansi      launch mode in that folder
#   big_log_tail             2 MB of old entries, NUL padding, then an ERR02
#   many_copies              a trace of 20,070 copies, the last one refused

# A folder an interrupted run left immutable (PlayerSituations.cmake).
if(EXISTS "${WORK}/read-only")
    execute_process(COMMAND chattr -i "${WORK}/read-only" OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")
set(results "")

if(ZIP)
    set(unpacked "${WORK}/players-zip")
    file(MAKE_DIRECTORY "${unpacked}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${unpacked}")
    file(GLOB_RECURSE from_zip "${unpacked}/*/kelvara-doctor.exe")
    list(POP_BACK DOCTOR)
    list(APPEND DOCTOR "${from_zip}")
endif()

# A simulator folder: the complete engine in Modules, and with HOST the host,
# the library beside it and the sound files `waves` of MyShip.
function(simulator folder)
    cmake_parse_arguments(PARSE_ARGV 1 SIM "HOST;NO_ENGINE" "" "WAVES")
    set(ship "${folder}/Sound/_CustomVesselsSounds/MyShip")
    file(MAKE_DIRECTORY "${folder}/Modules" "${ship}")
    if(NOT SIM_NO_ENGINE)
        configure_file("${ENGINE}" "${folder}/Modules/Kelvara.dll" COPYONLY)
    endif()
    foreach(wave IN LISTS SIM_WAVES)
        configure_file("${WAVE}" "${ship}/${wave}" COPYONLY)
    endforeach()
    if(SIM_HOST)
        get_filename_component(library_name "${LIBRARY}" NAME)
        configure_file("${LIBRARY}" "${folder}/${library_name}" COPYONLY)
        file(COPY "${HOST}" "${LAUNCHER}" DESTINATION "${folder}")
    endif()
endfunction()

# Runs the doctor in `folder` with the arguments after `verdict`; records a
# failure unless it ends with `status` and its verdict line starts `verdict`.
function(row name folder status verdict)
    execute_process(COMMAND ${DOCTOR} ${ARGN}
        WORKING_DIRECTORY "${folder}"
        INPUT_FILE /dev/null
        RESULT_VARIABLE got
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 300)
    string(REPLACE "\r\n" "\n" output "${output}")
    string(REGEX MATCH "\nVerdict: [^\n]*" line "${output}")
    string(STRIP "${line}" line)
    string(FIND "${line}" "Verdict: ${verdict}" at)
    if(NOT got STREQUAL "${status}" OR NOT at EQUAL 0)
        string(APPEND failures "${name}: exit ${got} and '${line}', expected ${status} and "
            "'Verdict: ${verdict}...'\n--- stdout:\n${output}--- stderr:\n${errors}\n")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
    string(APPEND results "  ${name}: exit ${got}, ${line}\n")
    set(results "${results}" PARENT_SCOPE)
endfunction()

get_filename_component(host "${HOST}" NAME)
get_filename_component(launcher "${LAUNCHER}" NAME)
set(ERR01 "ERR01= Kelvara.dll not loaded")
set(ERR02 "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines. Missing or outdated Kelvara (<5.0?)")
set(ERR03 "ERR03= unable to connect to GetMyID, Older Kelvara.dll ?")
set(entry "--------------------------------------\n")
set(earlier_runs "Kelvara Log Started\n*****************************\n\n")
foreach(run RANGE 1 40)
    string(APPEND earlier_runs "${entry}${ERR01}\n\n${entry}${ERR02}\n\n${entry}${ERR03}\n\n")
endforeach()

set(folder "${WORK}/history")
simulator("${folder}" HOST WAVES engine.wav rcs.wav)
file(WRITE "${folder}/Kelvara_Log.txt" "${earlier_runs}")
row(history_after_clean_run "${folder}" 0 "nothing found" "${folder}/${host}" Modules/Kelvara.dll)

set(folder "${WORK}/resolved")
simulator("${folder}")
file(WRITE "${folder}/Kelvara_Log.txt" "${earlier_runs}")
row(history_without_timing "${folder}" 0 "nothing found" "${folder}")

set(folder "${WORK}/refused")
simulator("${folder}")
file(WRITE "${folder}/DynamicKelvara_Trace.txt"
    "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
    "[1] ConnectToKelvaraDLL(vessel) -> -1 engine found, all entries bound\n")
row(engines_own_refusal "${folder}" 1 "1 problem found" "${folder}")

set(folder "${WORK}/launcher")
simulator("${folder}" HOST WAVES engine.wav)
row(launcher "${folder}" 1 "1 problem found" "${folder}/${launcher}" "${folder}/${host}"
    Modules/Kelvara.dll)

set(folder "${WORK}/one-cause")
simulator("${folder}" NO_ENGINE)
file(WRITE "${folder}/Kelvara_Log.txt"
    "Kelvara Log Started\n\n${entry}${ERR01}\n\n${entry}${ERR01}\n\n${entry}${ERR01}\n\n")
file(WRITE "${folder}/DynamicKelvara_Trace.txt"
    "[1] DynamicKelvara trace: C:\\Sim\\Modules\\ShipA\\DynamicKelvara.dll (release)\n"
    "[2] DynamicKelvara trace: C:\\Sim\\Modules\\ShipB\\DynamicKelvara.dll (release)\n"
    "[1] ConnectToKelvaraDLL(vessel) -> -1 refused: Kelvara.dll is not loaded\n"
    "[2] ConnectToKelvaraDLL(vessel) -> -1 refused: Kelvara.dll is not loaded\n")
row(one_cause "${folder}" 1 "1 problem found" "${folder}")

if(OTHER_ENGINE)
    set(folder "${WORK}/Sïm Ωmega")
    simulator("${folder}" HOST WAVES engine.wav)
    file(MAKE_DIRECTORY "${folder}/Modules/Корабль")
    configure_file("${OTHER_ENGINE}" "${folder}/Modules/Корабль/DynamicKelvara.dll" COPYONLY)
    row(names_outside_ansi "${folder}" 1 "1 problem found" "${folder}")
    row(launch_outside_ansi "${folder}" 1 "2 problems found" "${folder}/${host}"
        Modules/Kelvara.dll)
else()
    string(APPEND results "  names_outside_ansi, launch_outside_ansi: SKIPPED (no engine of the other bitness)\n")
endif()

set(folder "${WORK}/big-log")
file(MAKE_DIRECTORY "${folder}")
string(REPEAT "${entry}Kelvara started\n\n" 40000 old_entries)
file(WRITE "${folder}/old.txt" "Kelvara Log Started\n\n${old_entries}")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${folder}/old.txt" "${TAIL}"
    OUTPUT_FILE "${folder}/Kelvara_Log.txt")
file(REMOVE "${folder}/old.txt")
row(big_log_tail "${folder}" 1 "1 problem found" --log "${folder}")

set(folder "${WORK}/many-copies")
file(MAKE_DIRECTORY "${folder}")
set(block "")
foreach(copy RANGE 10 99)
    string(APPEND block
        "[@${copy}] DynamicKelvara trace: C:\\Sim\\Modules\\Ship@${copy}\\DynamicKelvara.dll (release)\n"
        "[@${copy}] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n")
endforeach()
set(trace "${folder}/DynamicKelvara_Trace.txt")
file(WRITE "${trace}" "")
foreach(group RANGE 100 322)
    string(REPLACE "@" "${group}" lines "${block}")
    file(APPEND "${trace}" "${lines}")
endforeach()
file(APPEND "${trace}" "[32299] ConnectToKelvaraDLL(vessel) -> -1 refused: Kelvara.dll is not loaded\n")
row(many_copies "${folder}" 1 "1 problem found" "${trace}")

# Around the simulator on players' machines: shortcuts, batch files,
# launchers, links, the VirtualStore, code pages (PlayerSituations.cmake).
if(PLAYER_TOOLS)
    include("${CMAKE_CURRENT_LIST_DIR}/PlayerSituations.cmake")
endif()

message("${results}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()

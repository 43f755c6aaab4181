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
    # row_expect: a text the report must hold too, line breaks read as spaces.
    string(REGEX REPLACE "\n *" " " flat "${output}")
    if(row_expect)
        string(FIND "${flat}" "${row_expect}" found)
        if(found EQUAL -1)
            string(APPEND failures "${name}: the report does not say '${row_expect}'\n--- stdout:\n${output}\n")
            set(failures "${failures}" PARENT_SCOPE)
        endif()
    endif()
    # The findings, the top part of the report, fit on a screen or two.
    string(FIND "${output}" "\nWhat was looked at" top)
    string(SUBSTRING "${output}" 0 ${top} findings)
    string(REGEX MATCHALL "\n" breaks "${findings}")
    list(LENGTH breaks lines)
    if(lines GREATER 60)
        string(APPEND failures "${name}: ${lines} lines of findings\n")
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

# Files as players keep them, causes rather than symptoms (each row a folder
# check with the complete engine, unless it says otherwise):
#   log_saved_as_unicode     the log saved again as UTF-16 with its mark
#   log_with_cr_line_ends    the log with CR alone at each line's end
#   log_name_is_a_folder     a folder named Kelvara_Log.txt: could not check
#   trace_under_another_name trace.txt, found by its content
#   log_and_trace_dropped    both dropped together: both read, one verdict
#   other_format_named_wav   an OGG sound named .wav: not a wave file
#   may_not_play             an odd chunk without its pad, a streaming size
#   twenty_of_5000_missing   one finding, and it fits on a screen
#   copy_that_is_the_engine  the engine renamed DynamicKelvara.dll
#   empty_copy               a 0-byte DynamicKelvara.dll in the program folder
#   private_copy_by_content  the library as Modules/P/ShipSound.dll
set(refused_log "Kelvara Log Started\n\n${entry}SetMyDefaultWaveDirectory - No string\n\n")
set(folder "${WORK}/unicode-log")
simulator("${folder}")
execute_process(COMMAND python3 -c "import sys; open(sys.argv[1], 'wb').write(sys.argv[2].encode('utf-16'))"
    "${folder}/Kelvara_Log.txt" "${refused_log}")
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "")
set(row_expect "saved again by an editor as Unicode")
row(log_saved_as_unicode "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/cr-log")
simulator("${folder}")
string(REPLACE "\n" "\r" cr_log "${refused_log}")
file(WRITE "${folder}/Kelvara_Log.txt" "${cr_log}")
row(log_with_cr_line_ends "${folder}" 1 "1 problem found" "${folder}")

set(folder "${WORK}/log-folder")
simulator("${folder}")
file(MAKE_DIRECTORY "${folder}/Kelvara_Log.txt")
set(row_expect "is a folder, where a file is expected")
row(log_name_is_a_folder "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(trace_head "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n[1] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n")
set(refused_directory "[1] SetMyDefaultWaveDirectory(null) -> 0 refused: the directory is missing\n")
set(folder "${WORK}/trace-named-otherwise")
simulator("${folder}")
file(WRITE "${folder}/trace.txt" "${trace_head}${refused_directory}")
row(trace_under_another_name "${folder}" 1 "1 problem found" "${folder}")

set(folder "${WORK}/log-and-trace")
simulator("${folder}")
file(WRITE "${folder}/Kelvara_Log.txt" "${refused_log}")
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${refused_directory}")
row(log_and_trace_dropped "${folder}" 1 "1 problem found"
    "${folder}/Kelvara_Log.txt" "${folder}/DynamicKelvara_Trace.txt")

function(loads out)
    set(lines "")
    foreach(wave IN LISTS ARGN)
        string(APPEND lines "[1] LoadVesselWave(4, 1, \"${wave}\", 1) -> 70001 path \"Sound\\_CustomVesselsSounds\\MyShip\\${wave}\"\n")
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()
set(folder "${WORK}/other-format")
simulator("${folder}")
file(WRITE "${folder}/Sound/_CustomVesselsSounds/MyShip/ogg.wav" "OggS and then the rest of an OGG sound")
loads(lines ogg.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
set(row_expect "(OGG sound)")
row(other_format_named_wav "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/may-not-play")
simulator("${folder}")
# RIFF, an odd 3-byte LIST chunk without its pad, fmt (PCM, 1 channel,
# 8000 Hz, 8 bits) and 8000 samples; then the same with a data size of
# 0xFFFFFFFF, as a streaming writer leaves it.
execute_process(COMMAND python3 -c "
import struct, sys
fmt = b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, 8000, 8000, 1, 8)
samples = bytes(8000)
odd = b'LIST' + struct.pack('<I', 3) + b'abc' + fmt + b'data' + struct.pack('<I', len(samples)) + samples
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(odd)) + b'WAVE' + odd)
stream = fmt + b'data' + struct.pack('<I', 0xFFFFFFFF) + samples
open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', 0xFFFFFFFF) + b'WAVE' + stream)
" "${folder}/Sound/_CustomVesselsSounds/MyShip/odd.wav" "${folder}/Sound/_CustomVesselsSounds/MyShip/stream.wav")
loads(lines odd.wav stream.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
set(row_expect "may not play")
row(may_not_play "${folder}" 0 "nothing found that silences a vessel, and 1 warning" "${folder}")
set(row_expect "")

set(folder "${WORK}/five-thousand")
simulator("${folder}")
set(names "")
foreach(wave RANGE 1 5000)
    list(APPEND names "w${wave}.wav")
endforeach()
loads(lines ${names})
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
foreach(wave RANGE 1 5000)
    math(EXPR missing "${wave} % 250")
    if(NOT missing EQUAL 0)
        file(COPY_FILE "${WAVE}" "${folder}/Sound/_CustomVesselsSounds/MyShip/w${wave}.wav")
    endif()
endforeach()
set(row_expect "20 of the sound files of the add-on MyShip are missing")
row(twenty_of_5000_missing "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/copy-is-engine")
simulator("${folder}")
configure_file("${ENGINE}" "${folder}/DynamicKelvara.dll" COPYONLY)
row(copy_that_is_the_engine "${folder}" 1 "1 problem found" "${folder}")

set(folder "${WORK}/empty-copy")
simulator("${folder}")
file(WRITE "${folder}/DynamicKelvara.dll" "")
set(row_expect "an empty file")
row(empty_copy "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

# A copy of the library under a name of its own, beside the add-on that
# loads it: known by its content (its exports and version resource, which
# only Windows builds have) and said to be private.
set(folder "${WORK}/private-copy")
simulator("${folder}")
file(MAKE_DIRECTORY "${folder}/Modules/P")
configure_file("${LIBRARY}" "${folder}/Modules/P/ShipSound.dll" COPYONLY)
if(LIBRARY MATCHES "\\.dll$")
    set(row_expect "release build (a private copy, under a name of its own)")
endif()
row(private_copy_by_content "${folder}" 0 "nothing found" "${folder}")
set(row_expect "")

# Around the simulator on players' machines: shortcuts, batch files,
# launchers, links, the VirtualStore, code pages (PlayerSituations.cmake).
if(PLAYER_TOOLS)
    include("${CMAKE_CURRENT_LIST_DIR}/PlayerSituations.cmake")
endif()

message("${results}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()

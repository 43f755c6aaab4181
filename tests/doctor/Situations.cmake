# The folders players really have, one row each, checked by the doctor as a
# player gets it (under the emulator, from the players' ZIP, in a Windows
# build). Each row asserts the exit status and the verdict's count, not the
# report's wording.
#
#   cmake -DDOCTOR=<emulator;doctor> [-DZIP=<players' ZIP>] -DHOST=<program>
#         -DLIBRARY=<DynamicKelvara> -DENGINE=<complete stand-in engine>
#         -DOTHER_ENGINE=<an engine of the other bitness, or nothing>
#         -DLAUNCHER=<tests/doctor/Launcher.cpp built> -DWAVE=<a good wave file>
#         -DTAIL=<situations/nul-padded-tail.log> -DWORK=<folder> -DPROJECT_VERSION=<version>
#         [-DROUTES=ON] -P Situations.cmake
#
# With ROUTES (doctor.routes_agree) every row also runs by every other route
# that applies to its folder (other_routes below).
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
string(REGEX REPLACE "^;" "" DOCTOR "${DOCTOR}")  # no emulator: nothing before the doctor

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
    # doctor.routes_agree asserts agreement only; the verdicts are doctor.situations'.
    set(failures_before "${failures}")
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
    if(ROUTES)
        set(failures "${failures_before}")
        other_routes("${name}" "${folder}" "${got}" "${output}" "")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
    set(results "${results}" PARENT_SCOPE)
endfunction()

# The findings' first lines, in order: what routes must agree on.
function(causes_of out output)
    string(REGEX MATCHALL "\n  (Problem|Warning|Note): [^\n]*" causes "${output}")
    string(REPLACE "\n" "" causes "${causes}")
    set(${out} "${causes}" PARENT_SCOPE)
endfunction()

# With ROUTES (doctor.routes_agree): a row whose folder is a simulator's is
# checked again by every route that applies there, each of which must give
# the row's exit status and causes: a double-click in the folder, the folder
# dropped, and its trace and its log dropped (each alone, then both).
# `environment` is the row's (cmake -E env arguments).
function(other_routes name folder status output environment)
    if(NOT IS_DIRECTORY "${folder}/Modules" AND NOT EXISTS "${folder}/Kelvara.dll")
        return()
    endif()
    causes_of(expected "${output}")
    set(routes "here" "folder|${folder}")
    set(trace "${folder}/DynamicKelvara_Trace.txt")
    set(log "${folder}/Kelvara_Log.txt")
    if(EXISTS "${trace}" AND NOT IS_DIRECTORY "${trace}")
        list(APPEND routes "trace|${trace}")
    endif()
    if(EXISTS "${log}" AND NOT IS_DIRECTORY "${log}")
        list(APPEND routes "log|${log}")
        if(EXISTS "${trace}" AND NOT IS_DIRECTORY "${trace}")
            list(APPEND routes "log and trace|${log}|${trace}")
        endif()
    endif()
    set(taken "")
    foreach(route IN LISTS routes)
        string(REPLACE "|" ";" route "${route}")
        list(POP_FRONT route route_name)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${DOCTOR} ${route}
            WORKING_DIRECTORY "${folder}"
            INPUT_FILE /dev/null
            RESULT_VARIABLE got
            OUTPUT_VARIABLE route_output
            ERROR_VARIABLE route_errors
            TIMEOUT 300)
        string(REPLACE "\r\n" "\n" route_output "${route_output}")
        causes_of(causes "${route_output}")
        if(NOT "${got}|${causes}" STREQUAL "${status}|${expected}")
            string(APPEND failures "${name}, ${route_name}: exit ${got} and\n  ${causes}\n"
                "the row gives exit ${status} and\n  ${expected}\n"
                "--- ${route_name}:\n${route_output}${route_errors}\n")
            string(APPEND taken " ${route_name} (DIFFERS),")
        else()
            string(APPEND taken " ${route_name},")
        endif()
    endforeach()
    string(APPEND results "    also by${taken}\n")
    set(failures "${failures}" PARENT_SCOPE)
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

# One cause, many add-ons or copies: one finding with a list.
#   shared_folder_twenty_missing  100 add-ons load from one shared sound
#                                 folder; 20 of them each lack one wave
#   engine_replaced               the trace's engine lacked functions, the one
#                                 it names is complete now: log and trace
#                                 dropped, resolved
#   empty_log_dropped             a 0-byte Kelvara_Log.txt dropped: what the
#                                 folder check says of it
#   random_log_and_trace          random bytes under both names: could not be
#                                 read, never entries or no run
#   engine_renamed_by_browser     Modules\Kelvara (1).dll, and no Kelvara.dll
#   engine_extension_doubled      Modules\Kelvara.dll.dll
#   engine_in_a_subfolder         Modules\Kelvara\Kelvara.dll (unpacked with its folder)
#   addon_one_folder_too_deep     Sim\MyShip\Sound\_CustomVesselsSounds\MyShip\...
#   vessel_folder_in_its_own      ...\_CustomVesselsSounds\MyShip\MyShip\engine.wav
#   vessel_folder_in_sound        Sound\MyShip\engine.wav, not under _CustomVesselsSounds
#   wave_extension_doubled        engine.wav.wav for engine.wav
#   wave_other_extension          engine.ogg for engine.wav (an OGG sound)
#   wave_name_with_a_space        "engine .wav" for engine.wav
#   folder_ending_in_a_space      the sound folder "MyShip " for MyShip
#   modules_dropped               the Modules folder dropped: its simulator
#   sound_folder_dropped          a vessel's sound folder dropped
#   zip_dropped                   an add-on's ZIP dropped: unpack it first
#   zip_folder_double_click       the doctor unpacked with its folder into the
#                                 simulator's folder, double-clicked there
#   trace_dropped_report_saved    a trace attached to a forum post, dropped
#                                 from a folder of its own: the report is
#                                 saved beside it
#   typed_name_outside_ansi       -w "Töne\engine.wav" for a good file
#   unknown_code_page             a trace header of code page 99999 with plain
#                                 ASCII names: they are found
#   long_path                     the engine's path past 259 characters: read
set(folder "${WORK}/shared-folder")
simulator("${folder}")
set(shared "${folder}/Sound/_CustomVesselsSounds/Shared")
file(MAKE_DIRECTORY "${shared}")
set(lines "")
foreach(ship RANGE 100 199)
    string(APPEND lines
        "[${ship}] DynamicKelvara trace: C:\\Sim\\Modules\\Ship${ship}\\DynamicKelvara.dll (release)\n"
        "[${ship}] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n")
    foreach(wave 1 2 3)
        string(APPEND lines "[${ship}] LoadVesselWave(4, ${wave}, \"s${ship}w${wave}.wav\", 1) -> 70001 path \"Sound\\_CustomVesselsSounds\\Shared\\s${ship}w${wave}.wav\"\n")
        math(EXPR lost "${ship} % 5")
        if(NOT (lost EQUAL 0 AND wave EQUAL 2))
            file(COPY_FILE "${WAVE}" "${shared}/s${ship}w${wave}.wav")
        endif()
    endforeach()
endforeach()
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${lines}")
set(row_expect "20 sound files of 20 add-ons are missing")
row(shared_folder_twenty_missing "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/engine-replaced")
simulator("${folder}")
file(TO_NATIVE_PATH "${folder}/Modules/Kelvara.dll" engine_file)
string(REPLACE "/" "\\" engine_file "${engine_file}")
file(WRITE "${folder}/DynamicKelvara_Trace.txt"
    "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
    "[1] ConnectToKelvaraDLL(vessel) -> -1 refused: engine found, missing: GetVesselSoundID3; file \"${engine_file}\"\n"
    "[1] LoadVesselWave(-1, 1, \"engine.wav\", 1) -> 0 refused: LoadVesselWaveKelvara3 is not bound\n")
file(WRITE "${folder}/Kelvara_Log.txt" "Kelvara Log Started\n\n${entry}${ERR02}\n\n${entry}${ERR03}\n\n")
row(engine_replaced "${folder}" 0 "nothing found"
    "${folder}/Kelvara_Log.txt" "${folder}/DynamicKelvara_Trace.txt")

set(folder "${WORK}/empty-log")
simulator("${folder}")
file(WRITE "${folder}/Kelvara_Log.txt" "")
row(empty_log_dropped "${folder}" 0 "nothing found" "${folder}/Kelvara_Log.txt")

set(folder "${WORK}/random-bytes")
simulator("${folder}")
execute_process(COMMAND python3 -c "
import random, sys
noise = random.Random(17).randbytes(4000)
for path in sys.argv[1:]:
    open(path, 'wb').write(noise)
" "${folder}/Kelvara_Log.txt" "${folder}/DynamicKelvara_Trace.txt")
set(row_expect "could not be read")
row(random_log_and_trace "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

foreach(case "renamed_by_browser|Kelvara (1).dll" "extension_doubled|Kelvara.dll.dll"
        "in_a_subfolder|Kelvara/Kelvara.dll")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 case_name)
    list(GET case 1 where)
    set(folder "${WORK}/engine-${case_name}")
    simulator("${folder}" NO_ENGINE)
    get_filename_component(where_folder "${folder}/Modules/${where}" DIRECTORY)
    file(MAKE_DIRECTORY "${where_folder}")
    configure_file("${ENGINE}" "${folder}/Modules/${where}" COPYONLY)
    get_filename_component(where_name "${where}" NAME)
    set(row_expect "${where_name}")
    row(engine_${case_name} "${folder}" 1 "1 problem found" "${folder}")
endforeach()
set(row_expect "")

set(folder "${WORK}/too-deep")
simulator("${folder}")
set(deep "${folder}/MyShip/Sound/_CustomVesselsSounds/MyShip")
file(MAKE_DIRECTORY "${deep}")
configure_file("${WAVE}" "${deep}/engine.wav" COPYONLY)
loads(lines engine.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
set(row_expect "MyShip")
row(addon_one_folder_too_deep "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/vessel-in-its-own")
simulator("${folder}")
set(deep "${folder}/Sound/_CustomVesselsSounds/MyShip/MyShip")
file(MAKE_DIRECTORY "${deep}")
configure_file("${WAVE}" "${deep}/engine.wav" COPYONLY)
loads(lines engine.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
set(row_expect "MyShip` up into")
row(vessel_folder_in_its_own "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

set(folder "${WORK}/vessel-in-sound")
simulator("${folder}")
file(REMOVE_RECURSE "${folder}/Sound/_CustomVesselsSounds/MyShip")
file(MAKE_DIRECTORY "${folder}/Sound/MyShip")
configure_file("${WAVE}" "${folder}/Sound/MyShip/engine.wav" COPYONLY)
loads(lines engine.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
set(row_expect "MyShip` to")
row(vessel_folder_in_sound "${folder}" 1 "1 problem found" "${folder}")
set(row_expect "")

foreach(case "extension_doubled|engine.wav.wav" "other_extension|engine.ogg"
        "name_with_a_space|engine .wav")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 case_name)
    list(GET case 1 near)
    set(folder "${WORK}/near-${case_name}")
    simulator("${folder}")
    configure_file("${WAVE}" "${folder}/Sound/_CustomVesselsSounds/MyShip/${near}" COPYONLY)
    loads(lines engine.wav)
    file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
    set(row_expect "${near}")
    row(wave_${case_name} "${folder}" 1 "1 problem found" "${folder}")
endforeach()
set(row_expect "")

set(folder "${WORK}/space-folder")
simulator("${folder}" NO_ENGINE)
configure_file("${ENGINE}" "${folder}/Modules/Kelvara.dll" COPYONLY)
file(MAKE_DIRECTORY "${folder}/Sound/_CustomVesselsSounds/MyShip ")
configure_file("${WAVE}" "${folder}/Sound/_CustomVesselsSounds/MyShip /engine.wav" COPYONLY)
file(REMOVE_RECURSE "${folder}/Sound/_CustomVesselsSounds/MyShip")
if(IS_DIRECTORY "${folder}/Sound/_CustomVesselsSounds/MyShip ")
    loads(lines engine.wav)
    file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace_head}${lines}")
    set(row_expect "space or dot at its end")
    row(folder_ending_in_a_space "${folder}" 1 "1 problem found" "${folder}")
    set(row_expect "")
endif()

set(folder "${WORK}/modules-dropped")
simulator("${folder}" NO_ENGINE)
row(modules_dropped "${folder}" 1 "1 problem found" "${folder}/Modules")
row(sound_folder_dropped "${folder}" 1 "1 problem found"
    "${folder}/Sound/_CustomVesselsSounds/MyShip")
# With the engine in Modules, where it belongs, Modules is no simulator's
# folder of its own: dropped, or the doctor double-clicked in it or in a
# vessel's sound folder, the simulator's folder around it is checked.
set(folder "${WORK}/modules-with-engine")
simulator("${folder}" WAVES engine.wav)
set(row_expect "inside the simulator's folder")
row(modules_with_engine_dropped "${folder}" 0 "nothing found" "${folder}/Modules")
row(double_click_in_modules "${folder}/Modules" 0 "nothing found")
row(double_click_in_sound_folder "${folder}/Sound/_CustomVesselsSounds/MyShip" 0 "nothing found")
# A vessel's sound folder dropped, or the doctor double-clicked in it: its
# wave files are checked, with no record of a run to name them (the folder
# check of the simulator's folder alone looks only at those a run named).
file(WRITE "${folder}/Sound/_CustomVesselsSounds/MyShip/rcs.wav" "saved as a web page\n")
set(row_expect "not a wave file")
set(ship "${folder}/Sound/_CustomVesselsSounds/MyShip")
row(sound_folder_with_a_bad_wave_dropped "${ship}" 1 "1 problem found" "${ship}")
row(double_click_in_sound_folder_with_a_bad_wave "${ship}" 1 "1 problem found")
# Sound dropped: the add-ons' sound files, not the simulator's own.
file(WRITE "${folder}/Sound/Stock/click.wav" "the simulator's own, not judged\n")
set(row_expect "2 files named, 1 of them fine")
row(sound_dropped "${ship}" 1 "1 problem found" "${folder}/Sound")
set(row_expect "not a wave file")
# A sound folder of 2,003 wave files and a folder four deep: checked within
# the limits, and the report says what they left out.
simulator("${WORK}/big-sound-folder")
set(big "${WORK}/big-sound-folder/Sound/_CustomVesselsSounds/Big")
file(MAKE_DIRECTORY "${big}/d0/d1/d2/d3")
file(WRITE "${big}/d0/d1/d2/d3/deep.wav" "not looked at\n")
foreach(i RANGE 1 2003)
    configure_file("${WAVE}" "${big}/s${i}.wav" COPYONLY)
endforeach()
set(saved_expect "${row_expect}")
set(row_expect "(2000 wave files): 3 wave files not checked")
row(big_sound_folder_dropped "${big}" 0 "nothing found" "${big}")
set(row_expect "(3 folders deep): 1 folder not looked into")
row(big_sound_folder_double_click "${big}" 0 "nothing found")
set(row_expect "${saved_expect}")
# Two folders of one simulator dropped together: checked together.
row(two_folders_of_one_simulator "${ship}" 1 "1 problem found" "${folder}/Modules" "${ship}")
# Another file of the simulator's dropped (a vessel's settings): the
# simulator it lies in is checked.
file(WRITE "${folder}/Config/Vessels/MyShip.cfg" "ClassName = MyShip\n")
set(row_expect "MyShip.cfg, inside the simulator's folder")
row(simulator_file_dropped "${ship}" 0 "nothing found" "${folder}/Config/Vessels/MyShip.cfg")
set(row_expect "")

set(folder "${WORK}/zip")
file(MAKE_DIRECTORY "${folder}/MyShip")
configure_file("${WAVE}" "${folder}/MyShip/engine.wav" COPYONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${folder}/MyShip.zip" --format=zip MyShip
    WORKING_DIRECTORY "${folder}")
set(row_expect "Unpack it first")
row(zip_dropped "${folder}" 1 "1 problem found" "${folder}/MyShip.zip")
set(row_expect "")

set(folder "${WORK}/zip-folder")
simulator("${folder}" NO_ENGINE)
set(unpacked_here "${folder}/kelvara-doctor-${PROJECT_VERSION}-win64")
file(MAKE_DIRECTORY "${unpacked_here}")
file(WRITE "${unpacked_here}/README.txt" "the players' guide\n")
set(row_expect "lies inside the simulator's folder")
row(zip_folder_double_click "${unpacked_here}" 1 "1 problem found")
set(row_expect "")
if(NOT EXISTS "${folder}/kelvara-doctor-report.txt")
    string(APPEND failures "zip_folder_double_click: no report in the simulator's folder\n")
endif()

set(folder "${WORK}/attached")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/DynamicKelvara_Trace.txt"
    "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
    "[1] ConnectToKelvaraDLL(vessel) -> -1 refused: Kelvara.dll is not loaded\n")
set(row_expect "This report is also in")
row(trace_dropped_report_saved "${WORK}" 1 "1 problem found" "${folder}/DynamicKelvara_Trace.txt")
set(row_expect "")
if(NOT EXISTS "${folder}/kelvara-doctor-report.txt")
    string(APPEND failures "trace_dropped_report_saved: no report beside the trace\n")
endif()

set(folder "${WORK}/typed-names")
simulator("${folder}" WAVES engine.wav)
file(MAKE_DIRECTORY "${folder}/Sound/_CustomVesselsSounds/MyShip/Töne")
configure_file("${WAVE}" "${folder}/Sound/_CustomVesselsSounds/MyShip/Töne/engine.wav" COPYONLY)
row(typed_name_outside_ansi "${folder}" 0 "nothing found" -s "${folder}"
    -d "Sound\\_CustomVesselsSounds\\MyShip" -w "Töne\\engine.wav")

set(folder "${WORK}/code-page-99999")
simulator("${folder}" WAVES engine.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt"
    "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
    "[1] DynamicKelvara process: codepage=99999 bits=? pid=42 started=2026-01-01T00:00:00.000Z program=\"C:\\Sim\\sim.exe\" folder=\"\" library=\"C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll\"\n"
    "[1] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n"
    "[1] LoadVesselWave(4, 1, \"engine.wav\", 1) -> 70001 path \"Sound\\_CustomVesselsSounds\\MyShip\\engine.wav\"\n")
set(row_expect "code page")
row(unknown_code_page "${folder}" 0 "nothing found" "${folder}")
set(row_expect "")

# A simulator deep in folders: the engine's path is past 259 characters, and
# it is read (not skipped as a folder the doctor cannot look into).
string(REPEAT "x" 120 long_part)
set(folder "${WORK}/long-${long_part}/${long_part}")
simulator("${folder}")
row(long_path "${WORK}" 0 "nothing found" "${folder}")

# Around the simulator on players' machines: shortcuts, batch files,
# launchers, links, the VirtualStore, code pages (PlayerSituations.cmake).
if(PLAYER_TOOLS)
    include("${CMAKE_CURRENT_LIST_DIR}/PlayerSituations.cmake")
endif()

if(NOT SITUATIONS_INCLUDED)
    message("${results}")
    if(failures)
        message(FATAL_ERROR "${failures}")
    endif()
endif()

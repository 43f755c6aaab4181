# The doctor's window as a player uses it, one case per run, each driven by
# the window probe (WindowProbe.cpp) under Wine on the virtual display:
#
#   cmake -DPROBE=<emulator;probe> -DDOCTOR=<kelvara-doctor.exe> -DWINE=<emulator>
#         -DENGINE=<complete stand-in engine> -DWAVE=<a good wave file>
#         -DPLAYER_TOOLS=<PlayerTools.cpp built> -DWORK=<folder> -DCASE=<case>
#         [-DPICTURES=<folder> -DPREFIX=<the Wine prefix>] -P WindowActions.cmake
#
#   copy_report        Copy report puts the report file's text on the clipboard,
#                      with Windows line ends
#   save_report        Save report... saves, in the file chosen in its dialog,
#                      the report file's bytes; Open folder opens a window of
#                      the checked folder
#   report_now         launch mode waits for the simulator, says so and offers
#                      Report now, which gives the report while it still runs
#   check_again        Check again gives the same findings
#   close_during_walk  Close, while a folder of 40,000 files is walked, ends the
#                      doctor within a second
#   automatic_choice   a doctor that Explorer starts with a console of its own
#                      and no options opens the window; one whose output is
#                      redirected prints its report
#   dpi                at 96 and 192 DPI (Wine's LogPixels) every control lies
#                      inside the window's client area
#   pictures           the window (nothing found; problems found, one finding's
#                      evidence open; launch mode waiting) at 96 and 192 DPI,
#                      as PNG files in PICTURES

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

# A simulator folder: the complete engine in Modules, the sound files
# `waves` of MyShip, and a trace in which MyShip loads `loads`.
function(simulator folder)
    cmake_parse_arguments(PARSE_ARGV 1 SIM "" "" "WAVES;LOADS")
    set(ship "${folder}/Sound/_CustomVesselsSounds/MyShip")
    file(MAKE_DIRECTORY "${folder}/Modules" "${ship}")
    configure_file("${ENGINE}" "${folder}/Modules/Kelvara.dll" COPYONLY)
    foreach(wave IN LISTS SIM_WAVES)
        configure_file("${WAVE}" "${ship}/${wave}" COPYONLY)
    endforeach()
    set(trace "[1] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
        "[1] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n")
    set(number 0)
    foreach(wave IN LISTS SIM_LOADS)
        math(EXPR number "${number} + 1")
        string(APPEND trace "[1] LoadVesselWave(4, ${number}, \"${wave}\", 1) -> 70001 path "
            "\"Sound\\_CustomVesselsSounds\\MyShip\\${wave}\"\n")
    endforeach()
    string(REPLACE ";" "" trace "${trace}")
    file(WRITE "${folder}/DynamicKelvara_Trace.txt" "${trace}")
endfunction()

# Runs the probe: `drive` ARGN (its actions, "--", the program and its
# arguments) in WORK; the probe's output in `out`. A failure of the probe
# is the case's.
function(drive out)
    execute_process(COMMAND ${PROBE} drive ${ARGN}
        WORKING_DIRECTORY "${WORK}"
        INPUT_FILE /dev/null
        RESULT_VARIABLE status
        # Into files: a simulator left running must not hold a pipe open.
        OUTPUT_FILE "${WORK}/probe.out"
        ERROR_FILE "${WORK}/probe.err"
        TIMEOUT 400)
    file(READ "${WORK}/probe.out" output)
    file(READ "${WORK}/probe.err" errors)
    string(REPLACE "\r\n" "\n" output "${output}")
    message("-- window-probe drive ${ARGN}\n${output}${errors}")
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "the probe failed (${status}):\n${output}${errors}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(expect output text what)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        string(APPEND failures "${what}: the probe did not print '${text}'\n")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
endfunction()

# Wine's DPI for the programs started after it: the prefix's LogPixels.
function(set_dpi dpi)
    execute_process(COMMAND ${WINE} reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD
            /d ${dpi} /f
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
        message(FATAL_ERROR "could not set LogPixels to ${dpi}")
    endif()
endfunction()

# Bytes as hexadecimal pairs, each followed by a space.
function(hex_of out file)
    file(READ "${file}" bytes HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

set(problems "${WORK}/problems")
set(launch "${WORK}/launch")
set(report kelvara-doctor-report.txt)

if(CASE STREQUAL "copy_report")
    simulator("${problems}" WAVES engine.wav LOADS engine.wav rcs.wav)
    drive(output wait=done click=120 "clipboard=${WORK}/clipboard.txt" close
        -- "${DOCTOR}" --window "${problems}")
    if(NOT EXISTS "${problems}/${report}")
        message(FATAL_ERROR "the window wrote no report into ${problems}")
    endif()
    # The report file's text (its UTF-8 mark is no text) with each line
    # end "\r\n".
    hex_of(expected "${problems}/${report}")
    string(REGEX REPLACE "^ef bb bf " "" expected "${expected}")
    string(REPLACE "0d 0a " "0a " expected "${expected}")
    string(REPLACE "0a " "0d 0a " expected "${expected}")
    hex_of(copied "${WORK}/clipboard.txt")
    if(NOT copied STREQUAL expected)
        file(READ "${WORK}/clipboard.txt" text)
        string(APPEND failures "the clipboard does not hold the report file with Windows line ends; it holds:\n${text}\n")
    endif()
    string(FIND "${copied}" "0d 0a " crlf)
    if(crlf EQUAL -1)
        string(APPEND failures "the clipboard's text has no Windows line ends\n")
    endif()

elseif(CASE STREQUAL "save_report")
    simulator("${problems}" WAVES engine.wav LOADS engine.wav rcs.wav)
    drive(output wait=done "save=${WORK}/saved report.txt" click=122 shown=problems close
        -- "${DOCTOR}" --window "${problems}")
    if(NOT EXISTS "${WORK}/saved report.txt")
        string(APPEND failures "Save report... wrote nothing\n")
    else()
        hex_of(expected "${problems}/${report}")
        hex_of(saved "${WORK}/saved report.txt")
        if(NOT saved STREQUAL expected)
            file(READ "${WORK}/saved report.txt" text)
            string(APPEND failures "the saved file is not the report file; it holds:\n${text}\n")
        endif()
    endif()

elseif(CASE STREQUAL "report_now")
    # The simulator: a program that runs for a minute and writes no trace.
    simulator("${launch}" WAVES engine.wav)
    file(REMOVE "${launch}/DynamicKelvara_Trace.txt")
    configure_file("${PLAYER_TOOLS}" "${launch}/Simulator.exe" COPYONLY)
    drive(output wait=waiting print click=125 wait=done running=Simulator.exe print close
        -- "${DOCTOR}" --window "${launch}/Simulator.exe" sleep 60)
    string(FIND "${output}" "title:" second REVERSE)
    string(SUBSTRING "${output}" 0 ${second} waiting)
    string(SUBSTRING "${output}" ${second} -1 reported)
    if(NOT waiting MATCHES "\nstatus: Waiting for [^\n]*Simulator\\.exe to end")
        string(APPEND failures "launch mode: the status does not say what it waits for\n")
    endif()
    expect("${waiting}" "&Report now" "launch mode")
    # The report came while the simulator still ran.
    expect("${output}" "Simulator.exe runs" "Report now")
    if(NOT reported MATCHES "\nsummary: [^\n]+ found[^\n]*\\.\n")
        string(APPEND failures "Report now gave no verdict\n")
    endif()
    if(NOT EXISTS "${launch}/${report}")
        string(APPEND failures "Report now wrote no report\n")
    endif()

elseif(CASE STREQUAL "check_again")
    simulator("${problems}" WAVES engine.wav LOADS engine.wav rcs.wav)
    drive(output wait=done print again print close -- "${DOCTOR}" --window "${problems}")
    string(FIND "${output}" "checked again\n" split)
    string(SUBSTRING "${output}" 0 ${split} first)
    math(EXPR split "${split} + 14")
    string(SUBSTRING "${output}" ${split} -1 second)
    string(FIND "${second}" "ended " end)
    string(SUBSTRING "${second}" 0 ${end} second)
    if(NOT first STREQUAL second)
        string(APPEND failures "Check again shows otherwise:\n--- first:\n${first}--- again:\n${second}")
    endif()
    expect("${first}" "summary: 1 problem found." "the first check")

elseif(CASE STREQUAL "close_during_walk")
    # 40,000 files in 40 folders, kept between runs (made once, by Python:
    # CMake takes minutes for as many).
    get_filename_component(big "${WORK}/../window-big-folder" ABSOLUTE)
    if(NOT EXISTS "${big}/made")
        file(REMOVE_RECURSE "${big}")
        simulator("${big}" WAVES engine.wav LOADS engine.wav)
        execute_process(COMMAND python3 -c "
import os, sys
for folder in range(40):
    path = os.path.join(sys.argv[1], 'Addons', 'Pack%02d' % folder)
    os.makedirs(path)
    for n in range(1000):
        open(os.path.join(path, 'part%04d.cfg' % n), 'w').close()
open(os.path.join(sys.argv[1], 'made'), 'w').close()
" "${big}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "could not make ${big}")
        endif()
    endif()
    drive(output wait=working close -- "${DOCTOR}" --window "${big}")
    string(REGEX MATCH "ended ([0-9]+) ms after Close" ended "${output}")
    if(NOT ended OR CMAKE_MATCH_1 GREATER 1000)
        string(APPEND failures "Close during the walk did not end the doctor within a second\n")
    endif()

elseif(CASE STREQUAL "automatic_choice")
    simulator("${problems}" WAVES engine.wav LOADS engine.wav rcs.wav)
    # Dropped on it: Explorer starts it with a console of its own and the
    # folder alone.
    drive(output --by-explorer wait=done print close -- "${DOCTOR}" "${problems}")
    expect("${output}" "summary: 1 problem found." "started as by a drop")
    # Started by Explorer, but its output redirected, as a script runs it:
    # the console's report.
    drive(output --by-explorer --redirected windowless -- "${DOCTOR}" "${problems}")
    expect("${output}" "no window; exit status 1" "redirected")
    expect("${output}" "Verdict: 1 problem found." "redirected")

elseif(CASE STREQUAL "dpi")
    simulator("${problems}" WAVES engine.wav LOADS engine.wav rcs.wav)
    foreach(dpi 96 192)
        set_dpi(${dpi})
        drive(output wait=done layout close -- "${DOCTOR}" --window "${problems}")
        expect("${output}" "dpi: ${dpi} " "at ${dpi} DPI")
    endforeach()
    set_dpi(96)
elseif(CASE STREQUAL "pictures")
    # In the prefix's drive C:, as a player's folders are named.
    set(games "${PREFIX}/drive_c/Games")
    file(MAKE_DIRECTORY "${PICTURES}")
    # Wine draws the windows' frames itself, as Windows does (no window
    # manager runs on the virtual display).
    execute_process(COMMAND ${WINE} reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f
        OUTPUT_QUIET ERROR_QUIET)
    foreach(dpi 96 192)
        file(REMOVE_RECURSE "${games}")
        simulator("${games}/Simulator" WAVES engine.wav rcs.wav LOADS engine.wav rcs.wav)
        simulator("${games}/Other Simulator" WAVES engine.wav LOADS engine.wav rcs.wav)
        configure_file("${PLAYER_TOOLS}" "${games}/Other Simulator/Simulator.exe" COPYONLY)
        set_dpi(${dpi})
        drive(output wait=done "picture=${WORK}/nothing-found.bmp" print close
            -- "${DOCTOR}" --window "C:\\Games\\Simulator")
        expect("${output}" "summary: Nothing found" "nothing found")
        drive(output wait=done open=1 "picture=${WORK}/problems-found.bmp" print close
            -- "${DOCTOR}" --window "C:\\Games\\Other Simulator")
        expect("${output}" "summary: 1 problem found." "problems found")
        # The simulator: a program that runs for a while and writes no trace.
        drive(output wait=waiting "picture=${WORK}/launch-waiting.bmp" close
            -- "${DOCTOR}" --window "C:\\Games\\Other Simulator\\Simulator.exe" sleep 30)
        foreach(shown nothing-found problems-found launch-waiting)
            set(png "${PICTURES}/doctor-window-${shown}-${dpi}dpi.png")
            execute_process(COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/bmp_to_png.py" "${WORK}/${shown}.bmp" "${png}"
                RESULT_VARIABLE failed ERROR_VARIABLE why)
            if(failed)
                string(APPEND failures "${png}: ${why}\n")
            endif()
        endforeach()
    endforeach()
    set_dpi(96)
    file(REMOVE_RECURSE "${games}")
    file(GLOB taken "${PICTURES}/*.png")
    message("pictures: ${taken}")

else()
    message(FATAL_ERROR "no case '${CASE}'")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()

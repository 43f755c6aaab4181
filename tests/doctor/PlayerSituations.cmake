# The situations of players' machines around the simulator, included by
# Situations.cmake in a Windows build (with -DPLAYER_TOOLS=<PlayerTools.cpp
# built> and -DWINEPREFIX=<the build's Wine prefix>). Each row runs the
# players' doctor as Situations.cmake's rows do, and may also name a text
# the report must hold.
#
#   shortcut_to_the_folder  a desktop shortcut to the simulator's folder
#   shortcut              a desktop shortcut (.lnk) to the simulator, with its
#                         arguments, dropped on the doctor
#   batch_file            a .bat in a folder with a space, started from elsewhere:
#                         it runs from its own folder
#   launcher_in_subfolder Launcher\start.exe starts the simulator one folder up
#                         and quits: the simulator's folder is checked
#   helper_left_running   a launcher that leaves a helper running for 90 s: the
#                         report comes when the simulator ends
#   hand_off              a launcher that hands off to a copy already running:
#                         no simulator started by this launch
#   linked_addon_folder   an add-on folder linked in by a mod manager, holding a
#                         copy of the other bitness, and a link back up (a loop)
#   virtual_store         a simulator under Program Files whose log Windows put in
#                         the player's VirtualStore
#   read_only_folder      a simulator folder no file can be made in: could not be
#                         checked, and no advice that writes there
#   read_only_launch      launch mode in that folder: the run is still recorded
#   names_in_code_page_N  a trace whose names are in code page N (1252, 1251, 932,
#                         with a Shift-JIS trail byte 0x5C), read with Wine's
#                         ANSI code page set to N by the locale
#   locked_log_dropped    a log another program holds open, dropped: the same
#                         "could not be checked" as the folder check
#   locked_old_trace      launch mode while another program holds the earlier
#                         trace open: the run's trace gets a free name
#   batch_argument_with_ampersand  a .bat handed "Tom&Jerry": it gets it whole
#   addon_needs_debug_runtime, addon_needs_mingw_runtime, addon_needs_own_library
#                         an add-on in Modules that Windows cannot start
#   addon_needs_dynamickelvara  a classic add-on, and no DynamicKelvara.dll in
#                         the simulator's folder: it cannot start either
#   addon_library_in_modules  the same, with DynamicKelvara.dll unpacked into
#                         Modules: the one copy that mends it
#   loader_addon_without_its_copy, loader_addon_with_its_copy  an add-on that
#                         carries the loader, without its copy, then with it
#   addon_of_other_bitness  an add-on of the other bitness in Modules
#   addon_dropped         the add-on that needs the debug run-time, dropped
#   virtual_store_newer   a log in the program folder and a newer one in the
#                         VirtualStore: the newer is read

list(LENGTH DOCTOR doctor_words)
math(EXPR emulator_words "${doctor_words} - 1")
set(emulator "")
if(emulator_words GREATER 0)
    list(SUBLIST DOCTOR 0 ${emulator_words} emulator)
endif()

# Runs a player's tool under the emulator.
function(player_tool)
    execute_process(COMMAND ${emulator} "${PLAYER_TOOLS}" ${ARGN} RESULT_VARIABLE failed
        OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
    if(failed)
        message(FATAL_ERROR "player-tools ${ARGN}: ${failed}")
    endif()
endfunction()

# row() with an environment (ENV name=value...), a text the output must hold
# (TEXT) and one it must not (REJECT), and its time kept in `row_seconds`.
function(player_row name folder status verdict)
    cmake_parse_arguments(PARSE_ARGV 4 ROW "NO_ROUTES" "TEXT;REJECT" "ENV;ARGS")
    # doctor.routes_agree asserts agreement only; the verdicts are doctor.situations'.
    set(failures_before "${failures}")
    string(TIMESTAMP before "%s")
    # Into files, not pipes: a helper the launch leaves running holds the
    # doctor's output open, and a pipe would be waited on until it ends.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ROW_ENV} ${DOCTOR} ${ROW_ARGS}
        WORKING_DIRECTORY "${folder}"
        INPUT_FILE /dev/null
        RESULT_VARIABLE got
        OUTPUT_FILE "${WORK}/${name}.stdout"
        ERROR_FILE "${WORK}/${name}.stderr"
        TIMEOUT 300)
    string(TIMESTAMP after "%s")
    file(READ "${WORK}/${name}.stdout" output)
    file(READ "${WORK}/${name}.stderr" errors)
    math(EXPR seconds "${after} - ${before}")
    set(row_seconds ${seconds} PARENT_SCOPE)
    string(REPLACE "\r\n" "\n" output "${output}")
    string(REGEX MATCH "\nVerdict: [^\n]*" line "${output}")
    string(STRIP "${line}" line)
    string(FIND "${line}" "Verdict: ${verdict}" at)
    set(text_found TRUE)
    if(ROW_TEXT)
        string(FIND "${output}" "${ROW_TEXT}" text_at)
        if(text_at LESS 0)
            set(text_found FALSE)
        endif()
    endif()
    if(ROW_REJECT)
        string(FIND "${output}" "${ROW_REJECT}" reject_at)
        if(reject_at GREATER_EQUAL 0)
            set(text_found FALSE)
        endif()
    endif()
    if(NOT got STREQUAL "${status}" OR NOT at EQUAL 0 OR NOT text_found)
        string(APPEND failures "${name}: exit ${got} and '${line}', expected ${status} and "
            "'Verdict: ${verdict}...', the text '${ROW_TEXT}' and not '${ROW_REJECT}'\n"
            "--- stdout:\n${output}"
            "--- stderr:\n${errors}\n")
        set(failures "${failures}" PARENT_SCOPE)
    endif()
    string(APPEND results "  ${name}: exit ${got}, ${line} (${seconds} s)\n")
    if(ROUTES)
        set(failures "${failures_before}")
    endif()
    if(ROUTES AND NOT ROW_NO_ROUTES)
        other_routes("${name}" "${folder}" "${got}" "${output}" "${ROW_ENV}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
    set(results "${results}" PARENT_SCOPE)
endfunction()

# The simulator as the launch rows run it: it connects, loads engine.wav
# (there) and rcs.wav (missing): one problem.
set(host_arguments Modules/Kelvara.dll)

set(folder "${WORK}/shortcut-sim")
simulator("${folder}" HOST WAVES engine.wav)
set(desktop "${WORK}/desktop")
file(MAKE_DIRECTORY "${desktop}")
player_tool(shortcut "${desktop}/Simulator.lnk" "${folder}/${host}" ${host_arguments})
player_row(shortcut "${desktop}" 1 "1 problem found" ARGS "${desktop}/Simulator.lnk")
# A shortcut to the simulator's folder stands for the folder.
set(folder "${WORK}/shortcut-folder")
simulator("${folder}" WAVES engine.wav)
player_tool(shortcut "${desktop}/Sim.lnk" "${folder}")
player_row(shortcut_to_the_folder "${desktop}" 0 "nothing found" TEXT "shortcut-folder"
    ARGS "${desktop}/Sim.lnk")

set(folder "${WORK}/batch sim")
simulator("${folder}" HOST WAVES engine.wav)
file(WRITE "${folder}/start game.bat" "@echo off\r\n\"${host}\" ${host_arguments}\r\n")
player_row(batch_file "${WORK}" 1 "1 problem found" ARGS "${folder}/start game.bat")

set(folder "${WORK}/subfolder-launcher")
simulator("${folder}" HOST WAVES engine.wav)
file(MAKE_DIRECTORY "${folder}/Launcher")
configure_file("${PLAYER_TOOLS}" "${folder}/Launcher/start.exe" COPYONLY)
player_row(launcher_in_subfolder "${folder}/Launcher" 1 "1 problem found"
    TEXT "subfolder-launcher"
    ARGS "${folder}/Launcher/start.exe" start-in "${folder}" "${folder}/${host}" ${host_arguments})

set(folder "${WORK}/helper")
simulator("${folder}" HOST WAVES engine.wav)
configure_file("${PLAYER_TOOLS}" "${folder}/launcher.exe" COPYONLY)
player_row(helper_left_running "${folder}" 1 "1 problem found"
    ARGS "${folder}/launcher.exe" leave-helper "${folder}/${host}" ${host_arguments})
if(row_seconds GREATER 80)
    string(APPEND failures "helper_left_running: the report came after ${row_seconds} s, "
        "when the helper ended, not when the simulator did\n")
endif()

# A launcher that hands the start to a copy already running (here: one that
# only waits a second): no header appears, and that is said.
set(folder "${WORK}/hand-off")
simulator("${folder}" HOST WAVES engine.wav)
configure_file("${PLAYER_TOOLS}" "${folder}/launcher.exe" COPYONLY)
# (Its other routes cannot agree: that nothing started is launch mode's own fact.)
player_row(hand_off "${folder}" 1 "1 problem found" NO_ROUTES TEXT "launcher.exe"
    ARGS "${folder}/launcher.exe" sleep 1)

if(OTHER_ENGINE)
    set(folder "${WORK}/linked")
    simulator("${folder}" WAVES engine.wav)
    set(mods "${WORK}/mod-manager/Корабль")
    file(MAKE_DIRECTORY "${mods}")
    configure_file("${OTHER_ENGINE}" "${mods}/DynamicKelvara.dll" COPYONLY)
    file(CREATE_LINK "${mods}" "${folder}/Modules/Корабль" SYMBOLIC)
    file(CREATE_LINK "${folder}" "${folder}/Modules/loop" SYMBOLIC)
    player_row(linked_addon_folder "${folder}" 1 "1 problem found" TEXT "Корабль"
        ARGS "${folder}")
endif()


# A log another program holds open (an editor, the simulator still running)
# dropped on the doctor: the same finding as the folder check gives it.
set(folder "${WORK}/locked-log")
simulator("${folder}")
file(WRITE "${folder}/Kelvara_Log.txt" "Kelvara Log Started\n\n")
list(GET DOCTOR -1 doctor_program)
file(TO_NATIVE_PATH "${folder}/Kelvara_Log.txt" held)
string(REPLACE "/" "\\" held "Z:${held}")
execute_process(COMMAND ${emulator} "${PLAYER_TOOLS}" hold "${held}" "${doctor_program}"
    "${folder}/Kelvara_Log.txt"
    WORKING_DIRECTORY "${folder}" INPUT_FILE /dev/null RESULT_VARIABLE dropped_status
    OUTPUT_VARIABLE dropped_output ERROR_VARIABLE dropped_errors TIMEOUT 300)
execute_process(COMMAND ${emulator} "${PLAYER_TOOLS}" hold "${held}" "${doctor_program}"
    WORKING_DIRECTORY "${folder}" INPUT_FILE /dev/null RESULT_VARIABLE folder_status
    OUTPUT_VARIABLE folder_output ERROR_VARIABLE folder_errors TIMEOUT 300)
causes_of(dropped_causes "${dropped_output}")
causes_of(folder_causes "${folder_output}")
string(REGEX MATCH "Verdict: [^\r\n]*" dropped_verdict "${dropped_output}")
if(NOT dropped_status EQUAL 1 OR NOT "${dropped_status}|${dropped_causes}" STREQUAL "${folder_status}|${folder_causes}")
    string(APPEND failures "locked_log_dropped: held open and dropped, exit ${dropped_status} and\n"
        "  ${dropped_causes}\nthe folder check, exit ${folder_status} and\n  ${folder_causes}\n"
        "--- dropped:\n${dropped_output}${dropped_errors}\n")
endif()
string(APPEND results "  locked_log_dropped (held open): exit ${dropped_status}, ${dropped_verdict}\n")

# Launch mode while another program holds the earlier trace open: the run
# writes a trace of another name, and the report says which.
set(folder "${WORK}/locked-trace")
simulator("${folder}" HOST WAVES engine.wav)
file(WRITE "${folder}/DynamicKelvara_Trace.txt" "[1] DynamicKelvara trace: C:\\Old\\DynamicKelvara.dll (release)\n")
file(TO_NATIVE_PATH "${folder}/DynamicKelvara_Trace.txt" held)
string(REPLACE "/" "\\" held "Z:${held}")
execute_process(COMMAND ${emulator} "${PLAYER_TOOLS}" hold "${held}" "${doctor_program}"
    "${folder}/${host}" ${host_arguments}
    WORKING_DIRECTORY "${folder}" INPUT_FILE /dev/null RESULT_VARIABLE got
    OUTPUT_FILE "${WORK}/locked_old_trace.stdout" ERROR_FILE "${WORK}/locked_old_trace.stderr"
    TIMEOUT 300)
file(READ "${WORK}/locked_old_trace.stdout" output)
string(REGEX MATCH "Verdict: [^\r\n]*" verdict "${output}")
if(NOT got EQUAL 1 OR NOT verdict MATCHES "^Verdict: 1 problem found" OR
   NOT output MATCHES "DynamicKelvara_Trace\\.2\\.txt")
    file(READ "${WORK}/locked_old_trace.stderr" errors)
    string(APPEND failures "locked_old_trace: exit ${got} and '${verdict}', expected 1, "
        "'1 problem found' and the trace DynamicKelvara_Trace.2.txt named\n"
        "--- stdout:\n${output}--- stderr:\n${errors}\n")
endif()
string(APPEND results "  locked_old_trace: exit ${got}, ${verdict}\n")

# A batch file handed an argument with &: it gets it whole. (It starts no
# simulator, which the report says.)
set(folder "${WORK}/batch-ampersand")
simulator("${folder}" HOST WAVES engine.wav)
file(WRITE "${folder}/start.bat" "@echo off\r\necho %1> \"%~dp0argument.txt\"\r\n")
player_row(batch_argument_with_ampersand "${folder}" 1 "1 problem found" NO_ROUTES
    ARGS "${folder}/start.bat" "Tom&Jerry")
file(READ "${folder}/argument.txt" handed)
string(STRIP "${handed}" handed)
if(NOT handed STREQUAL "\"Tom&Jerry\"")
    string(APPEND failures "batch_argument_with_ampersand: the batch file got '${handed}'\n")
endif()

# Add-ons that Windows cannot start, each in Modules of a simulator of the
# doctor's bitness, the rest of it sound.
if(ADDONS)
    foreach(case "debug_runtime|DebugShip.dll|debug" "mingw_runtime|MingwShip.dll|libstdc++-6.dll"
            "own_library|OwnShip.dll|ShipCore.dll"
            "dynamickelvara|ClassicShip.dll|ClassicShip.dll needs DynamicKelvara.dll")
        string(REPLACE "|" ";" case "${case}")
        list(GET case 0 case_name)
        list(GET case 1 addon)
        list(GET case 2 words)
        set(folder "${WORK}/addon-${case_name}")
        simulator("${folder}" WAVES engine.wav)
        file(MAKE_DIRECTORY "${folder}/Modules/Ship")
        configure_file("${ADDONS}/${addon}" "${folder}/Modules/Ship/${addon}" COPYONLY)
        player_row(addon_needs_${case_name} "${folder}" 1 "1 problem found" TEXT "${words}"
            ARGS "${folder}")
    endforeach()
    set(folder "${WORK}/addon-dynamickelvara")
    configure_file("${LIBRARY}" "${folder}/Modules/DynamicKelvara.dll" COPYONLY)
    player_row(addon_library_in_modules "${folder}" 1 "1 problem found"
        TEXT "Do the copy shown above" ARGS "${folder}")
    # An add-on that carries the loader, which loads its own copy while it
    # runs: silent without one, fine with it beside it.
    set(folder "${WORK}/loader-addon")
    simulator("${folder}" WAVES engine.wav)
    configure_file("${LOADER_ADDON}" "${folder}/Modules/LoaderShip/LoaderShip.dll" COPYONLY)
    player_row(loader_addon_without_its_copy "${folder}" 1 "1 problem found"
        TEXT "LoaderShip.dll finds no copy" ARGS "${folder}")
    configure_file("${LIBRARY}" "${folder}/Modules/LoaderShip/DynamicKelvara_LoaderShip.dll"
        COPYONLY)
    player_row(loader_addon_with_its_copy "${folder}" 0 "nothing found" ARGS "${folder}")
    set(folder "${WORK}/addon-debug_runtime")
    player_row(addon_dropped "${folder}" 1 "1 problem found" NO_ROUTES TEXT "debug"
        ARGS "${folder}/Modules/Ship/DebugShip.dll")
endif()
if(OTHER_ENGINE)
    set(folder "${WORK}/addon-other-bitness")
    simulator("${folder}" HOST WAVES engine.wav)
    file(MAKE_DIRECTORY "${folder}/Modules/Other")
    configure_file("${OTHER_ENGINE}" "${folder}/Modules/Other/OtherShip.dll" COPYONLY)
    player_row(addon_of_other_bitness "${folder}" 1 "1 problem found" TEXT "OtherShip"
        ARGS "${folder}")
endif()

if(WINEPREFIX)
    # Under Program Files of the build's own Wine prefix, the log only in
    # the VirtualStore of the prefix's user, saying the engine did not load.
    set(program_files "${WINEPREFIX}/drive_c/Program Files")
    file(GLOB local_folders "${WINEPREFIX}/drive_c/users/*/AppData/Local")
    list(FILTER local_folders EXCLUDE REGEX "/Public/")
    if(local_folders AND IS_DIRECTORY "${program_files}")
        list(GET local_folders 0 local)
        set(folder "${program_files}/Kelvara Situation")
        set(twin "${local}/VirtualStore/Program Files/Kelvara Situation")
        file(REMOVE_RECURSE "${folder}" "${twin}")
        simulator("${folder}" NO_ENGINE)
        file(MAKE_DIRECTORY "${twin}")
        file(WRITE "${twin}/Kelvara_Log.txt" "Kelvara Log Started\n\n${entry}${ERR01}\n\n")
        player_row(virtual_store "${WORK}" 1 "1 problem found" TEXT "VirtualStore"
            ARGS "C:\\Program Files\\Kelvara Situation")
        # Both: an old clean log in the program folder, the newer in the
        # VirtualStore with the engine not loaded. The newer is read.
        file(WRITE "${folder}/Kelvara_Log.txt" "Kelvara Log Started\n\n")
        execute_process(COMMAND touch -d "2020-01-01 00:00" "${folder}/Kelvara_Log.txt")
        player_row(virtual_store_newer "${WORK}" 1 "1 problem found" TEXT "VirtualStore"
            ARGS "C:\\Program Files\\Kelvara Situation")
        file(REMOVE_RECURSE "${folder}" "${twin}")
    endif()
endif()

# A folder no file can be made in: without write permission, or, for root
# (whom permissions do not bind), marked immutable. The folder check says
# it could not check what such a folder hides, and gives no advice that
# would write there; launch mode still gets its record (the run's missing
# rcs.wav is found).
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
set(folder "${WORK}/read-only")
simulator("${folder}" HOST WAVES engine.wav)
set(locked FALSE)
if(NOT user STREQUAL "0")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE)
    set(locked TRUE)
else()
    execute_process(COMMAND chattr +i "${folder}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
        set(locked TRUE)
    endif()
endif()
if(locked)
    player_row(read_only_folder "${folder}" 1 "1 problem found"
        REJECT "DYNAMICKELVARA_TRACE=DynamicKelvara_Trace.txt" ARGS "${folder}")
    # (Its trace is in the temporary folder: the folder's routes cannot see it.)
    player_row(read_only_launch "${folder}" 1 "1 problem found" NO_ROUTES TEXT "MyShip\\rcs.wav"
        ARGS "${folder}/${host}" ${host_arguments})
    if(user STREQUAL "0")
        execute_process(COMMAND chattr -i "${folder}")
    else()
        file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
else()
    string(APPEND results "  read_only_folder, read_only_launch: SKIPPED (no way to lock a folder here)\n")
endif()

# Names in the simulator's code page: a trace of the new header, its names
# as the add-on passed them (bytes of code page N), and the files there
# under their true names. Every file is found, by every code page.
# The simulator is of the doctor's bitness, as its engine is.
set(own_bits 64)
if(OTHER_ENGINE MATCHES "windows64")
    set(own_bits 32)
endif()
foreach(page 1252 1251 932)
    if(page EQUAL 1252)
        set(name "Tést")          # e acute: 0xE9
        set(locale en_US.UTF-8)
    elseif(page EQUAL 1251)
        set(name "Корабль")
        set(locale ru_RU.UTF-8)
    else()
        set(name "表示")          # 0x95 0x5C 0x8E 0xA6: a trail byte that is '\'
        set(locale ja_JP.UTF-8)
    endif()
    set(folder "${WORK}/names-${page}")
    set(ship "${folder}/Sound/_CustomVesselsSounds/${name}")
    simulator("${folder}")
    file(MAKE_DIRECTORY "${ship}")
    configure_file("${WAVE}" "${ship}/engine.wav" COPYONLY)
    # The add-on's bytes in code page N: CMake writes only text, so Python
    # encodes them.
    execute_process(COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/situations/write_trace.py"
        "${folder}/DynamicKelvara_Trace.txt" ${page} ${own_bits} "${folder}" "${name}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot write the trace of code page ${page}")
    endif()
    player_row(names_in_code_page_${page} "${folder}" 0 "nothing found"
        # LANG sets Wine's ANSI code page; LC_CTYPE=C.UTF-8 makes it read the
        # names on disk as the UTF-8 they are (the machine has no xx_XX.UTF-8
        # locales, without which Wine takes them for Latin-1).
        ENV --unset=LC_ALL LC_CTYPE=C.UTF-8 LANG=${locale} ARGS "${folder}/DynamicKelvara_Trace.txt")
endforeach()

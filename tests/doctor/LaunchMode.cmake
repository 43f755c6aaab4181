# Launch mode as a player uses it: the doctor is given the simulator's
# program (here the sample host) and its arguments, starts it in its own
# folder with the trace on, and reports on that folder once it ends.
#
#   cmake -DDOCTOR=<emulator;doctor> -DHOST=<program> -DLIBRARY=<DynamicKelvara>
#         -DENGINE=<stand-in engine> -DWAVE=<a good wave file> -DWORK=<folder>
#         [-DZIP=<players' ZIP> -DOBJDUMP=<objdump>] -P LaunchMode.cmake
#
# With ZIP, the doctor is the one a player unpacks from it, and the ZIP must
# hold exactly that doctor (stripped), README.txt (plain text with Windows
# line ends) and LICENSE.

file(REMOVE_RECURSE "${WORK}")
set(failures "")
if(ZIP)
    set(unpacked "${WORK}/../players-zip")
    file(REMOVE_RECURSE "${unpacked}")
    file(MAKE_DIRECTORY "${unpacked}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${unpacked}"
        RESULT_VARIABLE failed)
    # One folder, named as the ZIP is, holds everything.
    get_filename_component(top "${ZIP}" NAME)
    string(REGEX REPLACE "\\.zip$" "" top "${top}")
    file(GLOB_RECURSE held RELATIVE "${unpacked}" "${unpacked}/*")
    list(SORT held)
    if(failed OR NOT held STREQUAL "${top}/LICENSE;${top}/README.txt;${top}/kelvara-doctor.exe")
        string(APPEND failures "the players' ZIP holds '${held}', not ${top}/ with LICENSE, README.txt and kelvara-doctor.exe\n")
    endif()
    set(unpacked "${unpacked}/${top}")
    # file(READ) drops carriage returns: the line ends are checked byte by byte.
    file(READ "${unpacked}/README.txt" readme)
    file(READ "${unpacked}/README.txt" bytes HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
    string(REPLACE "0d 0a " "" bytes "${bytes}")
    string(FIND "${bytes}" "0a " bare_line_end)
    string(REGEX MATCH "\n#|`|\\*\\*" markup "${readme}")
    if(NOT bare_line_end EQUAL -1 OR markup OR NOT readme MATCHES "^kelvara-doctor")
        string(APPEND failures "README.txt is not plain text with Windows line ends\n")
    endif()
    execute_process(COMMAND ${OBJDUMP} -t "${unpacked}/kelvara-doctor.exe" OUTPUT_VARIABLE symbols)
    if(NOT symbols MATCHES "no symbols")
        string(APPEND failures "kelvara-doctor.exe in the players' ZIP is not stripped\n")
    endif()
    # The emulator's command stays; the doctor is the unpacked one.
    list(POP_BACK DOCTOR)
    list(APPEND DOCTOR "${unpacked}/kelvara-doctor.exe")
endif()
set(ship "${WORK}/Sound/_CustomVesselsSounds/MyShip")
file(MAKE_DIRECTORY "${WORK}/Modules" "${ship}")
configure_file("${ENGINE}" "${WORK}/Modules/Kelvara.dll" COPYONLY)
# Beside the host, under its own name, where the host's loader looks for it.
get_filename_component(library_name "${LIBRARY}" NAME)
configure_file("${LIBRARY}" "${WORK}/${library_name}" COPYONLY)
configure_file("${WAVE}" "${ship}/engine.wav" COPYONLY)
get_filename_component(host_name "${HOST}" NAME)
file(COPY "${HOST}" DESTINATION "${WORK}")
# An earlier trace, and one set aside before it: neither may be lost.
file(WRITE "${WORK}/DynamicKelvara_Trace.txt" "an earlier trace\n")
file(WRITE "${WORK}/DynamicKelvara_Trace.previous.txt" "an earlier one still\n")

# Started from elsewhere: the host finds its files only if the doctor starts
# it in its own folder. Standard input is no console, so the doctor must not
# wait for Enter (a wait would hang here until the timeout).
execute_process(COMMAND ${DOCTOR} "${WORK}/${host_name}" Modules/Kelvara.dll
    WORKING_DIRECTORY "${WORK}/Sound"
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120)
string(REPLACE "\r\n" "\n" output "${output}")
# Long paths break the report's lines at other places: the texts are
# looked for with each line break and the indent after it as one space.
string(REGEX REPLACE "\n *" " " flat "${output}")

if(NOT status STREQUAL "1")
    string(APPEND failures "exit status ${status}, expected 1\n")
endif()
set(expected_copy "")
if(ZIP)
    # Copies are listed by their version resource, which only Windows builds have.
    set(expected_copy "DynamicKelvara.dll: version ")
endif()
foreach(text
        "Waiting for "
        "press Ctrl+C to have the report now"
        "Sound engine: "
        "Kelvara.dll ("
        ${expected_copy}
        "Record of the run: 1 copy of DynamicKelvara wrote"
        "Problem: An add-on's sound file is missing: that sound never plays. - Sound\\_CustomVesselsSounds\\MyShip\\rcs.wav Next step"
        "Warning: An add-on made requests that do nothing"
        "request: PlayVesselWave(4, 0, 1, 255, 0) -> 0 refused: wave number 0 is outside 1-60"
        "Verdict: 1 problem found")
    string(FIND "${flat}" "${text}" at)
    if(at EQUAL -1)
        string(APPEND failures "missing from the output: ${text}\n")
    endif()
endforeach()
if(NOT output MATCHES "kelvara-doctor-report.txt\n$")
    string(APPEND failures "the last line does not say where the report is\n")
endif()
foreach(text "engine.wav is" "Press Enter")
    string(FIND "${flat}" "${text}" at)
    if(NOT at EQUAL -1)
        string(APPEND failures "in the output but must not be: ${text}\n")
    endif()
endforeach()
foreach(file kelvara-doctor-report.txt DynamicKelvara_Trace.txt
        DynamicKelvara_Trace.previous.txt DynamicKelvara_Trace.previous.2.txt)
    if(NOT EXISTS "${WORK}/${file}")
        string(APPEND failures "missing afterwards: ${file}\n")
    endif()
endforeach()
if(EXISTS "${WORK}/DynamicKelvara_Trace.previous.2.txt")
    file(READ "${WORK}/DynamicKelvara_Trace.previous.2.txt" moved)
    if(NOT moved STREQUAL "an earlier trace\n")
        string(APPEND failures "the earlier trace was not set aside whole\n")
    endif()
endif()
if(failures)
    message(FATAL_ERROR "${failures}--- stdout:\n${output}--- stderr:\n${errors}")
endif()
message("${output}")

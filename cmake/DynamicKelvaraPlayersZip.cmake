# Makes the players' ZIP (see DynamicKelvaraPackage.cmake):
#
#   cmake -DDOCTOR=<kelvara-doctor.exe> -DSTRIP=<strip> -DGUIDE=<players.md>
#         -DLICENSE=<LICENSE> -DSTAGE=<folder> -DZIP=<zip> -P DynamicKelvaraPlayersZip.cmake
#
# Everything lies in one folder named as the ZIP is, so that unpacking it
# into the simulator's folder scatters nothing there. The doctor is at most
# max_doctor_size bytes once stripped.
#
# The guide becomes plain text for Notepad: headings underlined instead of
# marked with '#', no backticks or asterisks, links as their text, code
# blocks indented, and every line ended with CR LF.

set(max_doctor_size 400000)
get_filename_component(zip_name "${ZIP}" NAME)
string(REGEX REPLACE "\\.zip$" "" top "${zip_name}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/${top}")
file(COPY "${DOCTOR}" DESTINATION "${STAGE}/${top}")
get_filename_component(doctor_name "${DOCTOR}" NAME)
if(STRIP)
    execute_process(COMMAND "${STRIP}" "${STAGE}/${top}/${doctor_name}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot strip ${doctor_name}")
    endif()
endif()
file(SIZE "${STAGE}/${top}/${doctor_name}" doctor_size)
if(doctor_size GREATER max_doctor_size)
    message(FATAL_ERROR "${doctor_name} is ${doctor_size} bytes, over the ${max_doctor_size} a "
        "player's download may take")
endif()
configure_file("${LICENSE}" "${STAGE}/${top}/LICENSE" COPYONLY)

# Line by line without CMake lists, which would split at semicolons.
file(READ "${GUIDE}" rest)
string(REPLACE "\r" "" rest "${rest}")
set(text "")
set(in_code FALSE)
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" at)
    if(at EQUAL -1)
        set(line "${rest}")
        set(rest "")
    else()
        string(SUBSTRING "${rest}" 0 ${at} line)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endif()
    if("${line}" MATCHES "^```")
        if(in_code)
            set(in_code FALSE)
        else()
            set(in_code TRUE)
        endif()
        continue()
    endif()
    if(in_code)
        string(APPEND text "    ${line}\r\n")
        continue()
    endif()
    # A picture of the window is for the guide on the web: the text file
    # has none to show.
    if("${line}" MATCHES "^ *!\\[")
        continue()
    endif()
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" line "${line}")
    string(REPLACE "`" "" line "${line}")
    string(REPLACE "**" "" line "${line}")
    if("${line}" MATCHES "^(#+) (.*)$")
        set(title "${CMAKE_MATCH_2}")
        string(LENGTH "${title}" length)
        set(mark "=")
        if(NOT CMAKE_MATCH_1 STREQUAL "#")
            set(mark "-")
        endif()
        string(REPEAT "${mark}" ${length} underline)
        string(APPEND text "${title}\r\n${underline}\r\n")
    else()
        string(APPEND text "${line}\r\n")
    endif()
endwhile()
file(WRITE "${STAGE}/${top}/README.txt" "${text}")

file(REMOVE "${ZIP}")
get_filename_component(zip_folder "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip
        ${top}/${doctor_name} ${top}/README.txt ${top}/LICENSE
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot make ${ZIP}")
endif()

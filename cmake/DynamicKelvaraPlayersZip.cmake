# Makes the players' ZIP (see DynamicKelvaraPackage.cmake):
#
#   cmake -DDOCTOR=<kelvara-doctor.exe> -DSTRIP=<strip> -DGUIDE=<players.md>
#         -DLICENSE=<LICENSE> -DSTAGE=<folder> -DZIP=<zip> -P DynamicKelvaraPlayersZip.cmake
#
# The guide becomes plain text for Notepad: headings underlined instead of
# marked with '#', no backticks or asterisks, links as their text, code
# blocks indented, and every line ended with CR LF.

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${DOCTOR}" DESTINATION "${STAGE}")
get_filename_component(doctor_name "${DOCTOR}" NAME)
if(STRIP)
    execute_process(COMMAND "${STRIP}" "${STAGE}/${doctor_name}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot strip ${doctor_name}")
    endif()
endif()
configure_file("${LICENSE}" "${STAGE}/LICENSE" COPYONLY)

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
file(WRITE "${STAGE}/README.txt" "${text}")

file(REMOVE "${ZIP}")
get_filename_component(zip_folder "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip
        ${doctor_name} README.txt LICENSE
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot make ${ZIP}")
endif()

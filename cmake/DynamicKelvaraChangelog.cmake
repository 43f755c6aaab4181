# The ZIP's CHANGELOG.md: the repository's, without its "### For
# contributors" parts, which name the repository's own files, tests and
# build options that the ZIP does not hold.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=package/CHANGELOG.md -P DynamicKelvaraChangelog.cmake
#
# Every byte of the parts it keeps is copied as it is: the file is UTF-8
# and names folders such as `Sïm Ωmega`. It is read whole and cut at line
# ends, not with file(STRINGS), which takes a byte outside ASCII for the
# end of a line, drops empty lines and, as a CMake list, semicolons.

file(READ ${INPUT} rest)
set(text "")
set(skipping FALSE)
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" at)
    if(at EQUAL -1)
        set(line "${rest}")
        set(rest "")
    else()
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${rest}" 0 ${at} line)
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endif()
    if(line MATCHES "^### For contributors")
        set(skipping TRUE)
    elseif(line MATCHES "^##")
        set(skipping FALSE)
    endif()
    if(NOT skipping)
        string(APPEND text "${line}")
    endif()
endwhile()
file(WRITE ${OUTPUT} "${text}")

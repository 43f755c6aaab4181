# The ZIP's CHANGELOG.md: the repository's, without its "### For
# contributors" parts, which name the repository's own files, tests and
# build options that the ZIP does not hold.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=package/CHANGELOG.md -P DynamicKelvaraChangelog.cmake

file(STRINGS ${INPUT} lines)
set(text "")
set(skipping FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^### For contributors")
        set(skipping TRUE)
    elseif(line MATCHES "^##")
        set(skipping FALSE)
    endif()
    if(NOT skipping)
        string(APPEND text "${line}\n")
    endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")

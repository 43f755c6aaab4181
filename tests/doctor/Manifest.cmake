# The doctor carries its manifest: it runs asInvoker, so Windows never
# redirects its own file access to the VirtualStore, and it names no
# activeCodePage, so the ANSI code page stays the player's; it is long-path
# aware.
#
#   cmake -DDOCTOR=<kelvara-doctor.exe> -P Manifest.cmake

file(STRINGS "${DOCTOR}" levels REGEX "requestedExecutionLevel level=\"asInvoker\"")
file(STRINGS "${DOCTOR}" pages REGEX "<activeCodePage")
file(STRINGS "${DOCTOR}" long REGEX "<longPathAware[^>]*>true</longPathAware>")
if(NOT long)
    message(FATAL_ERROR "${DOCTOR}'s manifest is not longPathAware")
endif()
if(NOT levels)
    message(FATAL_ERROR "${DOCTOR} carries no asInvoker manifest")
endif()
if(pages)
    message(FATAL_ERROR "${DOCTOR}'s manifest sets activeCodePage: ${pages}")
endif()

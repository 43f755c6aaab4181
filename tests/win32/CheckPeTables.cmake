# Fails unless each 32-bit Windows library imports from KERNEL32.dll and
# msvcrt.dll only and exports exactly CreateInstance and DestroyInstance,
# undecorated (no "_CreateInstance", no "CreateInstance@0").
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DLIBRARIES=a.dll;b.dll -P CheckPeTables.cmake

set(allowed_imports "KERNEL32.dll;msvcrt.dll")
set(expected_exports "CreateInstance;DestroyInstance")

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${OBJDUMP} -p ${library}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} could not read ${library}")
    endif()
    if(NOT listing MATCHES "file format pei-i386")
        message(FATAL_ERROR "${library} is not a 32-bit x86 PE file")
    endif()

    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
    list(TRANSFORM imports REPLACE "^DLL Name: " "")
    set(unexpected "${imports}")
    list(REMOVE_ITEM unexpected ${allowed_imports})
    if(unexpected OR NOT imports)
        message(FATAL_ERROR "${library} imports from: ${imports}")
    endif()

    # The export names follow the "[Ordinal/Name Pointer] Table" heading, one
    # "[   n] Name" line each, up to the next empty line.
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n([^\n]+\n)*" table "${listing}")
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exports "${table}")
    list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
    list(SORT exports)
    if(NOT exports STREQUAL expected_exports)
        message(FATAL_ERROR "${library} exports: ${exports}")
    endif()
    message(STATUS "${library}: imports ${imports}; exports ${exports}")
endforeach()

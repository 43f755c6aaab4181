# Fails unless each Windows library is a PE file of the expected kind,
# imports from KERNEL32.dll and msvcrt.dll only, and from them only the
# functions listed below, and exports exactly CreateInstance and
# DestroyInstance, undecorated (no "_CreateInstance", no "CreateInstance@0").
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DPE_KIND=pei-i386
#         -DLIBRARIES=a.dll;b.dll -P CheckPeTables.cmake
# PE_KIND is objdump's name for the file format: pei-i386 (32-bit, PE32) or
# pei-x86-64 (64-bit, PE32+).
#
# The function lists are what the library calls and what MinGW's minimal DLL
# start-up needs. A host may load and free the library thousands of times, so
# nothing may be allocated at load that an unload would not give back: a TLS
# index, a thread, an event, a semaphore, a mutex or a duplicated handle in
# the imports means a run-time library came into the link.

set(allowed_imports "KERNEL32.dll;msvcrt.dll")
set(allowed_KERNEL32.dll
    # the library: finding the engine and its entries
    GetModuleHandleA GetProcAddress
    # the trace: its switch, the library's own file, and (debug DLL) the debugger
    GetEnvironmentVariableA GetModuleHandleExA GetModuleFileNameA OutputDebugStringA
    # start-up: the TLS callback's lock, the start-up spin, pseudo-relocations
    InitializeCriticalSection DeleteCriticalSection EnterCriticalSection LeaveCriticalSection
    TlsGetValue Sleep VirtualProtect VirtualQuery GetLastError)
set(allowed_msvcrt.dll
    # the library: the instance, the log, the trace, the version probe, texts
    malloc free fopen fclose fputs fputc strlen strncmp memcpy _assert
    # start-up: initialiser tables, locks, the exit table, and the report of a
    # failed pseudo-relocation
    _initterm _lock _unlock _amsg_exit abort calloc realloc vfprintf fwrite)
# What only one kind's start-up needs.
if(PE_KIND STREQUAL "pei-i386")
    set(kind_text "a 32-bit x86 PE file (PE32)")
    # GCC's frame registration, which pins and frees the GCC run-time DLL
    # only when the process has loaded it; the report's stream table
    list(APPEND allowed_KERNEL32.dll LoadLibraryA FreeLibrary)
    list(APPEND allowed_msvcrt.dll _iob)
elseif(PE_KIND STREQUAL "pei-x86-64")
    set(kind_text "a 64-bit x86-64 PE file (PE32+)")
    # the report's stream table (unwinding needs no registration here)
    list(APPEND allowed_msvcrt.dll __iob_func)
else()
    message(FATAL_ERROR "PE_KIND must be pei-i386 or pei-x86-64, not '${PE_KIND}'")
endif()
set(expected_exports "CreateInstance;DestroyInstance")

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${OBJDUMP} -p ${library}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${OBJDUMP} could not read ${library}")
    endif()
    if(NOT listing MATCHES "file format ${PE_KIND}\n")
        message(FATAL_ERROR "${library} is not ${kind_text}")
    endif()

    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
    list(TRANSFORM imports REPLACE "^DLL Name: " "")
    set(unexpected "${imports}")
    list(REMOVE_ITEM unexpected ${allowed_imports})
    if(unexpected OR NOT imports)
        message(FATAL_ERROR "${library} imports from: ${imports}")
    endif()

    # Each DLL's functions follow its "DLL Name" line, one "vma hint name"
    # line each, up to the next empty line.
    foreach(dll IN LISTS imports)
        string(REGEX MATCH "DLL Name: ${dll}\n[^\n]*\n([^\n]+\n)*" table "${listing}")
        string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+ +[^\n]+" functions "${table}")
        list(TRANSFORM functions REPLACE "^\n\t[0-9a-f]+\t +[0-9]+ +" "")
        set(unexpected "${functions}")
        list(REMOVE_ITEM unexpected ${allowed_${dll}})
        if(unexpected OR NOT functions)
            message(FATAL_ERROR "${library} imports from ${dll} what neither the library nor "
                "the DLL start-up needs: ${unexpected}")
        endif()
        list(LENGTH functions count)
        message(STATUS "${library}: ${count} functions from ${dll}")
    endforeach()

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

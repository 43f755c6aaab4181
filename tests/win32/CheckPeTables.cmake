# Fails unless each Windows library is a PE file of the expected kind,
# imports from KERNEL32.dll and msvcrt.dll only, and from them only the
# functions listed below, has no TLS directory and no .tls or .CRT section,
# and exports exactly CreateInstance and DestroyInstance, undecorated (no
# "_CreateInstance", no "CreateInstance@0").
#   cmake -DOBJDUMP=i686-w64-mingw32-objdump -DPE_KIND=pei-i386
#         -DLIBRARIES=a.dll;b.dll -P CheckPeTables.cmake
# PE_KIND is objdump's name for the file format: pei-i386 (32-bit, PE32) or
# pei-x86-64 (64-bit, PE32+).
#
# The DLLs carry no start-up code of the compiler's (see
# cmake/DynamicKelvaraFlavours.cmake), so the function lists below are
# exactly what the library's own code calls, one line per function with the
# code that calls it. A host may load and free the library thousands of
# times: anything else in the imports (a TLS allocation, a lock, an exit
# table, a thread) means start-up code or a run-time library came into the
# link. For the same reason a DLL must have no TLS directory, no .tls
# section (whose callbacks would run at every thread's start and end in the
# host) and no .CRT section (tables of initialisers only start-up code runs).
#
# Constant data, the instance's table of operations among it, lies in
# read-only sections: what is left in writable, initialised .data is at most
# 1 KiB (cmake/DynamicKelvaraFlavours.cmake: no auto-import).

set(allowed_imports "KERNEL32.dll;msvcrt.dll")
set(allowed_KERNEL32.dll
    GetModuleHandleA         # ModuleLookupWin32.cpp: the loaded engine
    GetProcAddress           # ModuleLookupWin32.cpp: the engine's entries
    GetEnvironmentVariableW  # TraceEnvironmentWin32.cpp: the trace's switch
    GetFullPathNameW         # TraceEnvironmentWin32.cpp: the trace file's absolute name
    GetModuleHandleExA       # TraceEnvironmentWin32.cpp: the library's own module
    GetModuleFileNameA       # TraceEnvironmentWin32.cpp: its file, in the trace's header
    GetModuleFileNameW       # TraceEnvironmentWin32.cpp, ModuleLookupWin32.cpp: the program's,
                             # the library's and the engine's files, in UTF-8, for the trace
    WideCharToMultiByte      # TraceEnvironmentWin32.cpp: those names and the folder in UTF-8
    GetACP                   # TraceEnvironmentWin32.cpp: the code page of the trace's header
    GetCurrentProcessId      # TraceEnvironmentWin32.cpp: the process ID in the trace's header
    GetCurrentProcess GetProcessTimes FileTimeToSystemTime  # TraceEnvironmentWin32.cpp:
                             # when the process started
    GetCurrentDirectoryW     # TraceEnvironmentWin32.cpp: the current folder in the header
    OutputDebugStringA)      # TraceEnvironmentWin32.cpp: the debug DLL's debugger output
set(allowed_msvcrt.dll
    malloc free              # DynamicKelvara.cpp: the instance's operator new and delete
    fopen fclose             # ConnectorLog.cpp, Version.cpp: the log, the probe; fclose: Trace.cpp
    _wfopen                  # TraceEnvironmentWin32.cpp: the trace file, by its UTF-16 name
    fseek ftell              # ConnectorLog.cpp: whether the log is empty, for its banner
    fputs fputc fwrite       # ConnectorLog.cpp, Trace.cpp: their lines (fwrite: the compiler's
                             # form of fputs with a text of known length)
    memcpy                   # WaveDirectory.cpp: the default directory and the paths
    abort                    # RunTimeSupport.cpp: __cxa_pure_virtual
    _assert)                 # the debug DLL's assertions
if(PE_KIND STREQUAL "pei-i386")
    set(kind_text "a 32-bit x86 PE file (PE32)")
elseif(PE_KIND STREQUAL "pei-x86-64")
    set(kind_text "a 64-bit x86-64 PE file (PE32+)")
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
            message(FATAL_ERROR "${library} imports from ${dll} what the library's code does "
                "not call: ${unexpected}")
        endif()
        list(LENGTH functions count)
        message(STATUS "${library}: ${count} functions from ${dll}")
    endforeach()

    # "Entry 9 <address> <size> Thread Storage Directory [.tls]": both zero.
    if(NOT listing MATCHES "\nEntry 9 0+ 0+ Thread Storage Directory")
        string(REGEX MATCH "\nEntry 9 [^\n]*" tls "${listing}")
        message(FATAL_ERROR "${library} has a TLS directory:${tls}")
    endif()
    execute_process(COMMAND ${OBJDUMP} -h ${library}
        OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
    # "  1 .data         00000d2c  ...": the name, then the size in hexadecimal.
    if(sections MATCHES "\n *[0-9]+ +\\.data +([0-9a-f]+) ")
        math(EXPR data_size "0x${CMAKE_MATCH_1}")
        if(data_size GREATER 1024)
            message(FATAL_ERROR "${library} has ${data_size} bytes of writable .data; "
                "constant tables belong in read-only sections")
        endif()
    endif()
    string(REGEX MATCHALL "\n *[0-9]+ +[^ \n]+" sections "${sections}")
    list(TRANSFORM sections REPLACE "^\n *[0-9]+ +" "")
    list(FILTER sections INCLUDE REGEX "^\\.(tls|CRT)")
    if(failed OR sections)
        message(FATAL_ERROR "${library} has sections of start-up code's: ${sections}")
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

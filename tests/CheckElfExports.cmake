# Fails unless each library's dynamic symbol table defines exactly
# CreateInstance and DestroyInstance.
#   cmake -DNM=nm -DLIBRARIES=a.so;b.so -P CheckElfExports.cmake

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${NM} -D --defined-only ${library}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} could not read ${library}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(names "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* " "" name "${line}")
        list(APPEND names ${name})
    endforeach()
    list(SORT names)
    if(NOT names STREQUAL "CreateInstance;DestroyInstance")
        message(FATAL_ERROR "${library} exports: ${names}")
    endif()
    message(STATUS "${library}: ${names}")
endforeach()

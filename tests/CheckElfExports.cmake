# Fails unless each library's dynamic symbol table defines exactly
# CreateInstance and DestroyInstance.
#   cmake -DNM=nm -DLIBRARIES=a.so;b.so -P CheckElfExports.cmake

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${NM} -D --defined-only ${library}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} could not read ${library}")
    endif()
    string(REGEX MATCHALL "[^\n]+" names "${listing}")
    list(TRANSFORM names REPLACE "^.* " "")
    list(SORT names)
    if(NOT names STREQUAL "CreateInstance;DestroyInstance")
        message(FATAL_ERROR "${library} exports: ${names}")
    endif()
    message(STATUS "${library}: ${names}")
endforeach()

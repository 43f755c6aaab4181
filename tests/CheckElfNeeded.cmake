# Fails when a library needs the C++ standard library or a thread library at
# run time: the libraries carry no C++ run-time, so that a host can load and
# unload them as often as it likes. (GCC's unwinder, libgcc_s, may appear in
# a sanitized build: the sanitizers' static part walks stacks with it.)
#   cmake -DREADELF=readelf -DLIBRARIES=a.so;b.so -P CheckElfNeeded.cmake

foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${READELF} -d ${library}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${READELF} could not read ${library}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${listing}")
    list(TRANSFORM needed REPLACE "^.*\\[(.+)\\]$" "\\1")
    foreach(name IN LISTS needed)
        if(name MATCHES "^lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|pthread)\\.")
            message(FATAL_ERROR "${library} needs ${name} (needs: ${needed})")
        endif()
    endforeach()
    message(STATUS "${library} needs: ${needed}")
endforeach()

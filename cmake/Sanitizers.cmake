# AddressSanitizer and UndefinedBehaviorSanitizer over everything the build
# makes: both libraries, the stand-in engines, the tests and the sample host.
# Any report stops the program (-fno-sanitize-recover=all), so a finding
# fails its test.
#
# The runtime is the shared one (-shared-libsan): the libraries link it
# themselves and keep their -Wl,--no-undefined, and a host that loads them
# has the same runtime loaded first. The runtime's folder is written into
# every binary's run path.
#
# The vptr check is left out: the libraries are built without type
# information, as a host's compiler would see them, so a host compiled with
# the check would take every call through the instance interface for a bad
# one.
#
# Switched on by DYNAMICKELVARA_SANITIZE (the asan preset); needs clang.

option(DYNAMICKELVARA_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(DYNAMICKELVARA_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DYNAMICKELVARA_SANITIZE needs clang (the asan preset selects it)")
    endif()
    set(DYNAMICKELVARA_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
        -fno-omit-frame-pointer -g)
    add_compile_options(${DYNAMICKELVARA_SANITIZER_FLAGS})
    add_link_options(${DYNAMICKELVARA_SANITIZER_FLAGS} -shared-libsan)

    execute_process(
        COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
        OUTPUT_VARIABLE DYNAMICKELVARA_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${DYNAMICKELVARA_ASAN_RUNTIME}" OR NOT EXISTS "${DYNAMICKELVARA_ASAN_RUNTIME}")
        message(FATAL_ERROR "clang's sanitizer runtime is missing (Debian: libclang-rt-14-dev)")
    endif()
    get_filename_component(DYNAMICKELVARA_ASAN_RUNTIME_DIR "${DYNAMICKELVARA_ASAN_RUNTIME}" DIRECTORY)
    add_link_options(-Wl,-rpath,${DYNAMICKELVARA_ASAN_RUNTIME_DIR})
endif()

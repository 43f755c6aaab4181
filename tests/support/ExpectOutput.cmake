# Runs one program and checks its exit status and what it printed.
#
#   cmake -DCOMMAND=<emulator;program;args...> -DEXIT=<status>
#         [-DEXPECT=<texts stdout must hold>] [-DREJECT=<texts it must not>]
#         [-DFLAT=ON: line breaks and their indents count as one space]
#         [-DERROR=<text>]   stderr is exactly one line, holding this text
#         [-DWORKDIR=<dir>]  a fresh folder to run in, removed before the run
#         [-DFILES=<paths>]  empty files made under WORKDIR first
#         [-DTREES=<folders>]  folders copied into WORKDIR first, by their names
#         [-DCOPY_FROM=<file> -DCOPY_TO=<path>]  a file copied under WORKDIR
#                            first, which must be unchanged afterwards
#         [-DHALF_OF=<file> -DHALF_TO=<path>]  the first half of a file,
#                            written under WORKDIR first
#         [-DLOCKED=<path>]  a folder under WORKDIR that the program may not read
#         [-DEMULATED=<emulator>]  COMMAND starts with this emulator
#         [-DABSENT=<paths>] files under WORKDIR that must not exist afterwards
#         [-DPRESENT=<paths>] files under WORKDIR that must exist afterwards
#         -P ExpectOutput.cmake
#
# Texts are compared literally, line ends normalised (Windows programs write
# CRLF). A text must not end in a backslash, which would join it to the next
# one in a CMake list: end it with "\n" instead.
#
# A LOCKED folder keeps root out only through a user without rights: as root
# the program runs as nobody, from a copy in a folder nobody can reach. Where
# that cannot be done the script prints "SKIPPED:" and ends; a missing
# setpriv fails the test in CI instead (cmake/DynamicKelvaraMissingTools.cmake).

if(NOT DEFINED COMMAND OR NOT DEFINED EXIT)
    message(FATAL_ERROR "ExpectOutput.cmake needs COMMAND and EXIT")
endif()

set(run_in "")
if(WORKDIR)
    if(EXISTS "${WORKDIR}")
        file(CHMOD_RECURSE "${WORKDIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        file(REMOVE_RECURSE "${WORKDIR}")
    endif()
    file(MAKE_DIRECTORY "${WORKDIR}")
    foreach(path IN LISTS FILES)
        get_filename_component(folder "${WORKDIR}/${path}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(TOUCH "${WORKDIR}/${path}")
    endforeach()
    foreach(tree IN LISTS TREES)
        file(COPY "${tree}" DESTINATION "${WORKDIR}")
    endforeach()
    if(COPY_FROM)
        configure_file("${COPY_FROM}" "${WORKDIR}/${COPY_TO}" COPYONLY)
    endif()
    if(HALF_OF)
        file(SIZE "${HALF_OF}" size)
        math(EXPR half "${size} / 2")
        execute_process(COMMAND head -c ${half} "${HALF_OF}"
            OUTPUT_FILE "${WORKDIR}/${HALF_TO}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot cut ${HALF_OF} in half")
        endif()
    endif()
    set(run_in WORKING_DIRECTORY "${WORKDIR}")
endif()

set(shared "")
if(LOCKED)
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(user STREQUAL "0")
        find_program(SETPRIV setpriv)
        if(EMULATED)
            message("SKIPPED: root reads every folder, and the emulator cannot run as another user")
            return()
        elseif(NOT SETPRIV)
            include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DynamicKelvaraMissingTools.cmake)
            dynamickelvara_skip_or_fail(
                "root reads every folder, and setpriv is missing (Debian: util-linux)")
            return()
        endif()
        # Root reads every folder, so the program runs as nobody, from a
        # folder nobody can reach (WORKDIR may lie inside a private one).
        set(nobody ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups)
        set(tmp "$ENV{TMPDIR}")
        if(NOT tmp)
            set(tmp /tmp)
        endif()
        string(RANDOM LENGTH 12 tag)
        set(shared "${tmp}/dynamickelvara-locked-${tag}")
        file(MAKE_DIRECTORY "${shared}")
        list(POP_FRONT COMMAND program)
        get_filename_component(name "${program}" NAME)
        file(COPY "${program}" DESTINATION "${shared}")
        file(CHMOD "${shared}" DIRECTORY_PERMISSIONS
            OWNER_READ OWNER_WRITE OWNER_EXECUTE WORLD_READ WORLD_EXECUTE)
        file(CHMOD "${shared}/${name}" PERMISSIONS
            OWNER_READ OWNER_EXECUTE WORLD_READ WORLD_EXECUTE)
        execute_process(COMMAND ${nobody} test -x "${shared}" RESULT_VARIABLE blocked)
        if(blocked)
            file(REMOVE_RECURSE "${shared}")
            message("SKIPPED: nobody cannot reach ${tmp}")
            return()
        endif()
        set(COMMAND ${nobody} "${shared}/${name}" ${COMMAND})
        set(WORKDIR "${shared}")
        set(run_in WORKING_DIRECTORY "${shared}")
    endif()
    file(MAKE_DIRECTORY "${WORKDIR}/${LOCKED}")
    execute_process(COMMAND chmod 000 "${WORKDIR}/${LOCKED}")
endif()

# Standard input is no console: nothing run here may wait for a key.
execute_process(COMMAND ${COMMAND}
    ${run_in}
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE error_output)

if(LOCKED)
    file(CHMOD "${WORKDIR}/${LOCKED}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
if(shared)
    file(REMOVE_RECURSE "${shared}")
endif()

string(REPLACE "\r\n" "\n" output "${output}")
string(REPLACE "\r\n" "\n" error_output "${error_output}")
# FLAT: the report's paragraphs are wrapped to the window, at places that
# depend on the paths in them; each line break and the indent after it is
# then one space for the texts looked for.
if(FLAT)
    string(REGEX REPLACE "\n *" " " output "${output}")
endif()
set(failures "")
if(NOT status STREQUAL "${EXIT}")
    string(APPEND failures "exit status ${status}, expected ${EXIT}\n")
endif()
foreach(text IN LISTS EXPECT)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        string(APPEND failures "missing from the output: ${text}\n")
    endif()
endforeach()
foreach(text IN LISTS REJECT)
    string(FIND "${output}" "${text}" at)
    if(NOT at EQUAL -1)
        string(APPEND failures "in the output but must not be: ${text}\n")
    endif()
endforeach()
if(NOT "${ERROR}" STREQUAL "")
    string(STRIP "${error_output}" error_line)
    string(FIND "${error_line}" "\n" newline)
    string(FIND "${error_line}" "${ERROR}" at)
    if(at EQUAL -1 OR NOT newline EQUAL -1)
        string(APPEND failures "expected one error line holding: ${ERROR}\n")
    endif()
    if(NOT output STREQUAL "")
        string(APPEND failures "expected nothing on stdout\n")
    endif()
endif()
if(COPY_FROM)
    file(SHA256 "${COPY_FROM}" before)
    file(SHA256 "${WORKDIR}/${COPY_TO}" after)
    if(NOT before STREQUAL after)
        string(APPEND failures "changed by the run: ${COPY_TO}\n")
    endif()
endif()
foreach(path IN LISTS PRESENT)
    if(NOT EXISTS "${WORKDIR}/${path}")
        string(APPEND failures "missing afterwards: ${path}\n")
    endif()
endforeach()
foreach(path IN LISTS ABSENT)
    if(EXISTS "${WORKDIR}/${path}")
        string(APPEND failures "must not exist afterwards: ${path}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}--- command: ${COMMAND}\n--- stdout:\n${output}--- stderr:\n${error_output}")
endif()

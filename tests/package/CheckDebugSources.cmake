# Fails unless an author can step into the library's sources from the
# unpacked Windows ZIP, on a machine that never saw ours:
#   - no file of the ZIP holds the build machine's source or build folder
#     (its bytes searched for either, with / or \, in UTF-8 and UTF-16);
#   - every source the debug DLL's PDB names is a path relative to the
#     ZIP's folder, under its src/, that the ZIP holds with the very MD5 the
#     PDB records (the debugger compares it);
#   - every source file name a shipped binary holds (the assertions' file
#     names) is a file of the ZIP;
#   - src/ holds only sources and headers, and each source is one the PDB
#     names.
#   cmake -DPDBUTIL=llvm-pdbutil -DUNPACKED=dir -DPACKAGE=DynamicKelvara-<version>-<leg>
#         -DPDB=bin/DynamicKelvaraD.pdb -DSOURCE_DIR=dir -DBUILD_DIR=dir
#         -P CheckDebugSources.cmake
# UNPACKED is the folder the package test unpacked the ZIP into
# (ConsumePackage.cmake), PACKAGE the ZIP's top folder in it.

cmake_policy(VERSION 3.25)

set(root ${UNPACKED}/${PACKAGE})
if(NOT EXISTS ${root}/${PDB})
    message(FATAL_ERROR "no ${PDB} in ${root}: run package.zip_builds_a_consumer first")
endif()
set(problems "")

# 1. The build machine's folders, in every file's bytes.
set(needles "")
foreach(folder IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
    string(REPLACE "/" "\\" backslashed "${folder}")
    foreach(form IN ITEMS "${folder}" "${backslashed}")
        string(HEX "${form}" utf8)
        list(APPEND needles ${utf8})
        if(form MATCHES "^[ -~]+$")
            string(REGEX REPLACE "(..)" "\\100" utf16 "${utf8}")
            list(APPEND needles ${utf16})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES needles)
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
foreach(file IN LISTS shipped)
    file(READ ${root}/${file} bytes HEX)
    foreach(needle IN LISTS needles)
        string(FIND "${bytes}" "${needle}" at)
        if(NOT at EQUAL -1)
            list(APPEND problems "${file} holds the build machine's folder ${SOURCE_DIR} or ${BUILD_DIR}")
            break()
        endif()
    endforeach()
endforeach()

# 2. The PDB's sources, as llvm-pdbutil lists them.
execute_process(COMMAND ${PDBUTIL} dump --files ${root}/${PDB}
    RESULT_VARIABLE failed OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
if(failed)
    message(FATAL_ERROR "llvm-pdbutil cannot read ${PDB}:\n${listing}")
endif()
string(REGEX MATCHALL "- \\(MD5: [0-9A-F]+\\) [^\n]+" entries "${listing}")
if(NOT entries)
    message(FATAL_ERROR "${PDB} names no source:\n${listing}")
endif()
set(named "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^- \\(MD5: ([0-9A-F]+)\\) (.+)$" _ "${entry}")
    set(md5 ${CMAKE_MATCH_1})
    set(listed "${CMAKE_MATCH_2}")
    string(REPLACE "\\" "/" path "${listed}")
    list(APPEND named "${path}")
    if(NOT path MATCHES "^${PACKAGE}/src/")
        list(APPEND problems "${PDB} names ${listed}, not a file under ${PACKAGE}/src/")
    elseif(NOT EXISTS ${UNPACKED}/${path} OR IS_DIRECTORY ${UNPACKED}/${path})
        list(APPEND problems "${PDB} names ${path}, which the ZIP does not hold")
    else()
        file(MD5 ${UNPACKED}/${path} shipped_md5)
        string(TOUPPER "${shipped_md5}" shipped_md5)
        if(NOT shipped_md5 STREQUAL md5)
            list(APPEND problems "${path} in the ZIP is not the file ${PDB} was built from")
        endif()
    endif()
endforeach()
list(REMOVE_DUPLICATES named)
if(NOT "${PACKAGE}/src/boundary/DynamicKelvara.cpp" IN_LIST named)
    list(APPEND problems "${PDB} does not name ${PACKAGE}/src/boundary/DynamicKelvara.cpp")
endif()

# 3. Source names in the binaries, such as an assertion's file name.
file(GLOB binaries ${root}/bin/*.dll ${root}/bin/*.exe ${root}/bin/*.pdb)
foreach(binary IN LISTS binaries)
    file(STRINGS ${binary} found REGEX "${PACKAGE}[/\\\\]src[/\\\\]")
    foreach(text IN LISTS found)
        string(REGEX MATCHALL "${PACKAGE}[/\\\\]src[/\\\\][A-Za-z0-9_./\\\\-]*" paths "${text}")
        foreach(path IN LISTS paths)
            string(REPLACE "\\" "/" path "${path}")
            if(NOT EXISTS ${UNPACKED}/${path})
                get_filename_component(name ${binary} NAME)
                list(APPEND problems "${name} names ${path}, which the ZIP does not hold")
            endif()
        endforeach()
    endforeach()
endforeach()

# 4. src/ holds what the DLLs are built from, nothing else.
file(GLOB_RECURSE in_src LIST_DIRECTORIES false RELATIVE ${UNPACKED} ${root}/src/*)
foreach(path IN LISTS in_src)
    if(NOT path MATCHES "\\.(cpp|h)$")
        list(APPEND problems "${path} is neither a source nor a header")
    elseif(path MATCHES "\\.cpp$" AND NOT path IN_LIST named)
        list(APPEND problems "${path} is not a source ${PDB} names")
    endif()
endforeach()

if(problems)
    list(REMOVE_DUPLICATES problems)
    string(REPLACE ";" "\n  " problems "${problems}")
    message(FATAL_ERROR "the ZIP's sources do not serve a debugger:\n  ${problems}")
endif()
list(LENGTH shipped file_count)
list(LENGTH named source_count)
string(REPLACE ";" "\n  " named "${named}")
message(STATUS "${file_count} files hold no build folder; ${PDB} names ${source_count} sources, "
    "each in the ZIP with its MD5:\n  ${named}")

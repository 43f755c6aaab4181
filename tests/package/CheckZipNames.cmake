# check_zip_names(ROOT SOURCE_DIR TEST_NAMES): the texts an author reads in
# the unpacked ZIP at ROOT (README.md, CHANGELOG.md, the headers, the
# examples, the property sheet, the toolchain file) name nothing of the
# repository at SOURCE_DIR that the ZIP does not hold:
#   - a repository path (bench/, boundary/, cmake/, connector/, docs/,
#     doctor/, examples/, include/, tests/, tools/, .ci/ and below), with /
#     or \, must be a file or folder of the ZIP;
#   - a repository file named alone (a source, header, script or CMake file)
#     must be a file of the ZIP;
#   - a repository target, test (TEST_NAMES, from ctest -N) or cache option
#     must be a file of the ZIP (by its name without extension) or be
#     written in another of the ZIP's texts, as the package's files write
#     what they define;
#   - no preset (--preset), which only the repository has.
# Used by ConsumePackage.cmake.

cmake_policy(VERSION 3.25)

# `text` with every character that means something in a regular expression
# escaped, into `variable`.
function(escape variable text)
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" escaped "${text}")
    set(${variable} "${escaped}" PARENT_SCOPE)
endfunction()

function(check_zip_names root source_dir test_names)
    # What the ZIP holds.
    file(GLOB_RECURSE zip_files LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    set(zip_stems "")
    set(zip_names "")
    foreach(file IN LISTS zip_files)
        get_filename_component(name ${file} NAME)
        get_filename_component(stem ${file} NAME_WE)
        list(APPEND zip_names ${name})
        list(APPEND zip_stems ${stem})
    endforeach()
    set(texts README.md CHANGELOG.md DynamicKelvara.props)
    file(GLOB_RECURSE more RELATIVE ${root} ${root}/include/* ${root}/examples/*.cpp
        ${root}/examples/*.h ${root}/examples/*.txt ${root}/cmake/*.cmake)
    list(APPEND texts ${more})
    set(all_texts "")
    foreach(text IN LISTS texts)
        if(EXISTS ${root}/${text})
            file(READ ${root}/${text} content_${text})
            list(APPEND all_texts ${text})
        endif()
    endforeach()
    if(NOT "README.md" IN_LIST all_texts OR NOT "CHANGELOG.md" IN_LIST all_texts)
        message(FATAL_ERROR "no README.md and CHANGELOG.md in ${root}")
    endif()

    # What the repository has: its files and folders (not its build
    # folders), its targets and options.
    set(top bench boundary cmake connector docs doctor examples include tests tools .ci)
    set(repo_paths "")
    foreach(folder IN LISTS top)
        file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE ${source_dir} ${source_dir}/${folder}/*)
        list(APPEND repo_paths ${folder} ${found})
    endforeach()
    set(repo_files "")
    set(cmake_files "")
    foreach(path IN LISTS repo_paths)
        get_filename_component(name ${path} NAME)
        if(name MATCHES "\\.(cpp|h|py|cmake|json|def|map|in|sh|rc)$" OR
                (NOT name MATCHES "\\." AND name MATCHES "-" AND NOT IS_DIRECTORY ${source_dir}/${path}))
            list(APPEND repo_files ${name})
        endif()
        if(name MATCHES "^CMakeLists\\.txt$|\\.cmake$")
            list(APPEND cmake_files ${source_dir}/${path})
        endif()
    endforeach()
    list(APPEND cmake_files ${source_dir}/CMakeLists.txt)
    # Stand-ins for system headers (tests/win32/msvc-sdk, tests/support/posix)
    # bear the system's names.
    list(REMOVE_ITEM repo_files windows.h stdio.h string.h)
    list(REMOVE_DUPLICATES repo_files)
    set(words ${test_names})
    foreach(file IN LISTS cmake_files)
        file(READ ${file} cmake)
        string(REGEX MATCHALL "(add_custom_target|add_executable|add_library|option)\\([A-Za-z0-9_.-]+"
            found "${cmake}")
        string(REGEX MATCHALL "set\\([A-Z0-9_]+ [^)\n]* CACHE " cached "${cmake}")
        list(APPEND found ${cached})
        list(TRANSFORM found REPLACE "^[a-z_]+\\(([A-Za-z0-9_.-]+).*$" "\\1")
        list(APPEND words ${found})
    endforeach()
    list(REMOVE_DUPLICATES words)

    set(problems "")
    foreach(text IN LISTS all_texts)
        set(content "${content_${text}}")
        string(REPLACE "\\" "/" content "${content}")
        if(content MATCHES "--preset")
            list(APPEND problems "${text} names a preset (--preset)")
        endif()
        # A shared object of another system's build, such as a POSIX branch
        # would load.
        string(REGEX MATCHALL "[A-Za-z0-9_]+\\.so([^A-Za-z0-9_.]|$)" objects "${content}")
        list(TRANSFORM objects REPLACE "[^A-Za-z0-9_]$" "")
        foreach(object IN LISTS objects)
            string(REGEX REPLACE "[^A-Za-z0-9_.]$" "" object "${object}")
            if(NOT object IN_LIST zip_names)
                list(APPEND problems "${text} names ${object}")
            endif()
        endforeach()
        # Paths, folders with their trailing slash.
        foreach(path IN LISTS repo_paths)
            if(IS_DIRECTORY ${source_dir}/${path})
                set(named "${path}/")
            else()
                set(named "${path}")
            endif()
            escape(pattern "${named}")
            if(content MATCHES "(^|[^A-Za-z0-9_./-])${pattern}([^A-Za-z0-9_-]|$)")
                get_filename_component(here ${text} DIRECTORY)
                if(NOT EXISTS ${root}/${path} AND NOT EXISTS ${root}/${here}/${path})
                    list(APPEND problems "${text} names ${named}")
                endif()
            endif()
        endforeach()
        foreach(name IN LISTS repo_files)
            escape(pattern "${name}")
            if(content MATCHES "(^|[^A-Za-z0-9_./-])${pattern}([^A-Za-z0-9_-]|$)" AND
                    NOT name IN_LIST zip_names)
                list(APPEND problems "${text} names the file ${name}")
            endif()
        endforeach()
        foreach(word IN LISTS words)
            escape(pattern "${word}")
            if(NOT content MATCHES "(^|[^A-Za-z0-9_.-]|-D)${pattern}([^A-Za-z0-9_-]|$)" OR
                    word IN_LIST zip_stems)
                continue()
            endif()
            set(backed FALSE)
            foreach(other IN LISTS all_texts)
                if(NOT other STREQUAL text AND NOT other MATCHES "\\.md$" AND
                        content_${other} MATCHES "(^|[^A-Za-z0-9_.-])${pattern}([^A-Za-z0-9_-]|$)")
                    set(backed TRUE)
                endif()
            endforeach()
            if(NOT backed)
                list(APPEND problems "${text} names ${word}, a target, test or option of the repository")
            endif()
        endforeach()
    endforeach()
    if(problems)
        list(REMOVE_DUPLICATES problems)
        string(REPLACE ";" "\n  " problems "${problems}")
        message(FATAL_ERROR "the ZIP's texts name what the ZIP does not hold:\n  ${problems}")
    endif()
    list(LENGTH all_texts text_count)
    message(STATUS "the ZIP's ${text_count} texts name only what it holds")
endfunction()

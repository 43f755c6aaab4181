// File-system checks on Windows (Win32 calls) and on POSIX systems.

#include "FileChecks.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#endif

namespace doctor {

#if defined(_WIN32)

namespace {

constexpr char kSeparator = '\\';

}  // namespace

std::string WindowsErrorText(unsigned long code)
{
    char text[256] = "";
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
        sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

bool CheckFolder(const std::string& path, std::string& error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            error = "no such folder";
        else
            error = "cannot read folder: " + WindowsErrorText(code);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = "not a folder";
        return false;
    }
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        error = "cannot read folder: " + WindowsErrorText(GetLastError());
        return false;
    }
    FindClose(search);
    return true;
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FindSimulatorFile(const std::string& folder, const std::string& relative)
{
    std::string path = PathUnder(folder, relative);
    return IsFile(path) ? path : std::string();
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(PathUnder(folder, "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..")
            entries.push_back(
                FolderEntry{name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return entries;
}

#else

namespace {

constexpr char kSeparator = '/';

bool sameIgnoringCase(const char* a, const std::string& b)
{
    return strcasecmp(a, b.c_str()) == 0;
}

// The entry of `folder` named `name` in any letter case; empty when none.
std::string entryIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* entries = opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr)
        return {};
    std::string found;
    while (const dirent* entry = readdir(entries)) {
        if (sameIgnoringCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(entries);
    return found;
}

}  // namespace

bool CheckFolder(const std::string& path, std::string& error)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error = errno == ENOENT ? "no such folder" : std::string("cannot read folder: ") +
                                                         std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = "not a folder";
        return false;
    }
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) {
        error = std::string("cannot read folder: ") + std::strerror(errno);
        return false;
    }
    closedir(folder);
    return true;
}

bool IsFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return entries;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        // Links to folders are not followed: a loop of them would never end.
        const bool isFolder = lstat(PathUnder(folder, name).c_str(), &status) == 0 &&
                              S_ISDIR(status.st_mode);
        entries.push_back(FolderEntry{name, isFolder});
    }
    closedir(listing);
    return entries;
}

std::string FindSimulatorFile(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        const std::string exact = PathUnder(path, part);
        struct stat status;
        if (part == ".." || stat(exact.c_str(), &status) == 0) {
            path = exact;
            continue;
        }
        const std::string match = entryIgnoringCase(path, part);
        if (match.empty())
            return {};
        path = PathUnder(path, match);
    }
    return IsFile(path) ? path : std::string();
}

#endif

bool SimulatorFileExists(const std::string& folder, const std::string& relative)
{
    return !FindSimulatorFile(folder, relative).empty();
}

bool ReadFileStart(const std::string& path, std::uint64_t limit, std::vector<unsigned char>& data,
                   std::uint64_t& fileSize, std::string& error)
{
    if (IsFolder(path)) {
        error = "a folder";
        return false;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int code = errno;
        error = !IsFile(path) ? "no such file"
                              : std::string("cannot read: ") +
                                    (code != 0 ? std::strerror(code) : "open failed");
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file) {
        error = "cannot read: cannot tell its size";
        return false;
    }
    fileSize = static_cast<std::uint64_t>(size);
    data.resize(static_cast<size_t>(fileSize < limit ? fileSize : limit));
    if (!data.empty() &&
        !file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        error = "cannot read: read error";
        return false;
    }
    return true;
}

std::string PathUnder(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += kSeparator;
    for (const char c : relative)
        path += (c == '/' || c == '\\') ? kSeparator : c;
    return path;
}

}  // namespace doctor

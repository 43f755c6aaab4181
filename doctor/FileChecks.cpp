// File-system checks on Windows (the wide-character Win32 API) and on POSIX
// systems.

#include "FileChecks.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace doctor {

#if defined(_WIN32)

namespace {

constexpr char kSeparator = '\\';

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str());
}

}  // namespace

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                            length);
    return wide;
}

std::string Utf8(const wchar_t* text, size_t length)
{
    if (length == 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], size, nullptr,
                            nullptr);
    return utf8;
}

std::string Utf8(const std::wstring& text)
{
    return Utf8(text.data(), text.size());
}

std::string WindowsErrorText(unsigned long code)
{
    wchar_t text[512] = L"";
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
        sizeof text / sizeof text[0], nullptr);
    std::string message = Utf8(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    char number[32];
    std::snprintf(number, sizeof number, "Windows error %lu", code);
    return message.empty() ? std::string(number) : message;
}

bool CheckFolder(const std::string& path, std::string& error)
{
    const DWORD attributes = attributesOf(path);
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
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Wide(PathUnder(path, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        error = "cannot read folder: " + WindowsErrorText(GetLastError());
        return false;
    }
    FindClose(search);
    return true;
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

bool FileSize(std::FILE* file, std::uint64_t& size)
{
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return false;
    const long long end = _ftelli64(file);
    if (end < 0 || _fseeki64(file, 0, SEEK_SET) != 0)
        return false;
    size = static_cast<std::uint64_t>(end);
    return true;
}

bool SeekTo(std::FILE* file, std::uint64_t offset)
{
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileW(Wide(from).c_str(), Wide(to).c_str()))
        return true;
    error = "cannot rename it: " + WindowsErrorText(GetLastError());
    return false;
}

std::string FindSimulatorFile(const std::string& folder, const std::string& relative)
{
    std::string path = PathUnder(folder, relative);
    return IsFile(path) ? path : std::string();
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Wide(PathUnder(folder, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = Utf8(entry.cFileName, std::wcslen(entry.cFileName));
        if (name == "." || name == "..")
            continue;
        FolderEntry found;
        found.name = name;
        found.folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        found.link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(found);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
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

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

bool FileSize(std::FILE* file, std::uint64_t& size)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0)
        return false;
    size = static_cast<std::uint64_t>(end);
    return true;
}

bool SeekTo(std::FILE* file, std::uint64_t offset)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = std::string("cannot rename it: ") + std::strerror(errno);
    return false;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return false;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry found;
        found.name = name;
        struct stat status;
        if (lstat(PathUnder(folder, name).c_str(), &status) == 0) {
            found.link = S_ISLNK(status.st_mode);
            found.folder = S_ISDIR(status.st_mode);
            // A link to a folder is a folder that is never followed.
            struct stat target;
            if (found.link && stat(PathUnder(folder, name).c_str(), &target) == 0)
                found.folder = S_ISDIR(target.st_mode);
        }
        entries.push_back(found);
    }
    closedir(listing);
    return true;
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

bool CanWriteIn(const std::string& folder)
{
    const std::string probe = PathUnder(folder, "kelvara-doctor-write-test.tmp");
    std::FILE* file = OpenFile(probe, "wb");
    if (file == nullptr)
        return false;
    std::fclose(file);
#if defined(_WIN32)
    DeleteFileW(Wide(probe).c_str());
#else
    std::remove(probe.c_str());
#endif
    return true;
}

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
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        const int code = errno;
        error = !IsFile(path) ? "no such file"
                              : std::string("cannot read: ") +
                                    (code != 0 ? std::strerror(code) : "open failed");
        return false;
    }
    std::uint64_t size = 0;
    if (!FileSize(file, size)) {
        std::fclose(file);
        error = "cannot read: cannot tell its size";
        return false;
    }
    fileSize = size;
    data.resize(static_cast<size_t>(size < limit ? size : limit));
    const bool read = data.empty() || std::fread(data.data(), 1, data.size(), file) == data.size();
    std::fclose(file);
    if (!read) {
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

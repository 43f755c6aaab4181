// The doctor's questions to the file system on Windows, through the
// wide-character API: see FileChecks.h.

#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace doctor {

namespace {

constexpr char kSeparator = '\\';

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesW(LongPath(path).c_str());
}

}  // namespace

std::wstring LongPath(const std::string& path)
{
    // Past MAX_PATH the file functions take a path only in its \\?\ form:
    // absolute, with backslashes and nothing to resolve (no . or ..).
    const std::wstring wide = Wide(path);
    if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0)
        return wide;
    std::vector<wchar_t> full(32768);
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return wide;
    const std::wstring absolute(full.data(), length);
    if (absolute.size() > 2 && absolute[1] == L':' && absolute[2] == L'\\')
        return L"\\\\?\\" + absolute;
    if (absolute.compare(0, 2, L"\\\\") == 0)  // \\server\share\...
        return L"\\\\?\\UNC\\" + absolute.substr(2);
    return wide;
}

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
    const HANDLE search = FindFirstFileW(LongPath(PathUnder(path, "*")).c_str(), &entry);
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
    return _wfopen(LongPath(path).c_str(), Wide(mode).c_str());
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
    if (MoveFileW(LongPath(from).c_str(), LongPath(to).c_str()))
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
    const HANDLE search = FindFirstFileW(LongPath(PathUnder(folder, "*")).c_str(), &entry);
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


bool DecodeName(std::string_view bytes, unsigned codePage, std::string& utf8)
{
    utf8.clear();
    if (bytes.empty())
        return true;
    const UINT page = codePage != 0 ? codePage : GetACP();
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        &wide[0], length);
    utf8 = Utf8(wide);
    return true;
}

std::string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = L"";
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return length > 0 && length <= MAX_PATH ? Utf8(folder, length) : std::string(".");
}

unsigned OwnCodePage()
{
    return GetACP();
}

char PathSeparator()
{
    return kSeparator;
}

bool ModifiedTime(const std::string& path, std::uint64_t& ticks)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data))
        return false;
    ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
            data.ftLastWriteTime.dwLowDateTime;
    return true;
}

std::vector<std::string> SystemFolders(int bits)
{
    std::vector<std::string> folders;
    wchar_t folder[MAX_PATH];
    // A 32-bit program on 64-bit Windows finds its system libraries in
    // SysWOW64, which it sees as System32; a 64-bit one in System32 itself.
    UINT length = 0;
    if (bits == 32 && sizeof(void*) == 8)
        length = GetSystemWow64DirectoryW(folder, MAX_PATH);
    else if (bits == 64 && sizeof(void*) == 4) {
        length = GetWindowsDirectoryW(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            folders.push_back(Utf8(folder, length) + "\\Sysnative");
        length = 0;
    } else
        length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders.push_back(Utf8(folder, length));
    length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders.push_back(Utf8(folder, length));
    return folders;
}

std::string DocumentsFolder()
{
    wchar_t* path = nullptr;
    std::string folder;
    // FOLDERID_Documents, named here rather than linked from libuuid.
    static const GUID kDocuments = {0xFDD39AD0, 0x238F, 0x46AF,
                                    {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
    if (SUCCEEDED(SHGetKnownFolderPath(kDocuments, 0, nullptr, &path)) && path != nullptr)
        folder = Utf8(path, std::wcslen(path));
    CoTaskMemFree(path);
    return folder;
}

bool CodePageKnown(unsigned codePage)
{
    return codePage == CP_UTF8 || IsValidCodePage(codePage) != 0;
}

bool EncodeName(const std::string& utf8, unsigned codePage, std::string& bytes)
{
    bytes = utf8;
    const std::wstring wide = Wide(utf8);
    if (wide.empty())
        return true;
    const UINT page = codePage != 0 ? codePage : GetACP();
    if (page == CP_UTF8)
        return true;
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(),
                                           static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                           &lost);
    if (length <= 0 || lost)
        return false;
    std::string encoded(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        &encoded[0], length, nullptr, &lost);
    if (lost)
        return false;
    bytes = encoded;
    return true;
}

}  // namespace doctor

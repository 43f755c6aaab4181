// Places.h on Windows: the shell's link interface, the VirtualStore, and
// folders by their file ID.

#include "Places.h"

#include "FileChecks.h"

#include <cstring>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace doctor {

namespace {

// The shell link's class and interfaces, named here rather than linked from
// libuuid, whose one object holds every GUID of Windows (40 KB).
constexpr GUID kShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::string environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? Utf8(value, length) : std::string();
}

// `path` opened to read its attributes, through links unless `flags` says
// otherwise.
HANDLE openToRead(const std::wstring& path, DWORD flags)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Where the link or junction `path` points, as it is written in it; "" when
// it cannot be read. Its reparse data: a tag, then for a symbolic link
// (0xA000000C) and a junction (0xA0000003) the offsets and lengths of the
// name to substitute and the name to print, in bytes, after 8 (a link has a
// flags field more).
std::string linkTarget(const std::wstring& path)
{
    HANDLE file = openToRead(path, FILE_FLAG_OPEN_REPARSE_POINT);
    std::vector<unsigned char> buffer(16 * 1024);  // MAXIMUM_REPARSE_DATA_BUFFER_SIZE
    unsigned char* const data = buffer.data();
    DWORD got = 0;
    constexpr DWORD kGetReparsePoint = 0x000900A8;  // FSCTL_GET_REPARSE_POINT
    const BOOL read = file != INVALID_HANDLE_VALUE &&
                      DeviceIoControl(file, kGetReparsePoint, nullptr, 0, data,
                                      static_cast<DWORD>(buffer.size()), &got, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    const auto u16 = [](const unsigned char* at) { return size_t{at[0]} | size_t{at[1]} << 8; };
    DWORD tag = 0;
    std::memcpy(&tag, data, sizeof tag);
    if (!read || got < 16 || (tag != 0xA000000Cu && tag != 0xA0000003u))
        return "";
    const size_t names = tag == 0xA000000Cu ? 20 : 16;
    // The name to print when there is one, else the one to substitute.
    const bool printed = u16(data + 14) != 0;
    const size_t offset = u16(data + (printed ? 12 : 8)), length = u16(data + (printed ? 14 : 10));
    if (names + offset + length > got || length % 2 != 0)
        return "";
    std::wstring target(length / 2, L'\0');
    std::memcpy(&target[0], data + names + offset, length);
    if (target.compare(0, 4, L"\\??\\") == 0)
        target.erase(0, 4);
    return Utf8(target);
}

}  // namespace

bool ReadShortcut(const std::string& lnk, std::string& target, std::string& arguments,
                  std::string& startFolder, std::string& error)
{
    target.clear();
    arguments.clear();
    startFolder.clear();
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    HRESULT result = CoCreateInstance(kShellLink, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                      reinterpret_cast<void**>(&link));
    if (SUCCEEDED(result))
        result = link->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result))
        result = file->Load(Wide(lnk).c_str(), STGM_READ);
    wchar_t text[32768 / 2];
    if (SUCCEEDED(result)) {
        // The target as the link holds it, environment variables expanded.
        result = link->GetPath(text, MAX_PATH * 4, nullptr, 0);
        if (result == S_OK && text[0] != 0)
            target = Utf8(text);
        if (SUCCEEDED(link->GetArguments(text, sizeof text / sizeof text[0])))
            arguments = Utf8(text);
        if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 4)))
            startFolder = Utf8(text);
    }
    if (FAILED(result))
        error = WindowsErrorText(static_cast<unsigned long>(result));
    else if (target.empty())
        error = "it names no file (a shortcut to an app or a web page)";
    if (file != nullptr)
        file->Release();
    if (link != nullptr)
        link->Release();
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return !target.empty();
}

std::string VirtualStoreTwin(const std::string& path)
{
    const std::string localAppData = environment(L"LOCALAPPDATA");
    if (localAppData.empty())
        return "";
    std::vector<std::string> protectedFolders;
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432",
                                L"SystemRoot", L"ProgramData"}) {
        const std::string folder = environment(name);
        if (!folder.empty())
            protectedFolders.push_back(folder);
    }
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(Wide(path).c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4)
        return "";
    const std::string twin = VirtualStorePath(Utf8(full, length), localAppData + "\\VirtualStore",
                                              protectedFolders);
    return !twin.empty() && Exists(twin) ? twin : "";
}

bool EnterFolder(const std::string& path, bool isLink, FolderVisits& visited,
                 LinkNotFollowed& why)
{
    const std::wstring wide = Wide(path);
    why = LinkNotFollowed();
    why.path = path;
    // Opened as Windows opens it for a program: through every link.
    HANDLE folder = openToRead(wide, 0);
    if (folder == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        why.target = isLink ? linkTarget(wide) : std::string();
        why.why = failure == ERROR_ACCESS_DENIED || failure == ERROR_SHARING_VIOLATION
                      ? LinkNotFollowed::Why::Denied
                      : LinkNotFollowed::Why::Broken;
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information) != 0;
    if (isLink) {
        wchar_t resolved[MAX_PATH * 4];
        const DWORD length = GetFinalPathNameByHandleW(folder, resolved, MAX_PATH * 4, 0);
        if (length > 0 && length < MAX_PATH * 4) {
            std::wstring text(resolved, length);
            if (text.compare(0, 4, L"\\\\?\\") == 0)
                text.erase(0, 4);
            why.target = Utf8(text);
        } else {
            why.target = linkTarget(wide);
        }
    }
    CloseHandle(folder);
    if (!known)
        return true;  // no identity to go by: walked, as Windows would
    return visited.Visit(information.dwVolumeSerialNumber,
                         (std::uint64_t{information.nFileIndexHigh} << 32) |
                             information.nFileIndexLow,
                         why);
}

}  // namespace doctor

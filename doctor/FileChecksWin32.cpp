// The doctor's questions to the file system on Windows, through the
// wide-character API: see FileChecks.h.

#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

namespace doctor {

namespace {

// `convert(text, size)` called to measure (null text) and then to fill, as
// the system's conversions between code pages are.
template <typename Char, typename Convert>
std::basic_string<Char> converted(Convert convert)
{
    // A failed measurement and an empty input both end as an empty string, so a caller that must
    // tell them apart has to look at its input.
    const int length = convert(nullptr, 0);
    std::basic_string<Char> text(static_cast<size_t>(length > 0 ? length : 0), Char());
    if (length > 0)
        convert(&text[0], length);
    return text;
}

}  // namespace

std::wstring LongPath(const std::string& path)
{
    // Past MAX_PATH the file functions take a path only in its \\?\ form:
    // absolute, with backslashes and nothing to resolve (no . or ..).
    const std::wstring wide = Wide(path);
    // MAX_PATH is 260, so paths shorter than 248 units go through unchanged. A path already in the
    // long form must not get the prefix twice.
    if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0)
        return wide;
    std::vector<wchar_t> full(32768);
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()),
                                          full.data(), nullptr);
    // When the buffer is too small the call answers the size it needs, not a length, so such a
    // value must not be used to read the buffer. The path then goes on as it was given.
    if (length == 0 || length >= full.size())
        return wide;
    const std::wstring absolute(full.data(), length);
    // C:\a\b becomes \\?\C:\a\b.
    if (absolute.size() > 2 && absolute[1] == L':' && absolute[2] == L'\\')
        return L"\\\\?\\" + absolute;
    // A network path needs UNC in place of its two leading backslashes: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (absolute.compare(0, 2, L"\\\\") == 0)  // \\server\share\...
        return L"\\\\?\\UNC\\" + absolute.substr(2);
    return wide;
}

std::wstring Wide(const std::string& text)
{
    return converted<wchar_t>([&](wchar_t* wide, int length) {
        // The length is passed explicitly, so the result counts no terminating null. An empty text
        // makes the call answer 0, which gives an empty string.
        return MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide,
                                   length);
    });
}

std::string Utf8(const wchar_t* text, size_t length)
{
    return converted<char>([&](char* utf8, int size) {
        // For CP_UTF8 the last two arguments must be null, or the call fails.
        return WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8, size,
                                   nullptr, nullptr);
    });
}

std::string Utf8(const std::wstring& text)
{
    return Utf8(text.data(), text.size());
}

std::string WindowsErrorText(unsigned long code)
{
    wchar_t text[512] = L"";
    // System messages may hold inserts such as %1, and there are no arguments to fill them, so
    // they are left as they stand. A code without a message gives length 0.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
        sizeof text / sizeof text[0], nullptr);
    std::string message = Utf8(text, length);
    // System messages end in a full stop and a line break. Without them the text fits inside a
    // longer sentence: "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    char number[32];
    std::snprintf(number, sizeof number, "Windows error %lu", code);
    return message.empty() ? std::string(number) : message;
}

bool Examine(const std::string& path, PathFacts& facts)
{
    facts = PathFacts();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD failure = GetLastError();
        // Either the name or a folder on the way to it is not there. Both settle the question,
        // with facts.exists left false; other failures leave it open.
        return failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
    }
    facts.exists = true;
    facts.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low 5
    // give 4294967301 bytes.
    facts.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    // FILETIME counts steps of 100 ns since 1601, unlike the POSIX ticks.
    facts.ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                  data.ftLastWriteTime.dwLowDateTime;
    return true;
}

std::string LastErrorText()
{
    return WindowsErrorText(GetLastError());
}

bool HeldOpen(const std::string& path)
{
    // Opened for deletion, as a rename needs, and refused.
    HANDLE file = CreateFileW(LongPath(path).c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // This handle shares everything, so a sharing violation means that another open handle does
    // not allow deletion. A missing file or a denied right answers false. The answer holds only
    // for the moment of asking.
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    return _wfopen(LongPath(path).c_str(), Wide(mode).c_str());
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error)
{
    // MoveFileW fails when a file named `to` already exists, while the POSIX rename replaces it.
    if (MoveFileW(LongPath(from).c_str(), LongPath(to).c_str()))
        return true;
    error = "cannot rename it: " + WindowsErrorText(GetLastError());
    return false;
}

std::string FindSimulatorFile(const std::string& folder, const std::string& relative)
{
    // Windows itself ignores case in names, so no search part by part is needed.
    std::string path = PathUnder(folder, relative);
    return IsFile(path) ? path : std::string();
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(LongPath(PathUnder(folder, "*")).c_str(), &entry);
    // A folder with no entries at all, such as the root of an empty drive, is a successful listing
    // of nothing.
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    // FindFirstFileW has already filled in the first entry, so the test comes last. The continue
    // below jumps to that test and so still moves on to the next entry.
    do {
        const std::string name = Utf8(entry.cFileName);
        if (name == "." || name == "..")
            continue;
        FolderEntry found;
        found.name = name;
        found.folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link to a folder carries both attributes, so it is marked as folder and link, as on
        // POSIX.
        found.link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(found);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

bool DecodeName(std::string_view bytes, unsigned codePage, std::string& utf8)
{
    const UINT page = codePage != 0 ? codePage : GetACP();
    utf8 = Utf8(converted<wchar_t>([&](wchar_t* wide, int length) {
        // Bytes that the code page does not have make the call fail instead of turning into
        // substitutes. The text is then empty, which is how the return below recognises a failure.
        return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(),
                                   static_cast<int>(bytes.size()), wide, length);
    }));
    return bytes.empty() || !utf8.empty();
}

std::string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = L"";
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A length above MAX_PATH is the size the call would have needed, not a path.
    return length > 0 && length <= MAX_PATH ? Utf8(folder, length) : std::string(".");
}

unsigned OwnCodePage()
{
    return GetACP();
}

std::vector<std::string> SystemFolders(int bits)
{
    const auto folder = [](UINT(WINAPI * get)(LPWSTR, UINT)) {
        wchar_t path[MAX_PATH];
        const UINT length = get(path, MAX_PATH);
        // On success the length leaves out the terminating null, so it stays below MAX_PATH; a
        // larger value is the size needed.
        return length > 0 && length < MAX_PATH ? Utf8(path, length) : std::string();
    };
    // A 32-bit program on 64-bit Windows finds its system libraries in
    // SysWOW64, which it sees as System32; a 64-bit one in System32 itself,
    // which a 32-bit program sees as Sysnative.
    const std::string windows = folder(GetWindowsDirectoryW);
    std::string system = folder(GetSystemDirectoryW);
    // The size of a pointer is the doctor's own width, `bits` the width asked about. Where the two
    // agree, GetSystemDirectoryW's answer stands.
    if (bits == 32 && sizeof(void*) == 8)
        system = folder(GetSystemWow64DirectoryW);
    else if (bits == 64 && sizeof(void*) == 4)
        system = windows.empty() ? std::string() : windows + "\\Sysnative";
    std::vector<std::string> folders;
    for (const std::string& found : {system, windows})
        if (!found.empty())
            folders.push_back(found);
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
        folder = Utf8(path);
    // The system allocates the path, and it has to be freed here even when the call failed; null
    // is accepted.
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
    const UINT page = codePage != 0 ? codePage : GetACP();
    // UTF-8 must leave here: the conversion below passes `lost`, which the system refuses for
    // CP_UTF8.
    if (wide.empty() || page == CP_UTF8)
        return true;
    BOOL lost = FALSE;
    const std::string encoded = converted<char>([&](char* text, int length) {
        // Without this flag a character may be replaced by a similar one with `lost` still FALSE,
        // and the bytes would then name another file.
        return WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(),
                                   static_cast<int>(wide.size()), text, length, nullptr, &lost);
    });
    if (encoded.empty() || lost)
        return false;
    bytes = encoded;
    return true;
}

}  // namespace doctor

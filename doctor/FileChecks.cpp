// The doctor's questions to the file system that are the same on every
// system: see FileChecks.h. The rest is in FileChecksWin32.cpp and
// FileChecksPosix.cpp.

#include "FileChecks.h"

#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace doctor {

bool SeekTo(std::FILE* file, std::uint64_t offset)
{
    // The 64-bit seek reaches past 2 GB even where `long` has 32 bits, as on Windows.
    return fseeko64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

bool CanWriteIn(const std::string& folder)
{
    const std::string probe = PathUnder(folder, "kelvara-doctor-write-test.tmp");
    std::FILE* file = OpenFile(probe, "wb");
    if (file == nullptr)
        return false;
    // Closed before the removal, since Windows does not delete a file that is still open this way.
    std::fclose(file);
#if defined(_WIN32)
    // The wide call is needed because `std::remove` would take the UTF-8 path as text in the ANSI
    // code page.
    DeleteFileW(Wide(probe).c_str());
#else
    std::remove(probe.c_str());
#endif
    return true;
}

bool IsFile(const std::string& path)
{
    PathFacts facts;
    // A path that cannot be examined counts as no, here and in the two functions below, so false
    // does not prove that nothing is there.
    return Examine(path, facts) && facts.exists && !facts.folder;
}

bool IsFolder(const std::string& path)
{
    PathFacts facts;
    return Examine(path, facts) && facts.folder;
}

bool Exists(const std::string& path)
{
    PathFacts facts;
    return Examine(path, facts) && facts.exists;
}

bool ModifiedTime(const std::string& path, std::uint64_t& ticks)
{
    PathFacts facts;
    if (!Examine(path, facts) || !facts.exists)
        return false;
    ticks = facts.ticks;
    return true;
}

bool CheckFolder(const std::string& path, std::string& error)
{
    PathFacts facts;
    std::vector<FolderEntry> entries;
    // The order gives the most exact reason, and `LastErrorText` is asked straight after the call
    // that failed. The entries themselves are dropped; listing them is the test of readability.
    if (!Examine(path, facts))
        error = "cannot read folder: " + LastErrorText();
    else if (!facts.exists)
        error = "no such folder";
    else if (!facts.folder)
        error = "not a folder";
    else if (!ListFolder(path, entries))
        error = "cannot read folder: " + LastErrorText();
    else
        return true;
    return false;
}

bool NameEndsWith(const std::string& path, const char* ending)
{
    const size_t length = std::strlen(ending);
    // The length test comes first so that the subtraction cannot wrap. Only the path is lowered:
    // "Engine.DLL" matches ".dll", but an ending given as ".DLL" never matches.
    return path.size() >= length && Lower(path.substr(path.size() - length)) == ending;
}

std::FILE* OpenForReading(const std::string& path, std::uint64_t& size, std::string& error)
{
    // Asked first because on POSIX systems opening a folder for reading can succeed.
    if (IsFolder(path)) {
        error = "a folder";
        return nullptr;
    }
    // Cleared so that an older error is not reported if the open fails without setting one.
    errno = 0;
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        // Saved before `IsFile`, whose own system calls may change `errno`.
        const int code = errno;
        error = !IsFile(path) ? "no such file"
                              : std::string("cannot read: ") +
                                    (code != 0 ? std::strerror(code) : "open failed");
        return nullptr;
    }
    const long long end = fseeko64(file, 0, SEEK_END) == 0 ? ftello64(file) : -1;
    // Goes back to the start so the caller reads from the first byte. From here on the file is
    // closed on failure; on success the caller must close it.
    if (end < 0 || fseeko64(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        error = "cannot read: cannot tell its size";
        return nullptr;
    }
    size = static_cast<std::uint64_t>(end);
    return file;
}

bool ReadFileStart(const std::string& path, std::uint64_t limit, std::vector<unsigned char>& data,
                   std::uint64_t& fileSize, std::string& error)
{
    std::FILE* file = OpenForReading(path, fileSize, error);
    if (file == nullptr)
        return false;
    // A 10000-byte file with a limit of 4096 gives 4096 bytes, while `fileSize` stays 10000.
    data.resize(static_cast<size_t>(fileSize < limit ? fileSize : limit));
    // An empty file, or a limit of 0, succeeds without a read. Fewer bytes than expected count as
    // an error.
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
    // The system's separator between a folder and its entries.
#if defined(_WIN32)
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    std::string path = folder;
    // An empty folder gets no separator, which would turn a relative path into one from the root.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += kSeparator;
    // Only `relative` has its slashes converted; `folder` is kept as given.
    for (const char c : relative)
        path += (c == '/' || c == '\\') ? kSeparator : c;
    return path;
}

std::vector<std::string> PathParts(const std::string& relative)
{
    std::vector<std::string> parts;
    // The last part ends at the path's size, so `start` becomes size + 1 and the loop stops.
    // "a//./b" gives "a" and "b"; ".." is kept as a part.
    for (size_t start = 0; start <= relative.size();) {
        const size_t end = std::min(relative.find_first_of("/\\", start), relative.size());
        const std::string part = relative.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

}  // namespace doctor

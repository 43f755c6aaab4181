// The doctor's questions to the file system on POSIX systems: see
// FileChecks.h. Names are bytes, taken as UTF-8.

#include "FileChecks.h"

#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace doctor {

// True means the question was settled, not that the file exists: a missing path answers true with
// facts.exists false. Other failures, such as a folder that may not be searched, answer false.
bool Examine(const std::string& path, PathFacts& facts)
{
    facts = PathFacts();
    struct stat status {};
    // Links are followed, so the facts are the target's, and a link to nothing counts as missing.
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    facts.exists = true;
    facts.folder = S_ISDIR(status.st_mode);
    facts.size = static_cast<std::uint64_t>(status.st_size);
    // Nanoseconds since 1970: 2 s and 5 ns give 2000000005. Windows counts in other units, so
    // ticks compare only within one platform. The cast comes first so that the product is made in
    // 64 bits.
    facts.ticks = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                  static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
    return true;
}

std::string LastErrorText()
{
    // Later calls may overwrite errno, so this has to be asked right after the failure.
    return std::strerror(errno);
}

bool HeldOpen(const std::string&)
{
    return false;  // a file open elsewhere can still be renamed
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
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
    // opendir refuses an empty name, so the current folder is named outright.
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
        // lstat looks at the entry itself, which is what reveals a link. If it fails, the entry is
        // still listed, without these facts.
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

// Finds a file whose spelling differs in case, one path part at a time: with sound/HORN.WAV on
// disk, the parts Sound and Horn.wav lead to it, spelled as on disk. The answer is empty when a
// part has no match or the end is not a file.
std::string FindSimulatorFile(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    for (const std::string& part : PathParts(relative)) {
        const std::string exact = PathUnder(path, part);
        // The exact spelling wins over variants in case and spares reading the folder.
        if (part == ".." || Exists(exact)) {
            path = exact;
            continue;
        }
        // Names only: what each entry is matters only for the one that matches.
        DIR* listing = opendir(path.c_str());
        std::string match;
        while (listing != nullptr && match.empty()) {
            const dirent* entry = readdir(listing);
            if (entry == nullptr)
                break;
            // The name is copied because closedir ends the entry's life. The first match in
            // listing order ends the loop.
            if (strcasecmp(entry->d_name, part.c_str()) == 0)
                match = entry->d_name;
        }
        if (listing != nullptr)
            closedir(listing);
        if (match.empty())
            return {};
        path = PathUnder(path, match);
    }
    return IsFile(path) ? path : std::string();
}

bool DecodeName(std::string_view bytes, unsigned codePage, std::string& utf8)
{
    // Only UTF-8, and ASCII as part of every code page, is known here.
    utf8 = std::string(bytes);
    // Without the cast, a byte such as 0xE9 is negative where char is signed and would pass as
    // ASCII. Empty input counts as ASCII.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // On false, utf8 still holds the raw bytes, so the answer must be looked at first.
    return ascii || ((codePage == 0 || codePage == 65001) && IsUtf8BeyondAscii(bytes));
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

unsigned OwnCodePage()
{
    return 65001;
}

std::vector<std::string> SystemFolders(int)
{
    return {};
}

std::string DocumentsFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    const std::string documents = PathUnder(home, "Documents");
    return IsFolder(documents) ? documents : std::string();
}

bool CodePageKnown(unsigned codePage)
{
    // Known does not mean convertible here: 1252 is in the list, yet DecodeName refuses its bytes
    // beyond ASCII.
    return codePage == 65001 || codePage == 20127 || codePage == 1252 || codePage == 1251 ||
           codePage == 1250 || codePage == 932 || codePage == 936 || codePage == 949 ||
           codePage == 950 || codePage == 437 || codePage == 850 || codePage == 28591;
}

bool EncodeName(const std::string& utf8, unsigned, std::string& bytes)
{
    bytes = utf8;  // names are UTF-8 here
    return true;
}

}  // namespace doctor

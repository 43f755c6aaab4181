// The doctor's questions to the file system on POSIX systems: see
// FileChecks.h. Names are bytes, taken as UTF-8.

#include "FileChecks.h"

#include "Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doctor {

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


bool DecodeName(std::string_view bytes, unsigned codePage, std::string& utf8)
{
    // Only UTF-8 (and ASCII, its part) is known here.
    utf8 = std::string(bytes);
    if (codePage != 0 && codePage != 65001) {
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    }
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return ascii || IsUtf8BeyondAscii(bytes);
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

char PathSeparator()
{
    return kSeparator;
}

bool ModifiedTime(const std::string& path, std::uint64_t& ticks)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    ticks = static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
            static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
    return true;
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

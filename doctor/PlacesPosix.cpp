// Places.h on POSIX systems: no shortcuts and no VirtualStore; folders by
// device and inode.

#include "Places.h"

#include <cerrno>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace doctor {

bool ReadShortcut(const std::string&, std::string&, std::string&, std::string&, std::string& error)
{
    // The other outputs keep whatever the caller had in them.
    error = "shortcuts are read on Windows only";
    return false;
}

std::string VirtualStoreTwin(const std::string&)
{
    return "";
}

bool EnterFolder(const std::string& path, bool isLink, FolderVisits& visited,
                 LinkNotFollowed& why)
{
    why = LinkNotFollowed();
    why.path = path;
    if (isLink) {
        char target[PATH_MAX];
        // readlink adds no NUL, so the text is taken by its length; when it fails, the target
        // stays empty and stat below still decides the result.
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0)
            why.target.assign(target, static_cast<size_t>(length));
    }
    struct stat status {};
    // stat follows links, so a link has the same device and inode as the folder it leads to, and
    // Visit sees a way back as a loop.
    if (stat(path.c_str(), &status) != 0) {
        why.why = errno == EACCES ? LinkNotFollowed::Why::Denied : LinkNotFollowed::Why::Broken;
        return false;
    }
    return visited.Visit(static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino), why);
}

}  // namespace doctor

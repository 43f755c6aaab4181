// The system-independent rules of Places.h.

#include "Places.h"

#include <algorithm>
#include <cctype>

namespace doctor {

namespace {

bool sameCharacter(char a, char b)
{
    if ((a == '\\' || a == '/') && (b == '\\' || b == '/'))
        return true;
    // tolower is defined only for unsigned char values and EOF, so a byte of a non-ASCII name,
    // negative where char is signed, is cast first.
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::string VirtualStorePath(const std::string& path, const std::string& virtualStore,
                             const std::vector<std::string>& protectedFolders)
{
    // C:\Program Files (x86)\Sim\x.txt -> <VirtualStore>\Program Files (x86)\Sim\x.txt
    if (path.size() < 3 || path[1] != ':' || virtualStore.empty())
        return "";
    for (std::string folder : protectedFolders) {
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
            folder.pop_back();
        // The size checks come first because they keep path[folder.size()] and std::equal inside
        // path; they also drop a trimmed drive root such as C:, whose 2 characters would match the
        // whole drive. Asking for a separator after the folder keeps C:\Program Files from
        // matching C:\Program Files (x86)\Sim.
        if (folder.size() < 3 || path.size() <= folder.size() + 1 ||
            (path[folder.size()] != '\\' && path[folder.size()] != '/') ||
            !std::equal(folder.begin(), folder.end(), path.begin(), sameCharacter))
            continue;
        std::string twin = virtualStore;
        if (twin.back() != '\\' && twin.back() != '/')
            twin += '\\';
        return twin + path.substr(3);
    }
    return "";
}

bool FolderVisits::Visit(std::uint64_t volume, std::uint64_t file, LinkNotFollowed& why)
{
    const std::pair<std::uint64_t, std::uint64_t> identity(volume, file);
    // One search gives both the possible match and the position where inserting keeps the pairs
    // sorted, which the next search relies on.
    const auto at = std::lower_bound(seen.begin(), seen.end(), identity);
    if (at != seen.end() && *at == identity) {
        why.why = LinkNotFollowed::Why::Loop;
        return false;
    }
    seen.insert(at, identity);
    return true;
}

}  // namespace doctor

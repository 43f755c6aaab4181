// Looking for an add-on's imports as the loader would: see AddOnImports.h.

#include "AddOnImports.h"

#include "FileChecks.h"
#include "ProgramFile.h"
#include "Text.h"

#include <cstdlib>

namespace doctor {

namespace {

// The system's libraries and those of run-times every player has, lower
// case, without ".dll"; DirectX 9's helpers (d3dx9_24 to d3dx9_43) by rule.
constexpr const char* kSystemLibraries[] = {
    "advapi32", "avrt", "bcrypt", "cfgmgr32", "comctl32", "comdlg32", "crypt32", "d2d1",
    "d3d10", "d3d10_1", "d3d11", "d3d12", "d3d8", "d3d9", "d3dcompiler_43", "d3dcompiler_47",
    "d3dx10_43", "d3dx11_43", "dbghelp", "ddraw", "dinput", "dinput8", "dnsapi", "dsound", "dwmapi",
    "dwrite", "dxgi", "dxguid", "gdi32", "gdiplus", "glu32", "hid", "imagehlp", "imm32",
    "iphlpapi", "kernel32", "kernelbase", "mfc140", "mfc140u", "mpr", "msacm32", "msimg32",
    "msvcp100", "msvcp110", "msvcp120", "msvcp140", "msvcp140_1", "msvcp140_2",
    "msvcp140_atomic_wait", "msvcp140_codecvt_ids", "msvcp60", "msvcp70", "msvcp71",
    "msvcp80", "msvcp90", "msvcr100", "msvcr110", "msvcr120", "msvcr70", "msvcr71",
    "msvcr80", "msvcr90", "msvcrt", "mswsock", "netapi32", "normaliz", "ntdll", "odbc32",
    "ole32", "oleacc", "oleaut32", "opengl32", "powrprof", "psapi", "rpcrt4", "secur32",
    "setupapi", "shcore", "shell32", "shlwapi", "ucrtbase", "urlmon", "user32", "userenv",
    "usp10", "uxtheme", "vcomp140", "vcruntime140", "vcruntime140_1", "version", "winhttp",
    "wininet", "winmm", "winspool", "wintrust", "wldap32", "ws2_32", "wsock32", "wtsapi32",
    "xaudio2_7", "xaudio2_8", "xaudio2_9", "xinput1_1", "xinput1_2", "xinput1_3",
    "xinput1_4", "xinput9_1_0",
};

// The name without its extension (".dll", ".drv"), lower case.
std::string stem(const std::string& name)
{
    std::string text = Lower(name);
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && (text.compare(dot, 4, ".dll") == 0 ||
                                     text.compare(dot, 4, ".drv") == 0))
        text.resize(dot);
    return text;
}

// The bitness of the library at `path`; 0 when it is none or cannot be read.
int bitsOf(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, 64 * 1024, data, size, error))
        return 0;
    ProgramImage image;
    return ReadProgramImage(data.data(), data.size(), kHeadersOnly, image) && image.windows
               ? image.bits
               : 0;
}

std::string folderPart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A copy of the library under `name`, found elsewhere, that a copy into
// the program's folder would give a classic add-on of `bits` lacking it.
void offerCopy(Evidence& e, const std::string& name, int bits)
{
    const std::string to = PathUnder(e.simulator.folder, name);
    const LibraryCopy* found = nullptr;
    for (const LibraryCopy& copy : e.copies) {
        const bool fits = copy.image.shape == ImageShape::Library &&
                          (bits == 0 || copy.image.bits == 0 || copy.image.bits == bits);
        if (fits && Lower(copy.fileName) == Lower(name) && (found == nullptr || copy.path < found->path))
            found = &copy;
    }
    for (const Whereabouts& known : e.whereabouts) {
        if (known.to == to)
            return;
    }
    if (found != nullptr)
        e.whereabouts.push_back({WhereKind::LibraryElsewhere, to, found->path, found->path, to, kNone});
}

}  // namespace

bool IsCopyName(const std::string& name)
{
    return StartsWith(Lower(name), "dynamickelvara");
}

bool IsSystemLibrary(const std::string& name)
{
    const std::string library = stem(name);
    if (StartsWith(library, "api-ms-win-") || StartsWith(library, "ext-ms-"))
        return true;
    if (ImportKindOf(name) != ImportKind::OwnLibrary)
        return false;
    for (const char* known : kSystemLibraries) {
        if (library == known)
            return true;
    }
    const int helper = StartsWith(library, "d3dx9_") && library.size() == 8 ? std::atoi(&library[6]) : 0;
    return helper >= 24 && helper <= 43;
}

ImportKind ImportKindOf(const std::string& name)
{
    const std::string library = stem(name);
    // Visual Studio's debug run-times end in "d": MSVCP140D, VCRUNTIME140D,
    // ucrtbased, MSVCR120D, mfc140ud.
    static const char* const kDebug[] = {"ucrtbased", "vcruntime140d", "vcruntime140_1d",
                                         "msvcp140d", "msvcp140_1d", "msvcp140_2d",
                                         "concrt140d", "vcomp140d", "mfc140d", "mfc140ud"};
    for (const char* debug : kDebug) {
        if (library == debug)
            return ImportKind::DebugRuntime;
    }
    if ((StartsWith(library, "msvcr") || StartsWith(library, "msvcp")) && library.size() > 6 &&
        library.back() == 'd' && library[library.size() - 2] >= '0' &&
        library[library.size() - 2] <= '9')
        return ImportKind::DebugRuntime;  // msvcr100d, msvcp120d
    if (StartsWith(library, "libgcc_s_") || StartsWith(library, "libstdc++-") ||
        StartsWith(library, "libwinpthread-") || StartsWith(library, "libgomp-") ||
        StartsWith(library, "libssp-") || StartsWith(library, "libquadmath-"))
        return ImportKind::MinGwRuntime;
    return ImportKind::OwnLibrary;
}

std::vector<MissingImport> MissingImportsOf(const std::vector<std::string>& imports, int bits,
                                            const std::vector<std::string>& folders,
                                            std::ptrdiff_t ownFolders)
{
    std::vector<MissingImport> missing;
    for (const std::string& name : imports) {
        if (IsSystemLibrary(name))
            continue;
        // DynamicKelvara itself is missing only when no copy of that name is
        // anywhere the loader looks: a copy that is there, whatever its
        // bitness or shape, is judged with the copies.
        const bool library = IsCopyName(name);
        bool found = false;
        std::string otherBitness;
        // A run-time only developers have is never the system's, wherever
        // this machine keeps one: only the add-on's folders count for it.
        const ImportKind kind = ImportKindOf(name);
        for (const std::string& folder : folders) {
            if (kind != ImportKind::OwnLibrary && &folder - folders.data() >= ownFolders)
                break;
            const std::string path = FindSimulatorFile(folder, name);
            if (path.empty())
                continue;
            const int its = bitsOf(path);
            if (library || its == 0 || bits == 0 || its == bits) {
                found = true;
                break;
            }
            if (otherBitness.empty())
                otherBitness = path;  // the loader skips it and looks on
        }
        if (!found)
            missing.push_back({name, kind, otherBitness});
    }
    return missing;
}

void FindMissingImports(Evidence& e)
{
    // The folder walked is the program's (launch mode walks the one the
    // trace's header names).
    const std::string& programFolder = e.simulator.folder;
    const std::string modules = PathUnder(e.simulator.folder, "Modules");
    for (AddOn& addOn : e.addOns) {
        if (!addOn.dropped && (e.simulator.folder.empty() || !IsUnder(addOn.path, modules)))
            continue;
        ProgramImage image;
        std::string error;
        if (!ReadProgramFile(addOn.path, image, nullptr, error) || !image.windows)
            continue;  // a native build's libraries are not Windows' to load
        std::vector<std::string> folders;
        if (!programFolder.empty())
            folders.push_back(programFolder);
        folders.push_back(folderPart(addOn.path));
        const std::ptrdiff_t own = static_cast<std::ptrdiff_t>(folders.size());
        const int bits = image.bits != 0 ? image.bits : e.simulator.bits;
        for (const std::string& system : SystemFolders(bits))
            folders.push_back(system);
        addOn.missingImports = MissingImportsOf(image.imports, bits, folders, own);
        for (const MissingImport& import : addOn.missingImports) {
            if (IsCopyName(import.name) && !programFolder.empty())
                offerCopy(e, import.name, bits);
        }
    }
}

}  // namespace doctor

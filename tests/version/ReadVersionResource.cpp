// Reads the version resource of each file named on the command line the way
// Explorer's Properties does (GetFileVersionInfo, VerQueryValue) and checks it
// against the project's version, the version the public header states, and
// the copyright line of LICENSE. Prints one line per file; exit 1 on any
// mismatch.

#include "DynamicKelvara_DLL.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string stringValue(const void* block, const char* name)
{
    // The language and code page the resources are written in: US English, Unicode.
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, path.c_str(), reinterpret_cast<void**>(&text), &length) ||
        text == nullptr)
        return {};
    return std::string(text);
}

bool checkFile(const char* file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, block.data())) {
        std::printf("%s: no version resource\n", file);
        return false;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength) ||
        fixed == nullptr || fixed->dwSignature != VS_FFI_SIGNATURE) {
        std::printf("%s: no fixed version information\n", file);
        return false;
    }
    const DWORD expectedMs = (DWORD(VERSION_MAJOR) << 16) | DWORD(VERSION_MINOR);
    const DWORD expectedLs = DWORD(VERSION_PATCH) << 16;
    const std::string fileVersion = stringValue(block.data(), "FileVersion");
    const std::string productVersion = stringValue(block.data(), "ProductVersion");
    const std::string description = stringValue(block.data(), "FileDescription");
    const std::string productName = stringValue(block.data(), "ProductName");
    const std::string originalName = stringValue(block.data(), "OriginalFilename");
    const std::string copyright = stringValue(block.data(), "LegalCopyright");
    std::string baseName = file;
    baseName.erase(0, baseName.find_last_of("/\\") + 1);
    std::printf("%s: file %lu.%lu.%lu product %lu.%lu.%lu \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"\n", file,
                fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xffff,
                fixed->dwFileVersionLS >> 16, fixed->dwProductVersionMS >> 16,
                fixed->dwProductVersionMS & 0xffff, fixed->dwProductVersionLS >> 16,
                fileVersion.c_str(), productVersion.c_str(), productName.c_str(),
                originalName.c_str(), description.c_str());
    std::printf("  \"%s\"\n", copyright.c_str());
    return fixed->dwFileVersionMS == expectedMs && fixed->dwFileVersionLS == expectedLs &&
           fixed->dwProductVersionMS == expectedMs && fixed->dwProductVersionLS == expectedLs &&
           fileVersion == VERSION_TEXT && productVersion == VERSION_TEXT &&
           productName == "DynamicKelvara" && originalName == baseName && !description.empty() &&
           copyright == COPYRIGHT_LINE;
}

}  // namespace

int main(int argc, char** argv)
{
    // The header a host compiles against states the release it belongs to.
    static_assert(DYNAMICKELVARA_VERSION_MAJOR == VERSION_MAJOR &&
                      DYNAMICKELVARA_VERSION_MINOR == VERSION_MINOR &&
                      DYNAMICKELVARA_VERSION_PATCH == VERSION_PATCH,
                  "DynamicKelvara_DLL.h states another version than the project");
    bool allMatch = argc > 1;
    for (int i = 1; i < argc; ++i)
        allMatch = checkFile(argv[i]) && allMatch;
    return allMatch ? 0 : 1;
}

// Mapping an engine where the system's loader cannot be asked to leave a
// library's code alone (dlopen always runs its initialisers): the file is
// read and the names in its export table collected (ExportTable.cpp), 32-bit
// and 64-bit alike. On Windows the doctor reads a library's file only when it
// is of the other bitness, which the loader refuses to map
// (EngineImageWin32.cpp).
//
// This file is also the doctor's module lookup on other systems: the module
// handle is the set of exported names, and an export that exists answers an
// address that must never be called. The doctor only tests entries for null.

#include "EngineImage.h"
#include "ExportTable.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace doctor {

namespace {

// Engines are a few megabytes at most; anything far larger is not one.
constexpr std::uint64_t kMaxFileSize = 256u * 1024u * 1024u;

bool readFile(const std::string& path, std::vector<unsigned char>& data, std::string& error)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error = errno == ENOENT ? "no such file" : std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "a folder, not a library";
        return false;
    }
    if (static_cast<std::uint64_t>(status.st_size) > kMaxFileSize) {
        error = "not a library (far too large for one)";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read: read error";
        return false;
    }
    return true;
}

}  // namespace

bool ReadEngineFile(const std::string& path, MappedEngine& engine, bool& windowsLibrary,
                    std::string& error)
{
    std::vector<unsigned char> data;
    if (!readFile(path, data, error))
        return false;
    windowsLibrary = data.size() >= 2 && data[0] == 'M' && data[1] == 'Z';
    auto names = new ExportNames;
    if (!ReadExportTable(data.data(), data.size(), *names, engine.kind, engine.bits, error)) {
        delete names;
        return false;
    }
    engine.module = names;
    return true;
}

void ReleaseEngineFile(MappedEngine& engine)
{
    delete static_cast<ExportNames*>(engine.module);
    engine.module = nullptr;
}

bool EngineFileExports(connector::ModuleHandle module, const char* name)
{
    const auto* names = static_cast<const ExportNames*>(module);
    return names != nullptr && names->count(name) != 0;
}

}  // namespace doctor

#if !defined(_WIN32)

namespace doctor {

namespace {

// Stands for every export that exists; the doctor never calls an entry.
void neverCalled() {}

}  // namespace

bool MapEngine(const std::string& path, MappedEngine& engine, std::string& error)
{
    bool windowsLibrary = false;
    return ReadEngineFile(path, engine, windowsLibrary, error);
}

void UnmapEngine(MappedEngine& engine)
{
    ReleaseEngineFile(engine);
}

}  // namespace doctor

namespace connector {

// The doctor never connects, so no engine is ever loaded in its process.
ModuleHandle FindLoadedModule(const char*)
{
    return nullptr;
}

EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    return doctor::EngineFileExports(module, entryName) ? &doctor::neverCalled : nullptr;
}

}  // namespace connector

#endif

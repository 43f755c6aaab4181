// Mapping an engine where the system's loader cannot be asked to leave a
// library's code alone (dlopen always runs its initialisers): the file is
// read and the names in its export table collected (ExportTable.cpp).
//
// This file is also the doctor's module lookup on these systems: the module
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

// Stands for every export that exists; the doctor never calls an entry.
void neverCalled() {}

}  // namespace

bool MapEngine(const std::string& path, MappedEngine& engine, std::string& error)
{
    std::vector<unsigned char> data;
    if (!readFile(path, data, error))
        return false;
    auto names = new ExportNames;
    if (!ReadExportTable(data.data(), data.size(), *names, engine.kind, error)) {
        delete names;
        return false;
    }
    engine.module = names;
    return true;
}

void UnmapEngine(MappedEngine& engine)
{
    delete static_cast<ExportNames*>(engine.module);
    engine.module = nullptr;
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
    const auto* names = static_cast<const doctor::ExportNames*>(module);
    if (names == nullptr || names->count(entryName) == 0)
        return nullptr;
    return &doctor::neverCalled;
}

}  // namespace connector

// Reading an engine, and the doctor's module lookup: see EngineImage.h.

#include "EngineImage.h"
#include "FileChecks.h"

#include <cstdint>
#include <vector>

namespace doctor {

namespace {

// Engines are a few megabytes at most; anything far larger is not one.
constexpr std::uint64_t kMaxEngineSize = 256u * 1024u * 1024u;

// Stands for every export that exists; the doctor never calls an entry.
void neverCalled() {}

}  // namespace

bool ReadEngine(const std::string& path, EngineImage& engine, std::string& error)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    if (!ReadFileStart(path, kMaxEngineSize, data, size, error)) {
        if (error == "a folder")
            error = "a folder, not a library";
        return false;
    }
    if (size > kMaxEngineSize) {
        error = "not a library (far too large for one)";
        return false;
    }
    return ReadExportTable(data.data(), data.size(), engine.names, engine.kind, engine.bits,
                           error);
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
    return names != nullptr && names->count(entryName) != 0 ? &doctor::neverCalled : nullptr;
}

}  // namespace connector

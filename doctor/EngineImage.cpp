// Reading a program file, and the doctor's module lookup: see EngineImage.h.

#include "EngineImage.h"

#include "Evidence.h"
#include "FileChecks.h"

#include <cstdint>
#include <vector>

namespace doctor {

namespace {

// Stands for every export that exists; the doctor never calls an entry.
void neverCalled() {}

bool readFile(const std::string& path, ProgramImage& image, ExportNames* exports,
              std::uint64_t& size, std::string& error)
{
    image = ProgramImage();
    std::vector<unsigned char> data;
    if (!ReadFileStart(path, kProgramReadLimit, data, size, error))
        return false;
    ReadProgramImage(data.data(), data.size(), size, image, exports);
    return true;
}

}  // namespace

bool ReadProgramFile(const std::string& path, ProgramImage& image, ExportNames* exports,
                     std::string& error)
{
    std::uint64_t size = 0;
    return readFile(path, image, exports, size, error);
}

bool ReadEngine(const std::string& path, ExportNames& exports, std::string& kind,
                std::string& error)
{
    ProgramImage image;
    std::uint64_t size = 0;
    if (!readFile(path, image, &exports, size, error)) {
        if (error == "a folder")
            error = "a folder, not a library";
        return false;
    }
    // Engines are a few megabytes; one past the read limit is none.
    if (size > kProgramReadLimit) {
        error = "not a library (far too large for one)";
        return false;
    }
    if (DescribeLibrary(image, kind))
        return true;
    error = kind;
    return false;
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

// Telling what a dropped path is: see Classify.h. A library's exports say
// whether it is an engine or a copy of DynamicKelvara; its name says nothing,
// since players rename files.

#include "Classify.h"

#include "EngineEntries.h"
#include "ExportTable.h"
#include "FileChecks.h"
#include "LogFile.h"
#include "ProgramImage.h"
#include "TraceFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace doctor {

namespace {

// A library is read whole for its exports; the others need their start.
constexpr std::uint64_t kReadLimit = 64u * 1024u * 1024u;

bool startsWith(const std::vector<unsigned char>& data, const char* text, size_t at = 0)
{
    const size_t length = std::strlen(text);
    return data.size() >= at + length && std::memcmp(data.data() + at, text, length) == 0;
}

PathKind libraryKind(const std::vector<unsigned char>& data)
{
    ExportNames names;
    std::string kind;
    std::string error;
    int bits = 0;
    if (!ReadExportTable(data.data(), data.size(), names, kind, bits, error))
        return PathKind::OtherLibrary;
    if (names.count("CreateInstance") != 0 && names.count("DestroyInstance") != 0)
        return PathKind::LibraryCopy;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (names.count(entry.name) != 0)
            return PathKind::Engine;
    }
    return PathKind::OtherLibrary;
}

}  // namespace

PathKind ClassifyPath(const std::string& path, std::string& error)
{
    if (IsFolder(path))
        return PathKind::Folder;
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    if (!ReadFileStart(path, kReadLimit, data, size, error))
        return PathKind::Missing;
    WindowsImage image;
    if (ReadWindowsImage(data.data(), data.size(), image))
        return image.library ? libraryKind(data) : PathKind::Program;
    if (startsWith(data, "\x7f" "ELF"))
        return IsLinuxProgram(data.data(), data.size()) ? PathKind::Program : libraryKind(data);
    if (startsWith(data, "RIFF") && startsWith(data, "WAVE", 8))
        return PathKind::Wave;
    const char* text = reinterpret_cast<const char*>(data.data());
    Trace trace;
    std::string notTrace;
    // The first line decides; the rest of a large file need not be read.
    const size_t firstLine = std::min<size_t>(data.size(), 4096);
    if (ReadTrace(text, firstLine, trace, notTrace))
        return PathKind::Trace;
    if (LooksLikeLog(text, data.size()))
        return PathKind::Log;
    return PathKind::Unknown;
}

const char* KindName(PathKind kind)
{
    switch (kind) {
    case PathKind::Missing:
        return "nothing";
    case PathKind::Folder:
        return "a simulator folder";
    case PathKind::Program:
        return "a program";
    case PathKind::Engine:
        return "a sound engine";
    case PathKind::LibraryCopy:
        return "a copy of DynamicKelvara";
    case PathKind::OtherLibrary:
        return "a library that is neither the sound engine nor DynamicKelvara";
    case PathKind::Trace:
        return "a trace";
    case PathKind::Log:
        return "a log";
    case PathKind::Wave:
        return "a wave file";
    case PathKind::Unknown:
        return "a file the doctor does not know";
    }
    return "";
}

}  // namespace doctor

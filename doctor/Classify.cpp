// Telling what a dropped path is: see Classify.h. A library's exports say
// whether it is an engine or a copy of DynamicKelvara; its name says nothing,
// since players rename files.

#include "Classify.h"

#include "EngineEntries.h"
#include "ProgramFile.h"
#include "FileChecks.h"
#include "LogFile.h"
#include "Text.h"
#include "TraceFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace doctor {

namespace {

// A file is told by its first bytes; only a library is read further, whole,
// for its exports.
constexpr std::uint64_t kStartLimit = 64u * 1024u;

bool startsWith(const std::vector<unsigned char>& data, const char* text, size_t at = 0)
{
    const size_t length = std::strlen(text);
    return data.size() >= at + length && std::memcmp(data.data() + at, text, length) == 0;
}

PathKind libraryKind(const std::string& path, std::vector<unsigned char>& data, std::uint64_t size)
{
    std::string error;
    if (size > data.size() && !ReadFileStart(path, kProgramReadLimit, data, size, error))
        return PathKind::OtherLibrary;
    ProgramImage image;
    ExportNames names;
    std::string kind;
    ReadProgramImage(data.data(), data.size(), data.size(), image, &names);
    if (!DescribeLibrary(image, kind))
        return PathKind::OtherLibrary;
    if (names.count("CreateInstance") != 0 && names.count("DestroyInstance") != 0)
        return PathKind::LibraryCopy;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (names.count(entry.name) != 0)
            return PathKind::Engine;
    }
    return PathKind::OtherLibrary;
}

// The kind a file's name alone gives it: the log's and the trace's names.
PathKind kindByName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (name == "kelvara_log.txt")
        return PathKind::Log;
    if (name.compare(0, 20, "dynamickelvara_trace") == 0 && name.size() >= 24 &&
        name.compare(name.size() - 4, 4, ".txt") == 0)
        return PathKind::Trace;
    return PathKind::Unknown;
}

}  // namespace

PathKind ClassifyPath(const std::string& path, std::string& error)
{
    if (IsFolder(path))
        return PathKind::Folder;
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    if (!ReadFileStart(path, kStartLimit, data, size, error)) {
        // Locked, say: the log's or the trace's reader says so in the report.
        const PathKind named = IsFile(path) ? kindByName(path) : PathKind::Unknown;
        return named != PathKind::Unknown ? named : PathKind::Missing;
    }
    if (size == 0 && kindByName(path) != PathKind::Unknown)
        return kindByName(path);
    // A ZIP: its local header, or the end record of an empty one.
    if (startsWith(data, "PK\x03\x04") || startsWith(data, "PK\x05\x06"))
        return PathKind::Zip;
    // A shortcut by its header, an Internet shortcut by its section, a batch
    // file by its name (it is any text).
    static const unsigned char kLinkHeader[] = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0x00};
    if (data.size() >= sizeof kLinkHeader && std::memcmp(data.data(), kLinkHeader, sizeof kLinkHeader) == 0)
        return PathKind::Starter;
    if (startsWith(data, "[InternetShortcut]"))
        return PathKind::Starter;
    std::string name = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : name)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (name == ".bat" || name == ".cmd")
        return PathKind::Starter;
    ProgramImage image;
    if (ReadProgramImage(data.data(), data.size(), kHeadersOnly, image) && image.windows)
        return image.shape == ImageShape::Library ? libraryKind(path, data, size) : PathKind::Program;
    if (startsWith(data, "\x7f" "ELF"))
        return IsLinuxProgram(data.data(), data.size()) ? PathKind::Program
                                                         : libraryKind(path, data, size);
    if (startsWith(data, "RIFF") && startsWith(data, "WAVE", 8))
        return PathKind::Wave;
    // A log or trace as an editor may have saved it again.
    TextEncoding encoding = TextEncoding::Bytes;
    const std::string text = TextOf(data.data(), data.size(), encoding);
    size_t start = 0;
    if (!text.empty() && IsTraceStart(NextLine(text, start)))
        return PathKind::Trace;
    if (LooksLikeLog(text.data(), text.size()))
        return PathKind::Log;
    // A file named as a wave file is judged as one, whatever it holds: the
    // same verdict as when the folder check meets it.
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : ending)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (ending == ".wav")
        return PathKind::Wave;
    // Random bytes under the log's or the trace's name: that file, unreadable.
    return kindByName(path);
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
    case PathKind::Starter:
        return "a shortcut or batch file";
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
    case PathKind::Zip:
        return "a ZIP archive";
    case PathKind::Unknown:
        return "a file the doctor does not know";
    }
    return "";
}

}  // namespace doctor

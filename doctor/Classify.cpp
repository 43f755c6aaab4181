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

// Whether `data` holds `text` at `at` (`length` bytes of it, when it holds a NUL).
bool startsWith(const std::vector<unsigned char>& data, const char* text, size_t length = 0,
                size_t at = 0)
{
    length = length != 0 ? length : std::strlen(text);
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
    const std::string name = Lower(slash == std::string::npos ? path : path.substr(slash + 1));
    if (name == "kelvara_log.txt")
        return PathKind::Log;
    const bool trace = StartsWith(name, "dynamickelvara_trace") && name.size() >= 24;
    return trace && NameEndsWith(name, ".txt") ? PathKind::Trace : PathKind::Unknown;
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
    if (startsWith(data, "L\0\0\0\x01\x14\x02\0", 8) || startsWith(data, "[InternetShortcut]"))
        return PathKind::Starter;
    if (NameEndsWith(path, ".bat") || NameEndsWith(path, ".cmd"))
        return PathKind::Starter;
    ProgramImage image;
    if (ReadProgramImage(data.data(), data.size(), kHeadersOnly, image) && image.windows)
        return image.shape == ImageShape::Library ? libraryKind(path, data, size)
                                                  : PathKind::Program;
    if (startsWith(data, "\x7f" "ELF"))
        return IsLinuxProgram(data.data(), data.size()) ? PathKind::Program
                                                         : libraryKind(path, data, size);
    if (startsWith(data, "RIFF") && startsWith(data, "WAVE", 4, 8))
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
    // Random bytes under the log's or the trace's name: that file, unreadable.
    return NameEndsWith(path, ".wav") ? PathKind::Wave : kindByName(path);
}

const char* KindName(PathKind kind)
{
    static const char* const kNames[] = {
        "nothing", "a simulator folder", "a program", "a shortcut or batch file",
        "a sound engine", "a copy of DynamicKelvara",
        "a library that is neither the sound engine nor DynamicKelvara", "a trace", "a log",
        "a wave file", "a ZIP archive", "a file the doctor does not know",
    };
    static_assert(sizeof kNames / sizeof kNames[0] == size_t(PathKind::Unknown) + 1,
                  "a name for each kind, in the order of PathKind");
    return kNames[static_cast<size_t>(kind)];
}

}  // namespace doctor

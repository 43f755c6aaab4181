// Evidence.h - everything the doctor read, as one plain value. The readers
// fill it and nothing else; Judge (Judge.h) turns it into findings and the
// renderer (Render.h) into the report. Nothing here judges: a field says what
// a file holds or what the system answered, never what it means for a vessel.
//
// Paths are UTF-8, in the form this system's file functions take. Names an
// add-on passed (a trace's or the log's bytes) are kept as the bytes were,
// beside what they decode to.

#ifndef DOCTOR_EVIDENCE_H
#define DOCTOR_EVIDENCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

constexpr size_t kNone = static_cast<size_t>(-1);

// Whether a piece of evidence belongs to the run being checked. Only launch
// mode and a trace header's start time tell it; otherwise it is Unknown and
// the judge goes by the state of the files (Judge.h).
enum class When : unsigned char { Unknown, Earlier, Now };

// What a program or library file is, read from its bytes (ProgramFile.h).
enum class ImageShape : unsigned char {
    Unread,       // not read (see Evidence::unread)
    Empty,        // 0 bytes
    NotAProgram,  // no program's headers: text, a picture, another format
    CutShort,     // headers that promise more bytes than the file has
    Damaged,      // headers or tables the system's loader would refuse
    Program,      // a program (.exe)
    Library,      // a library (.dll, or a shared object)
};

struct ProgramImage {
    ImageShape shape = ImageShape::Unread;
    bool windows = false;  // a Windows file (PE), else an ELF file
    int bits = 0;          // 32 (x86) or 64 (x86-64); 0 for other code or unknown
    bool hasVersion = false;
    unsigned version[4] = {0, 0, 0, 0};
    bool debugBuild = false;
    bool productDynamicKelvara = false;  // its version resource's product is DynamicKelvara
    bool exportsInstance = false;        // exports CreateInstance and DestroyInstance
    unsigned engineEntries = 0;          // bit n - 1: the engine's entry n is exported
    std::vector<std::string> imports;    // the libraries it imports, as its table names them
};

// The simulator: the process that loaded the library, or the program the
// folder holds.
struct Simulator {
    std::string program;        // empty when not known
    int bits = 0;               // 0 when not known
    std::string folder;         // the program's folder: where the engine is looked for
    std::string currentFolder;  // where the log and the waves are looked for
    bool folderLooksLikeSimulator = true;  // a program, a Modules folder, a log or a trace
    bool folderWritable = true;            // a file can be made in currentFolder
    unsigned codePage = 0;      // the simulator's ANSI code page; 0 when not known
};

// Launch mode: what the doctor started and saw (Launch.h fills it).
struct LaunchFacts {
    bool launched = false;
    std::string started;           // the program, shortcut or batch file the player gave
    bool simulatorSeen = false;    // a trace header of a process of this launch appeared
    unsigned long simulatorPid = 0;
    bool ended = false;            // the simulator's process ended (else Ctrl+C came first)
    bool crashed = false;
    unsigned long exitStatus = 0;
    unsigned long seconds = 0;     // from the start to the simulator's end
    bool logLengthKnown = false;
    std::uint64_t logLengthAtStart = 0;
    std::string traceSetAsideTo;   // the earlier trace's new name; empty when none
};

// Where an engine or a copy lies, as the simulator's loader sees it.
enum class Place : unsigned char { ProgramFolder, Modules, AddOnFolder, Elsewhere };

// A sound engine (a library exporting the engine's entries, or Kelvara.dll).
struct Engine {
    std::string path;
    Place place = Place::Elsewhere;
    ProgramImage image;
    bool namedByTrace = false;  // the trace's connection line names this file
};

// A copy of DynamicKelvara: a library exporting CreateInstance and
// DestroyInstance with DynamicKelvara's version resource, or a file named
// as one (which may then be anything).
struct LibraryCopy {
    std::string path;
    std::string fileName;       // its name alone
    Place place = Place::Elsewhere;
    ProgramImage image;
    bool privateName = false;   // recognised by content under a name of its own
};

// An add-on's own library, told by its imports.
struct AddOn {
    std::string path;
    std::string name;           // its file name without the folder
    int bits = 0;
    bool classic = false;       // imports DynamicKelvara.dll: gets the program folder's copy
    std::string importName;     // the copy's name it imports; empty for a loader add-on

    // --- Why Windows would not start it (the folder walk fills these). ---
    // The libraries it imports that Windows' search order does not find:
    // not in the program's folder, the system folders or its own folder.
    // Libraries of the system are never listed here.
    std::vector<std::string> importsNotFound;
    // The libraries it imports that are found, but of the other bitness.
    std::vector<std::string> importsOtherBitness;
};

// The log's fixed texts (ConnectorLog.h), as an entry's first line shows them.
enum class LogMessage : unsigned char {
    Other,            // the engine's own entries, and lines the doctor does not know
    NullVessel,       // ERR01 null handle
    EngineNotLoaded,  // ERR01 not installed or activated
    EntriesMissing,   // ERR02
    SoundIdMissing,   // ERR03
    No3d,             // ERR04
    DirectoryNull,
    DirectoryPrefix,
    DirectoryTooLong,
};

struct LogEntry {
    LogMessage message = LogMessage::Other;
    std::string text;   // its first line, decoded to UTF-8
    When when = When::Unknown;
    size_t count = 1;   // identical entries in a row are one with a count
};

struct LogFacts {
    std::string path;
    bool present = false;           // a file was read (see Evidence::unread otherwise)
    std::uint64_t size = 0;
    std::uint64_t bytesNotRead = 0; // older text before the tail read
    enum class Encoding : unsigned char { Bytes, Utf8Bom, Utf16Le, Utf16Be } encoding =
        Encoding::Bytes;            // not Bytes: re-saved by an editor, read as Unicode
    bool crOnly = false;            // its lines end in CR alone
    size_t otherEntries = 0;        // LogMessage::Other entries, counted not kept
    bool fromVirtualStore = false;
};

// A copy of the library that wrote in the trace, by its header.
struct TraceCopy {
    std::string library;      // its file, UTF-8 (old headers: as written)
    bool debug = false;
    bool newHeader = false;   // the header with code page, host and start time
    unsigned codePage = 0;
    std::string hostProgram;
    int hostBits = 0;
    std::string hostCurrentFolder;
    std::string startTime;    // as written (ISO 8601, UTC)
    bool stopped = false;     // reached its line cap
    When when = When::Unknown;
};

// The operations that take a path or a directory.
enum class Operation : unsigned char {
    Connect,
    SetDirectory,
    Load,        // LoadVesselWave and its 3D forms, ReplaceStockSound
    Other,       // plays, stops, queries, options
};

// Why the library refused a request (Trace.h's reasons).
enum class Refusal : unsigned char {
    None,
    NullVessel,
    EngineNotLoaded,
    EntriesMissing,
    NotBound,          // an entry of the engine is missing
    SoundId,           // a vessel the engine never gave a sound ID
    WaveNumber,
    WaveType,
    OptionNumber,
    ThreeDArgumentZero,
    FileNameMissing,
    PathTooLong,
    DirectoryMissing,
    DirectoryPrefix,
    DirectoryTooLong,
    Unknown,
};

// A request the trace holds; identical ones of a copy are one with a count.
struct Request {
    size_t copy = 0;           // index in Evidence::traceCopies
    Operation operation = Operation::Other;
    int answer = 0;
    Refusal refusal = Refusal::None;
    std::string line;          // as written, without the tag: for the technical part
    std::string engineFile;    // a connection: the engine file the library found
    bool engineWithout3d = false;  // a connection that went on without the 3D entries
    bool soundIdMinusOne = false;  // its sound ID argument is -1 (what a failed connection answers)
    size_t wave = kNone;       // a load: index in Evidence::waves
    When when = When::Unknown;
    size_t count = 1;
};

// How a name an add-on passed reaches the engine.
enum class NameTrouble : unsigned char {
    None,
    DoesNotDecode,  // its bytes are no text in the simulator's code page
    PassesUtf8,     // UTF-8 that the code page reads as other characters
    TooLong,        // past the 259 characters an ANSI path may have
};

// What a wave file holds, for the engine (WaveFile.h).
enum class WaveShape : unsigned char {
    Unchecked,      // not looked at (a name the engine cannot open, a refused directory)
    Missing,
    Unreadable,     // a folder, locked, or no permission (see `detail`)
    Fine,
    OtherFormat,    // OGG, MP3, FLAC...: `format` names it
    NotAWave,
    Damaged,        // the engine cannot play it
    MayNotPlay,     // an odd chunk without pad, an unknown size: not certain
};

struct Wave {
    std::string passed;       // the bytes the add-on passed (with the directory), as written
    std::string shown;        // what they decode to, UTF-8
    std::string path;         // the file the engine opens, joined to the current folder
    NameTrouble name = NameTrouble::None;
    WaveShape shape = WaveShape::Unchecked;
    std::string format;       // "OGG", "MP3"; or the format of a fine file
    std::string detail;       // technical: what is wrong, for the author
    std::string addOn;        // the add-on (its library file) that asked for it
    size_t loads = 0;
    size_t answeredZero = 0;  // loads the engine answered 0
    When when = When::Unknown;
};

// What could not be read, and why.
struct Unread {
    enum class What : unsigned char { Folder, Log, Trace, Engine, Copy, Wave, AddOn, Program };
    enum class Why : unsigned char {
        Missing,       // a given path that is not there
        IsFolder,      // a folder where a file is expected
        Denied,        // no permission, or locked by another program
        TooDeep,       // below the depth looked into
        TooLong,       // a path past what the system takes
        Damaged,       // read, but not in the format (a trace not as the library writes it)
        CutAtLimit,    // read up to a reader's limit (bytes, lines, copies, names): the rest is not known
    };
    What what = What::Folder;
    Why why = Why::Denied;
    std::string path;
    std::string detail;        // the system's words
};

// A file the simulator looks for in one place, found in another (Gather
// looks for it only once it is missing where the simulator looks).
struct FoundElsewhere {
    enum class What : unsigned char { Engine, AddOn, Wave };
    enum class How : unsigned char {
        OtherName,      // another name in the same folder: "Kelvara (1).dll", "engine.wav.wav"
        OtherFolder,    // the same name in another folder (an engine under Modules\Sub)
        FolderTooDeep,  // one folder too deep: Sim\MyShip\Sound for Sim\Sound
        SpaceAtEnd,     // a folder whose name ends in a space, which Windows cannot open
    };
    What what = What::Engine;
    How how = How::OtherName;
    std::string expected;  // where the simulator looks: a file, or for FolderTooDeep a folder
    std::string found;     // what is there instead
    size_t wave = kNone;   // What::Wave: index in Evidence::waves
};

// A link or junction not followed, with where it points and why.
struct LinkNotFollowed {
    std::string path;
    std::string target;
    enum class Why : unsigned char { Loop, Broken, Denied, TooDeep, NotFollowed } why = Why::Broken;
};

struct Evidence {
    Simulator simulator;
    LaunchFacts launch;
    bool folderChecked = false;   // the simulator's folder was walked
    bool traceRead = false;       // a trace was read (traceCopies may still be empty)
    bool logRead = false;
    std::vector<Engine> engines;
    std::vector<LibraryCopy> copies;
    std::vector<AddOn> addOns;
    LogFacts log;
    std::vector<LogEntry> logEntries;
    std::vector<TraceCopy> traceCopies;
    std::vector<Request> requests;
    size_t traceLinesNotInFormat = 0;
    std::vector<Wave> waves;
    std::vector<Unread> unread;
    std::vector<LinkNotFollowed> links;
    bool virtualStoreUsed = false;

    // --- Facts for the newer causes; the gathering fills them. ---
    // The trace read, and whether it was the VirtualStore's twin (the newer
    // of the two when both exist). The log's is LogFacts::fromVirtualStore.
    std::string tracePath;
    bool traceFromVirtualStore = false;
    // The trace's header named a code page this system does not know: names
    // were decoded with the doctor's own (simulator.codePage is then 0).
    unsigned unknownCodePage = 0;
    // Files the simulator needs, missing where it looks, but found nearby.
    std::vector<FoundElsewhere> foundElsewhere;
    // Archives (ZIP) given to the doctor: unpacked, they would be checked.
    std::vector<std::string> archivesGiven;
};

// The name a player knows the add-on of a library file by: its folder's name
// under Modules, else the file's name ("ShipA" for
// ...\Modules\ShipA\DynamicKelvara.dll). A path that is not UTF-8 is ANSI
// bytes of `codePage` (0: this computer's own), decoded before it is split.
// In Judge.cpp.
std::string AddOnOf(const std::string& libraryPath, unsigned codePage = 0);

}  // namespace doctor

#endif

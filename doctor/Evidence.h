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
// The sound files of a folder dropped inside the add-ons' sound folders (a
// vessel's sound folder) are checked: this many at most, this many folders deep.
constexpr size_t kDroppedWaves = 2000;
constexpr int kDroppedDepth = 3;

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
    std::uint64_t exportNames = 0;       // the names its export table lists (few are kept)
    bool carriesLoader = false;          // a Windows DLL holding DynamicKelvara's loader
};

// The simulator: the process that loaded the library, or the program the
// folder holds.
struct Simulator {
    std::string program;        // empty when not known
    int bits = 0;               // 0 when not known
    std::string folder;         // the program's folder: where the engine is looked for
    std::string currentFolder;  // where the log and the waves are looked for
    bool currentFolderGone = false;  // the one a trace names is not here: moved, or another
                                     // computer's; the waves under it are not looked at
    bool folderLooksLikeSimulator = true;  // a program, a Modules folder, a log or a trace
    bool folderWritable = true;            // a file can be made in currentFolder
    unsigned codePage = 0;      // the simulator's ANSI code page; 0 when not known
    unsigned codePageUnknown = 0;  // one the trace names that this system does not know
                                   // (then codePage is 0: the doctor's own is used)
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
    std::string traceInstead;      // the run's trace under a free name, when another
                                   // program held the earlier one open; else empty
    bool endSeenByAbsence = false; // the process could not be opened: its end was seen
                                   // by its absence, its exit status is not known
};

// Where an engine or a copy lies, as the simulator's loader sees it.
enum class Place : unsigned char { ProgramFolder, Modules, AddOnFolder, Elsewhere };

// A sound engine (a library exporting the engine's entries, or Kelvara.dll).
struct Engine {
    std::string path;
    Place place = Place::Elsewhere;
    ProgramImage image;
    bool namedByTrace = false;  // the trace's connection line names this file

    // ---- Given alone: what a connection to it would write to the log (the
    // connector's own lines), and whether it would then go on. ----
    bool givenAlone = false;
    std::vector<std::string> connectionLog;
    bool connects = false;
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

// What an import the loader would not find is: a name that tells whose it is.
enum class ImportKind : unsigned char {
    DebugRuntime,  // Visual Studio's debug run-time (MSVCP140D, VCRUNTIME140D, ucrtbased...)
    MinGwRuntime,  // MinGW's (libgcc_s_*, libstdc++-6, libwinpthread-1)
    OwnLibrary,    // none of those: the add-on's own, or another program's
};

// An import of an add-on's library that the simulator's loader would not
// find by Windows' search order (the program's folder, the system folders,
// the add-on's folder where it asks for it), or finds only of the other
// bitness.
struct MissingImport {
    std::string name;            // as the import table names it
    ImportKind kind = ImportKind::OwnLibrary;
    std::string otherBitnessAt;  // found, but of the other bitness, there; empty when nowhere
};

// How a log or a trace the gathering looked for was read: one record per
// file, whichever route named it, so that an empty or locked file reads the
// same by every route.
enum class ReadState : unsigned char {
    Read,
    Empty,        // 0 bytes
    Locked,       // there, but another program holds it or no permission
    NotFound,
    IsFolder,     // a folder has its name
    NotInFormat,  // bytes that are not what its name says (not a trace)
};

struct FileRead {
    unsigned char what = 0;  // Unread::What (Log or Trace)
    std::string path;
    ReadState state = ReadState::NotFound;
    std::string detail;                 // Locked: the system's words; empty when it said none
    std::uint64_t linesNotInFormat = 0; // Read: its lines not as the library writes them
};

// What a file given alone turned out to be, beyond the kinds a report is
// centred on anyway (a log, a trace, an engine, a copy, a wave file).
enum class DroppedKind : unsigned char {
    AddOnLibrary,     // an add-on's own library: its bitness, imports and copy are checked
    InsideSimulator,  // a folder inside a simulator's folder: that simulator is checked,
                      // and the wave files in it when it lies in Sound
    Zip,              // a ZIP archive: to be unpacked first, then the folder dropped
};

struct DroppedThing {
    DroppedKind kind = DroppedKind::AddOnLibrary;
    std::string path;             // what was dropped
    std::string simulatorFolder;  // the simulator's folder it lies in; empty when none
};

// When a program-folder file and its VirtualStore twin both exist, the newer
// is the one the simulator wrote last: that one is read.
struct VirtualStoreChoice {
    std::string read;             // the file read
    std::string other;            // its older twin, not read
    bool readIsVirtualStore = false;
};

// Where a file the simulator needs went, when it is not where it is looked
// for but was found nearby. Recorded only when the file itself was found.
enum class WhereKind : unsigned char {
    EngineRenamed,      // Kelvara.dll under another name ("Kelvara (1).dll", "Kelvara.dll.dll")
    EngineInSubfolder,  // Kelvara.dll in another folder (a subfolder of Modules)
    AddOnTooDeep,       // an add-on unpacked one folder too deep (Sim\MyShip\Sound\...)
    AddOnMisplaced,     // a vessel's folder or files higher up (Sound\MyShip, files without their folder)
    FilesOneFolderDown, // a vessel's files in a folder inside its own (MyShip\MyShip\engine.wav)
    NearMissName,       // a wave under a name that differs a little (case, extension, a space)
    ExtensionAdded,     // a wave under its name with an extension added (engine.wav.wav)
    FolderEndsInSpace,  // a folder on the way whose name ends in a space or a dot
    LibraryElsewhere,   // the copy a classic add-on imports, not where the loader looks
};

struct Whereabouts {
    WhereKind kind = WhereKind::NearMissName;
    std::string looked;  // the file as the simulator looks for it
    std::string found;   // the file found
    std::string from;    // the one move that mends it: move or rename `from`...
    std::string to;      // ...to `to` (both absolute)
    size_t wave = kNone; // index in Evidence::waves, for a sound file
};

// An add-on's own library, told by its imports.
struct AddOn {
    std::string path;
    std::string name;           // its file name without the folder
    int bits = 0;
    bool classic = false;       // imports DynamicKelvara.dll: gets the program folder's copy
    std::string importName;     // the copy's name it imports; empty for a loader add-on
    bool loader = false;        // carries the loader: loads its own copy while it runs
    std::vector<MissingImport> missingImports;  // imports the loader would not find
    bool dropped = false;       // given alone, not found in the simulator's folder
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
    bool present = false;           // a file was read (see its record in Evidence::files)
    std::uint64_t size = 0;
    enum class Encoding : unsigned char { Bytes, Utf8Bom, Utf16Le, Utf16Be } encoding =
        Encoding::Bytes;            // not Bytes: re-saved by an editor, read as Unicode
    bool crOnly = false;            // its lines end in CR alone
    size_t otherEntries = 0;        // LogMessage::Other entries, counted not kept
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

    // ---- Typed as an option, not read from a trace: the directory or name
    // as typed (UTF-8), and the default directory the connector then holds. ----
    bool typed = false;
    std::string typedText;
    std::string directoryHeld;
};

// How a name an add-on passed reaches the engine.
enum class NameTrouble : unsigned char {
    None,
    DoesNotDecode,  // its bytes are no text in the simulator's code page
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
    bool foundAsUtf8 = false; // missing as decoded, but its bytes read as UTF-8 name a file there
    When when = When::Unknown;
};

// What could not be read, and why.
struct Unread {
    enum class What : unsigned char { Folder, Log, Trace, Engine, Copy, Program };
    enum class Why : unsigned char {
        IsFolder,      // a folder where a file is expected
        Denied,        // no permission, or locked by another program
        TooDeep,       // below the depth looked into
    };
    What what = What::Folder;
    Why why = Why::Denied;
    std::string path;
    std::string detail;        // the system's words; empty when it said none
};

// How a text file (the trace, the log) was taken in, for the technical part:
// whether it keeps to the library's format, and each limit it met. A file
// that is mostly not in the format could not be read: nothing of it counts
// as entries or runs (its FileRead is NotInFormat too).
struct TextRead {
    bool read = false;          // some of it was read
    bool notInFormat = false;   // mostly not in the library's format (Text.h's FormatShare)
    std::uint64_t size = 0;
    // Read from both ends: the head [0, headEnd) and the tail [tailStart,
    // size); the bytes between were not read. tailStart == headEnd when whole.
    std::uint64_t headEnd = 0;
    std::uint64_t tailStart = 0;
    // Each limit it met ("cut at its limit"): the tail started later to stay
    // within the lines kept, lines longer than kept were cut.
    enum class Limit : unsigned char { Bytes, Lines, LineLength };
    struct Cut {
        Limit limit = Limit::Bytes;
        // Bytes: the bytes not read; LineLength: the lines cut; Lines: 0
        // (how many lines the bytes not read hold is not known).
        std::uint64_t count = 0;
        std::uint64_t limitValue = 0;  // the limit itself
    };
    std::vector<Cut> cuts;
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
    std::vector<Wave> waves;
    std::vector<Unread> unread;
    std::vector<LinkNotFollowed> links;
    bool virtualStoreUsed = false;
    TextRead traceText;  // how they were taken in, for the technical part
    TextRead logText;
    std::vector<FileRead> files;  // every log and trace looked for, once each
    std::vector<VirtualStoreChoice> virtualStoreChoices;
    std::vector<Whereabouts> whereabouts;
    // A sound folder dropped: the wave files past the gathering's limit, and
    // the folders too deep, not looked at ("cut at its limit").
    std::uint64_t droppedWavesLeft = 0;
    std::uint64_t droppedFoldersLeft = 0;
    std::vector<DroppedThing> dropped;
    std::string reportSavedTo;    // the report file the doctor writes; empty when none
};

// The name a player knows the add-on of a library file by: its folder's name
// under Modules, else the file's name ("ShipA" for
// ...\Modules\ShipA\DynamicKelvara.dll). A path that is not UTF-8 is ANSI
// bytes of `codePage` (0: this computer's own), decoded before it is split.
// In Judge.cpp.
std::string AddOnOf(const std::string& libraryPath, unsigned codePage = 0);

}  // namespace doctor

#endif

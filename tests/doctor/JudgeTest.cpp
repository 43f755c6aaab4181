// The judgement as a table: Evidence in, findings (cause, severity, how much
// evidence each claims) out. One row for each wrong verdict players met and
// for each situation of the doctor's situations table; the readers and the
// routes that fill Evidence are tested end to end elsewhere.

#include "Judge.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace doctor {
namespace {

// Each engine entry is one bit: fourteen bits, 0 to 13, stand for an engine that has them all. The
// row's mask decides which engine finding, if any, Judge gives.
constexpr unsigned kAllEntries = (1u << 14) - 1;
// Bits 0 to 10 are set and 11 to 13 are clear. Judge makes a Note of such an engine, not a
// Problem, as the row engine_without_3d_is_a_note expects.
constexpr unsigned kWithout3d = (1u << 11) - 1;
// Everything but bit 5. A single missing entry of this kind is enough for EngineTooOld, even
// though the three highest bits are present.
constexpr unsigned kWithoutRequired = kAllEntries & ~(1u << 5);

// Small builders, so that each row says only what matters to it.
Evidence folder(int simulatorBits = 64)
{
    // The base of most rows: a folder that was looked through and a trace that was read. Because
    // folderChecked is set, a row that never calls engine() describes a folder without an engine,
    // which is itself a piece of evidence. Rows that start from a bare Evidence instead know
    // nothing about the folder, as when a player has just a log or a trace.
    Evidence e;
    e.folderChecked = true;
    e.simulator.folder = "C:\\Sim";
    e.simulator.currentFolder = "C:\\Sim";
    e.simulator.bits = simulatorBits;
    e.traceRead = true;  // a trace was there; rows without one say so
    return e;
}

// Appends one engine, complete and 64-bit unless told otherwise. The path does not follow `place`:
// a row that puts the engine elsewhere must correct engines[0].path itself. Calling it twice gives
// a folder with two engines.
void engine(Evidence& e, int bits = 64, unsigned entries = kAllEntries,
            ImageShape shape = ImageShape::Library, Place place = Place::Modules)
{
    Engine engine;
    engine.path = "C:\\Sim\\Modules\\Kelvara.dll";
    engine.place = place;
    engine.image.shape = shape;
    engine.image.bits = bits;
    engine.image.engineEntries = entries;
    e.engines.push_back(engine);
}

// Adds a copy of the library found on disk and answers its index in `copies`, so that a row can
// set fields the parameters do not cover, such as fileName and privateName. This index is
// unrelated to the one traceCopy() answers: request() and wave() take the latter.
size_t copy(Evidence& e, const std::string& path, Place place, ImageShape shape = ImageShape::Library,
            int bits = 64, bool exportsInstance = true)
{
    LibraryCopy copy;
    copy.path = path;
    copy.place = place;
    copy.image.shape = shape;
    copy.image.bits = bits;
    copy.image.exportsInstance = exportsInstance;
    e.copies.push_back(copy);
    return e.copies.size() - 1;
}

// Adds `times` identical entries and marks the log as read. Every entry counts as its own piece of
// evidence, so three of them add three to the number a row expects. When::Unknown stands for a log
// whose entries cannot be placed in this run or an earlier one.
void log(Evidence& e, LogMessage message, When when = When::Unknown, size_t times = 1)
{
    e.logRead = true;
    for (size_t i = 0; i < times; ++i)
        e.logEntries.push_back(LogEntry{message, "entry", when, 1});
}

// Adds a copy of the library as the trace recorded it, and answers its index for request() and
// wave(). The add-on's name is put into the path below Modules, since that is where AddOnOf reads
// it back. It sets traceRead, so a bare Evidence with a trace copy counts as having a trace.
size_t traceCopy(Evidence& e, const std::string& addOn, When when = When::Unknown)
{
    e.traceRead = true;
    TraceCopy copy;
    copy.library = "C:\\Sim\\Modules\\" + addOn + "\\DynamicKelvara.dll";
    copy.when = when;
    e.traceCopies.push_back(copy);
    return e.traceCopies.size() - 1;
}

// Adds one traced call. `copy` is an index into traceCopies. A refusal other than None means that
// the library turned the call down; an answer of -1 with Refusal::None means that the engine
// itself gave it. The index returned lets wave() tie a load to its file.
size_t request(Evidence& e, size_t copy, Operation operation, int answer,
               Refusal refusal = Refusal::None, When when = When::Unknown, bool minusOne = false)
{
    Request request;
    request.copy = copy;
    request.operation = operation;
    request.answer = answer;
    request.refusal = refusal;
    request.when = when;
    request.soundIdMinusOne = minusOne;
    request.line = "a line";
    e.requests.push_back(request);
    return e.requests.size() - 1;
}

// One failed connection as a trace shows it: two requests, and so two pieces of evidence wherever
// a row counts them. The second must be charged to the connection's cause, not reported as a
// trouble of its own.
void connectFailed(Evidence& e, size_t copy, Refusal refusal, When when = When::Unknown)
{
    request(e, copy, Operation::Connect, -1, refusal, when);
    // The add-on's next load, for the sound ID -1 its connection answered.
    request(e, copy, Operation::Load, 0, Refusal::NotBound, when, true);
}

// Adds a wave and, when `copy` is a valid index into traceCopies, the accepted load that named it.
// A wave with something wrong therefore counts as two pieces of evidence: the file and its load.
// With an index out of range there is no load, and the add-on is called MyShip. The directory is
// MyShip's whatever the add-on, so files of different add-ons differ by the `addOn` field and not
// by folder.
size_t wave(Evidence& e, size_t copy, WaveShape shape, NameTrouble name = NameTrouble::None,
            const std::string& file = "engine.wav")
{
    Wave wave;
    wave.passed = "Sound\\_CustomVesselsSounds\\MyShip\\" + file;
    wave.shown = wave.passed;
    wave.path = "C:\\Sim\\" + wave.passed;
    wave.shape = shape;
    wave.name = name;
    wave.addOn = copy < e.traceCopies.size() ? AddOnOf(e.traceCopies[copy].library) : "MyShip";
    wave.loads = 1;
    e.waves.push_back(wave);
    const size_t index = e.waves.size() - 1;
    // The wave is already in place, so its index is final. request() may make the vector grow, but
    // it returns before the element is looked up, so the assignment reaches the new request.
    if (copy < e.traceCopies.size())
        e.requests[request(e, copy, Operation::Load, 1)].wave = index;
    return index;
}

// What a row demands of one finding. `evidence` is the number of pieces the finding claims; it
// shows that related failures were gathered under their cause and that unrelated ones were left
// out.
struct Expected {
    Cause cause;
    Severity severity;
    size_t evidence;
};

// One case of the table. The evidence is a function, so it is built when the test of that row runs
// and each test gets a fresh one. The findings must stand in the order in which Judge returns
// them, because the test compares the whole list as one text.
struct Row {
    const char* name;
    std::function<Evidence()> evidence;
    std::vector<Expected> findings;
    int exitStatus;
    // Texts the report must hold (each line break and indent as one space),
    // and one it must not.
    std::vector<const char*> says = {};
    // Null means that there is no forbidden text. As the last member it can be left out, but a row
    // that sets it must also write `says`, if just as an empty list.
    const char* neverSays = nullptr;
};

// Adds an add-on and answers a reference to it, so that a row can set further fields in the same
// statement. The reference must not be kept: the next call may move the vector's elements and
// leave it dangling.
AddOn& addOn(Evidence& e, const std::string& name, int bits = 64)
{
    AddOn addOn;
    addOn.name = name + ".dll";
    addOn.path = "C:\\Sim\\Modules\\" + name + "\\" + name + ".dll";
    addOn.bits = bits;
    e.addOns.push_back(addOn);
    return e.addOns.back();
}

// GoogleTest prints a parameter it knows nothing of byte by byte, padding
// included, which memcheck rightly calls a read of uninitialised memory.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// To add a row, count the evidence by hand: one for each log entry, two for each connectFailed(),
// two for each troubled wave that has a load, and one for each engine, copy or add-on at fault. A
// successful connection or a fine wave adds nothing. The exit status is 1 in the rows that expect
// a Problem and 0 in those with Warnings, Notes or no finding.
const Row kRows[] = {
    // 1. Names with accents: decoded with the simulator's code page, found.
    {"accented_name_found",
     [] {
         // Nothing is wrong here, so the list must be empty. An accent in the add-on's name must
         // not by itself lead to a finding.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "Tést");
         request(e, ship, Operation::Connect, 4);
         wave(e, ship, WaveShape::Fine);
         return e;
     },
     {},
     0},
    {"utf8_name_the_engine_cannot_open",
     [] {
         Evidence e = folder();
         engine(e);
         // The code page is what makes the two names below fail: read as 1252 they lead to no
         // file, while the same bytes taken as UTF-8 do. Two waves with their loads make the four
         // pieces.
         e.simulator.codePage = 1252;
         const size_t ship = traceCopy(e, "ShipA");
         request(e, ship, Operation::Connect, 4);
         // Missing as 1252 reads them, there as UTF-8.
         e.waves[wave(e, ship, WaveShape::Missing, NameTrouble::None, "Töne.wav")].foundAsUtf8 = true;
         e.waves[wave(e, ship, WaveShape::Missing, NameTrouble::None, "Dröhnen.wav")].foundAsUtf8 = true;
         return e;
     },
     {{Cause::NamePassesUtf8, Severity::Problem, 4}},
     1},
    {"bytes_that_do_not_decode_and_a_path_too_long",
     [] {
         // Both waves are Unchecked, because a name that cannot be turned into a usable path
         // leaves no file to look at. The trouble with the name decides the cause, so two waves of
         // one add-on give two findings, each with the wave and its load.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "ShipA");
         wave(e, ship, WaveShape::Unchecked, NameTrouble::DoesNotDecode);
         wave(e, ship, WaveShape::Unchecked, NameTrouble::TooLong, "long.wav");
         return e;
     },
     {{Cause::NameDoesNotDecode, Severity::Problem, 2}, {Cause::NameTooLong, Severity::Problem, 2}},
     1},
    // 2. One cause, one finding: the add-on's next load is the engine's evidence.
    {"no_engine_one_finding",
     [] {
         // The count of eight is three log entries, two refused connections, the two loads that
         // followed them, and the folder that holds no engine. Two add-ons suffer, but they share
         // one cause and so one finding.
         Evidence e = folder();
         log(e, LogMessage::EngineNotLoaded, When::Unknown, 3);
         connectFailed(e, traceCopy(e, "ShipA"), Refusal::EngineNotLoaded);
         connectFailed(e, traceCopy(e, "ShipB"), Refusal::EngineNotLoaded);
         return e;
     },
     {{Cause::EngineMissing, Severity::Problem, 8}},  // the folder without one, too
     1},
    {"engine_too_old",
     [] {
         // The engine found in the folder confirms what the log and the trace say. The four pieces
         // are the engine, the log entry, the refused connection and its load.
         Evidence e = folder();
         engine(e, 64, kWithoutRequired);
         log(e, LogMessage::EntriesMissing);
         connectFailed(e, traceCopy(e, "ShipA"), Refusal::EntriesMissing);
         return e;
     },
     {{Cause::EngineTooOld, Severity::Problem, 4}},
     1},
    {"engine_answers_minus_one",
     [] {
         // The engine is complete and the library refused nothing, so the answer -1 came from the
         // engine. That sets EngineRefuses apart from the refusals for a missing or old engine;
         // the two pieces are the connection and the load after it.
         Evidence e = folder();
         engine(e);
         connectFailed(e, traceCopy(e, "MyShip"), Refusal::None);
         return e;
     },
     {{Cause::EngineRefuses, Severity::Problem, 2}},
     1},
    {"engine_of_the_other_bitness",
     [] {
         // The simulator and the library copy are both 32-bit and the engine alone is 64-bit. The
         // finding must name the engine: it takes the engine, the log entry and the two requests,
         // and leaves the matching copy out. Without the bitness the same refusal would look like
         // a missing engine.
         Evidence e = folder(32);
         engine(e, 64);
         copy(e, "C:\\Sim\\DynamicKelvara.dll", Place::ProgramFolder, ImageShape::Library, 32);
         log(e, LogMessage::EngineNotLoaded, When::Now);
         connectFailed(e, traceCopy(e, "ShipA", When::Now), Refusal::EngineNotLoaded, When::Now);
         return e;
     },
     {{Cause::EngineOtherBitness, Severity::Problem, 4}},
     1},
    {"refused_directory_one_finding",
     [] {
         // Compare refused_directory_claims_only_its_loads. Here no directory was accepted before
         // the refusal, so the missing wave follows from it and there is no separate WavesMissing.
         // Log entry, refused call, wave and load make four; the successful connection is not
         // counted.
         Evidence e = folder();
         engine(e);
         log(e, LogMessage::DirectoryPrefix);
         const size_t ship = traceCopy(e, "ShipA");
         request(e, ship, Operation::Connect, 4);
         request(e, ship, Operation::SetDirectory, 0, Refusal::DirectoryPrefix);
         // No directory in force: the name alone reached the engine.
         e.waves[wave(e, ship, WaveShape::Missing)].passed = "engine.wav";
         return e;
     },
     {{Cause::DirectoryRefused, Severity::Problem, 4}},
     1},
    // 3. Bitness judged against the simulator, not the library.
    {"copy_of_the_other_bitness_in_an_add_on_folder",
     [] {
         // A copy that matches this 64-bit build of the evidence is not the point: the 32-bit copy
         // is held against the simulator's 64 bits. One copy, one piece.
         Evidence e = folder(64);
         engine(e, 64);
         copy(e, "C:\\Sim\\Modules\\Корабль\\DynamicKelvara.dll", Place::AddOnFolder,
              ImageShape::Library, 32);
         return e;
     },
     {{Cause::CopyOtherBitness, Severity::Problem, 1}},
     1},
    {"two_engines_one_of_the_other_bitness",
     [] {
         // One engine fits the simulator, so the one that does not is a Warning and the exit
         // status stays 0. With the unfitting engine alone, as in engine_of_the_other_bitness, the
         // same cause is a Problem.
         Evidence e = folder(32);
         engine(e, 32, kAllEntries, ImageShape::Library, Place::ProgramFolder);
         // The builder gives each engine the path in Modules, so the first one needs its own to
         // agree with Place::ProgramFolder and to differ from the second.
         e.engines[0].path = "C:\\Sim\\Kelvara.dll";
         engine(e, 64);
         return e;
     },
     {{Cause::EngineOtherBitness, Severity::Warning, 1}},
     0},
    // 4. Resolved is resolved: the loads it caused go with it.
    {"old_engine_replaced",
     [] {
         // The same refusal as in engine_too_old, but the engine on disk now has all its entries.
         // The two log entries, the failed connection and its load all go into the one Note, and
         // nothing is left to fix.
         Evidence e = folder();
         engine(e);
         log(e, LogMessage::EntriesMissing, When::Unknown, 2);
         connectFailed(e, traceCopy(e, "ShipA"), Refusal::EntriesMissing);
         return e;
     },
     {{Cause::Resolved, Severity::Note, 4}},
     0},
    // 5. Copies that cannot load.
    {"engine_renamed_as_the_library",
     [] {
         // The file is a sound library of the right bitness and still no copy of DynamicKelvara,
         // because it does not export what makes an instance. The shape alone would not show this.
         Evidence e = folder();
         engine(e);
         copy(e, "C:\\Sim\\DynamicKelvara.dll", Place::ProgramFolder, ImageShape::Library, 64, false);
         return e;
     },
     {{Cause::CopyCannotLoad, Severity::Problem, 1}},
     1},
    {"copy_cut_short_and_empty",
     [] {
         // Two kinds of broken file, in two places, have the same cause and share one finding with
         // two pieces.
         Evidence e = folder();
         engine(e);
         copy(e, "C:\\Sim\\DynamicKelvara.dll", Place::ProgramFolder, ImageShape::CutShort);
         copy(e, "C:\\Sim\\Modules\\B\\DynamicKelvara.dll", Place::AddOnFolder, ImageShape::Empty);
         return e;
     },
     {{Cause::CopyCannotLoad, Severity::Problem, 2}},
     1},
    {"broken_copy_beside_a_classic_add_on_is_a_note",
     [] {
         // An empty copy in an add-on's folder is a Problem in the row above. Here the add-on
         // beside it is classic, so the copy counts as a Note. The add-on is built by hand, and
         // the local variable hides the builder of the same name.
         Evidence e = folder();
         engine(e);
         AddOn addOn;
         addOn.name = "Classic.dll";
         addOn.path = "C:\\Sim\\Modules\\Classic\\Classic.dll";
         addOn.classic = true;
         e.addOns.push_back(addOn);
         copy(e, "C:\\Sim\\Modules\\Classic\\DynamicKelvara.dll", Place::AddOnFolder, ImageShape::Empty);
         return e;
     },
     {{Cause::CopyCannotLoad, Severity::Note, 1}},
     0},
    // 6. A launcher that hands off: the simulator was not reached.
    {"launcher_hands_off",
     [] {
         // The launch started and ended within a second, and no copy of the library left a trace
         // of it. The launch itself is the single piece of evidence.
         Evidence e = folder();
         engine(e);
         e.launch.launched = true;
         e.launch.ended = true;
         e.launch.seconds = 1;
         return e;
     },
     {{Cause::SimulatorNotReached, Severity::Problem, 1}},
     1},
    // 8. Could not check is never "nothing found".
    {"log_name_is_a_folder",
     [] {
         // The log's path exists but is a folder, so nothing about the log's contents is known.
         // That must be a Problem with exit status 1 and not an empty list, which would read as
         // all being well.
         Evidence e = folder();
         engine(e);
         e.files.push_back({static_cast<unsigned char>(Unread::What::Log), "C:\\Sim\\Kelvara_Log.txt",
                            ReadState::IsFolder, "", 0});
         e.traceRead = true;
         return e;
     },
     {{Cause::CouldNotCheck, Severity::Problem, 1}},
     1},
    {"read_only_folder",
     [] {
         // folder() marks the trace as read, so it is cleared again here. With neither a log nor a
         // trace, a folder that cannot be written to is a Problem; compare
         // read_only_folder_advice_works_in_powershell, where a log is present and the Note alone
         // remains.
         Evidence e = folder();
         engine(e);
         e.traceRead = false;
         e.simulator.folderWritable = false;
         return e;
     },
     // The advice on a trace then names a folder that can be written to.
     {{Cause::FolderNotWritable, Severity::Problem, 1}, {Cause::NoTrace, Severity::Note, 1}},
     1},
    // 11. A link not followed is named.
    {"link_not_followed",
     [] {
         // Whatever lies behind the link was not examined. The Warning says so without making the
         // exit status 1.
         Evidence e = folder();
         engine(e);
         e.traceRead = true;
         e.links.push_back({"C:\\Sim\\Modules\\Linked", "D:\\Mods\\Linked", LinkNotFollowed::Why::Loop});
         return e;
     },
     {{Cause::Unchecked, Severity::Warning, 1}},
     0},
    // 12. Waves: another format is not "damaged"; the unsure is "may not play".
    {"ogg_named_wav_and_odd_chunk",
     [] {
         // The two shapes must not be merged: a file of another format is a Problem, a doubtful
         // one a Warning. Each finding has its wave and its load.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "ShipA");
         wave(e, ship, WaveShape::OtherFormat, NameTrouble::None, "ogg.wav");
         wave(e, ship, WaveShape::MayNotPlay, NameTrouble::None, "odd.wav");
         return e;
     },
     {{Cause::NotAWave, Severity::Problem, 2}, {Cause::WaveMayNotPlay, Severity::Warning, 2}},
     1},
    // 13. 5,000 waves, 20 missing: one finding.
    {"twenty_of_five_thousand_missing",
     [] {
         // The missing ones are those at 0, 250, 500 and so on to 4750, which is twenty. With a
         // load each they make 40 pieces in one finding; the 4980 fine ones add none.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "BigShip");
         for (int i = 0; i < 5000; ++i)
             wave(e, ship, i % 250 == 0 ? WaveShape::Missing : WaveShape::Fine, NameTrouble::None,
                  std::to_string(i) + ".wav");
         return e;
     },
     {{Cause::WavesMissing, Severity::Problem, 40}},
     1},
    // The situations table (tests/doctor/Situations.cmake), as evidence.
    {"history_after_clean_run",
     [] {
         // Forty earlier runs with three kinds of entry give 120 pieces. The connection that
         // succeeded in the current run settles them all, so they shrink to one Note.
         Evidence e = folder();
         engine(e);
         e.launch.launched = true;
         e.launch.ended = true;
         e.launch.seconds = 30;
         for (int run = 0; run < 40; ++run) {
             log(e, LogMessage::EngineNotLoaded, When::Earlier);
             log(e, LogMessage::EntriesMissing, When::Earlier);
             log(e, LogMessage::SoundIdMissing, When::Earlier);
         }
         request(e, traceCopy(e, "MyShip", When::Now), Operation::Connect, 4, Refusal::None, When::Now);
         return e;
     },
     {{Cause::Resolved, Severity::Note, 120}},
     0},
    {"history_without_timing",
     [] {
         // The same history, but with no time and no successful connection to settle it. The
         // complete engine on disk answers the 80 entries about what an engine lacked, so they are
         // Resolved. It cannot show that an engine was loaded, so the other 40 remain as a
         // Warning.
         Evidence e = folder();
         engine(e);
         for (int run = 0; run < 40; ++run) {
             log(e, LogMessage::EngineNotLoaded);
             log(e, LogMessage::EntriesMissing);
             log(e, LogMessage::SoundIdMissing);
         }
         e.traceRead = true;
         return e;
     },
     {{Cause::EngineNotSwitchedOn, Severity::Warning, 40}, {Cause::Resolved, Severity::Note, 80}},
     0},
    {"launcher_run_missing_wave",
     [] {
         // The add-on connected during the launch, so SimulatorNotReached must not appear. What
         // remains is the missing wave with its load; the fine wave is not counted.
         Evidence e = folder();
         engine(e);
         e.launch.launched = true;
         e.launch.ended = true;
         const size_t ship = traceCopy(e, "MyShip", When::Now);
         request(e, ship, Operation::Connect, 4, Refusal::None, When::Now);
         wave(e, ship, WaveShape::Fine);
         wave(e, ship, WaveShape::Missing, NameTrouble::None, "rcs.wav");
         return e;
     },
     {{Cause::WavesMissing, Severity::Problem, 2}},
     1},
    {"many_copies_last_refused",
     [] {
         // A trace with nothing known about the folder, so the cause is EngineNotLoaded and not
         // EngineMissing. The last add-on connected once and was then refused; that one refusal
         // must not be lost among 2000 successes. request() is used directly, so no load follows
         // and the count is one.
         Evidence e;
         for (int i = 0; i < 2000; ++i)
             request(e, traceCopy(e, "Ship" + std::to_string(i)), Operation::Connect, 4);
         request(e, e.traceCopies.size() - 1, Operation::Connect, -1, Refusal::EngineNotLoaded);
         return e;
     },
     {{Cause::EngineNotLoaded, Severity::Problem, 1}},
     1},
    // A trace alone: earlier runs' failures are fixed when the newest run
    // connected, and stay a Problem when it did not.
    {"trace_alone_earlier_failures_newest_connected",
     [] {
         // Two earlier failures of two requests each give the four pieces. They have different
         // causes, yet one successful connection in the newest run puts both into a single Note.
         Evidence e;
         connectFailed(e, traceCopy(e, "ShipA", When::Earlier), Refusal::EngineNotLoaded, When::Earlier);
         connectFailed(e, traceCopy(e, "ShipB", When::Earlier), Refusal::EntriesMissing, When::Earlier);
         request(e, traceCopy(e, "ShipA", When::Now), Operation::Connect, 4, Refusal::None, When::Now);
         return e;
     },
     {{Cause::Resolved, Severity::Note, 4}},
     0,
     {"Note: Earlier runs", "the record of earlier runs: ShipA"}},
    {"trace_alone_earlier_failures_newest_failed",
     [] {
         // The newest run failed too, so nothing is resolved. EngineNotLoaded gathers the earlier
         // and the new failure of ShipA, four requests; the old-engine refusal of ShipB keeps its
         // own finding with two.
         Evidence e;
         connectFailed(e, traceCopy(e, "ShipA", When::Earlier), Refusal::EngineNotLoaded, When::Earlier);
         connectFailed(e, traceCopy(e, "ShipB", When::Earlier), Refusal::EntriesMissing, When::Earlier);
         connectFailed(e, traceCopy(e, "ShipA", When::Now), Refusal::EngineNotLoaded, When::Now);
         return e;
     },
     {{Cause::EngineNotLoaded, Severity::Problem, 4}, {Cause::EngineTooOld, Severity::Problem, 2}},
     1},
    {"trace_names_a_folder_not_here",
     [] {
         // The recorded folder is gone, so its files cannot be looked up. The first wave is
         // Unchecked for that reason alone and leads to nothing; the second is reported because
         // its name does not decode, which needs no folder to tell.
         Evidence e;
         e.simulator.currentFolder = "C:\\Gone\\Sim";
         e.simulator.currentFolderGone = true;
         const size_t ship = traceCopy(e, "ShipA", When::Now);
         request(e, ship, Operation::Connect, 4, Refusal::None, When::Now);
         wave(e, ship, WaveShape::Unchecked);
         wave(e, ship, WaveShape::Unchecked, NameTrouble::DoesNotDecode, "bad.wav");
         return e;
     },
     {{Cause::NameDoesNotDecode, Severity::Problem, 2}, {Cause::CurrentFolderGone, Severity::Warning, 1}},
     1,
     {"Warning: The record names C:\\Gone\\Sim as the simulator's folder"}},
    {"big_log_tail_err02",
     [] {
         // A log alone, without folder or trace. The 40000 other entries are a mere count and must
         // neither become evidence nor bury the one entry that matters.
         Evidence e;
         log(e, LogMessage::EntriesMissing);
         e.log.otherEntries = 40000;
         return e;
     },
     {{Cause::EngineTooOld, Severity::Problem, 1}},
     1},
    {"null_vessel_and_other_refusals",
     [] {
         // The refused connection and the log entry tell of the same mistake and count together.
         // The two other refusals have different reasons but share OtherRefusedCalls, one piece
         // each.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "ShipA");
         request(e, ship, Operation::Connect, -1, Refusal::NullVessel);
         log(e, LogMessage::NullVessel);
         request(e, ship, Operation::Other, 0, Refusal::WaveNumber);
         request(e, ship, Operation::Load, 0, Refusal::WaveType);
         return e;
     },
     {{Cause::NullVessel, Severity::Problem, 2}, {Cause::OtherRefusedCalls, Severity::Problem, 2}},
     1},
    {"engine_without_3d_is_a_note",
     [] {
         // The engine and the log entry agree, which makes two pieces. Compare engine_too_old,
         // where the entry missing is a required one and the finding a Problem.
         Evidence e = folder();
         engine(e, 64, kWithout3d);
         log(e, LogMessage::No3d);
         e.traceRead = true;
         return e;
     },
     {{Cause::EngineWithout3d, Severity::Note, 2}},
     0},
    {"no_trace_yet",
     [] {
         // Nothing is wrong, but without a trace the doctor has little to go by. A Note says so,
         // and the exit status stays 0.
         Evidence e = folder();
         engine(e);
         e.traceRead = false;
         return e;
     },
     {{Cause::NoTrace, Severity::Note, 1}},
     0},
    {"not_a_simulator_folder",
     [] {
         // There is no engine here either, but in a folder that is no simulator's that says
         // nothing. The wrong folder must be the one finding, without EngineMissing beside it.
         Evidence e = folder();
         e.simulator.folderLooksLikeSimulator = false;
         return e;
     },
     {{Cause::NotASimulatorFolder, Severity::Problem, 1}},
     1},
    // Issue 30. One cause and next step, one finding, whatever the counts.
    {"twenty_add_ons_each_lack_a_wave",
     [] {
         // Every fifth of the 100 add-ons lacks one of its ten waves: 20 files, and 40 pieces with
         // their loads. The report names eight add-ons and counts the other twelve, and its totals
         // are 100 times 10 files less those 20.
         Evidence e = folder();
         engine(e);
         for (int i = 0; i < 100; ++i) {
             // The name is seven characters, such as Ship099, and the terminator fills the eighth.
             char name[8];
             std::snprintf(name, sizeof name, "Ship%03d", i);
             const size_t ship = traceCopy(e, name);
             for (int w = 0; w < 10; ++w)
                 wave(e, ship, i % 5 == 0 && w == 7 ? WaveShape::Missing : WaveShape::Fine,
                      NameTrouble::None, "w000" + std::to_string(w) + ".wav");
         }
         return e;
     },
     {{Cause::WavesMissing, Severity::Problem, 40}},
     1,
     {"Problem: 20 sound files of 20 add-ons are missing: those sounds never play.",
      "- Ship000 (w0007.wav), Ship005 (w0007.wav),", "and 12 more",
      "1000 files named, 980 of them fine"}},
    {"three_add_ons_bring_a_64_bit_copy",
     [] {
         // The copies are added as 07, 05, 06, and the text expected below names them in order, so
         // the report must sort them. The three copies share one finding.
         Evidence e = folder(32);
         engine(e, 32);
         for (const char* name : {"Addon07", "Addon05", "Addon06"})
             copy(e, std::string("C:\\Sim\\Modules\\") + name + "\\DynamicKelvara.dll",
                  Place::AddOnFolder, ImageShape::Library, 64);
         return e;
     },
     {{Cause::CopyOtherBitness, Severity::Problem, 3}},
     1,
     {"Problem: 3 add-ons (Addon05, Addon06, Addon07) bring a 64-bit copy of DynamicKelvara "
      "into this 32-bit simulator"}},
    {"one_copy_of_the_other_bitness_shared_by_thirty_add_ons",
     [] {
         // A single 64-bit file in the program's folder stops 30 add-ons that are themselves
         // 32-bit and fit. The launch ran for 300 seconds without a trace of any copy; that is
         // explained by the copy and must not also be reported as add-ons that did not use the
         // library.
         Evidence e = folder(32);
         engine(e, 32);
         e.launch.launched = true;
         e.launch.ended = true;
         e.launch.seconds = 300;
         copy(e, "C:\\Sim\\DynamicKelvara.dll", Place::ProgramFolder, ImageShape::Library, 64);
         for (int i = 0; i < 30; ++i)
             addOn(e, "Classic" + std::to_string(i), 32).classic = true;
         return e;
     },
     // The copy, its 30 add-ons and the launch that saw no copy write.
     {{Cause::CopyOtherBitness, Severity::Problem, 32}},
     1,
     {"30 add-ons (Classic0.dll, Classic1.dll,"},
     "No add-on used DynamicKelvara"},
    // Fixed is fixed: the engine the trace's connection line names is
    // complete now, so its earlier refusals and the loads they cost go with it.
    {"engine_replaced_with_log_and_trace",
     [] {
         // The connection that failed is marked When::Now, so its age does not settle it. The
         // engine's namedByTrace ties the complete file on disk to the one the trace speaks of.
         // Two log entries and two requests move into the Note.
         Evidence e = folder();
         engine(e);
         e.engines[0].namedByTrace = true;
         log(e, LogMessage::EntriesMissing, When::Unknown, 2);
         connectFailed(e, traceCopy(e, "ShipA", When::Now), Refusal::EntriesMissing, When::Now);
         return e;
     },
     {{Cause::Resolved, Severity::Note, 4}},
     0,
     {},
     "too old"},
    // The add-on's directory was accepted, then another refused: the loads
    // after it composed under the first, and are judged as files.
    {"refused_directory_claims_only_its_loads",
     [] {
         // The order of the two calls matters. The accepted directory comes first and stays in
         // force, so the refusal claims its own call and nothing more. The missing wave is then a
         // finding of its own, with its load.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "MyShip");
         request(e, ship, Operation::SetDirectory, 1);
         request(e, ship, Operation::SetDirectory, 0, Refusal::DirectoryPrefix);
         wave(e, ship, WaveShape::Fine);
         wave(e, ship, WaveShape::Missing, NameTrouble::None, "rcs.wav");
         return e;
     },
     {{Cause::DirectoryRefused, Severity::Problem, 1}, {Cause::WavesMissing, Severity::Problem, 2}},
     1,
     {"2 files named, 1 of them fine", "MyShip is missing"}},
    {"unreadable_engine_is_one_finding",
     [] {
         // An engine that could not be read has no known entries; its zero must not be taken for
         // an engine that is too old, nor the file for a damaged one. The engine, the note of what
         // went unread and the log entry make one finding.
         Evidence e = folder();
         engine(e, 64, 0, ImageShape::Unread);
         e.unread.push_back({Unread::What::Engine, Unread::Why::Denied, e.engines[0].path, "locked"});
         log(e, LogMessage::EngineNotLoaded);
         return e;
     },
     {{Cause::CouldNotCheck, Severity::Problem, 3}},
     1,
     {},
     "damaged"},
    // A log and a trace are each one record: a locked log could not be checked,
    // the system's words kept; a trace read with stray lines is incomplete.
    {"locked_log_and_trace_with_stray_lines",
     [] {
         // The two records fail in different ways. The locked log gave nothing, which is a
         // Problem. The trace was read but for three lines, so it is still used and just gets a
         // Note.
         Evidence e = folder();
         engine(e);
         wave(e, traceCopy(e, "ShipA"), WaveShape::Fine);
         e.files.push_back({static_cast<unsigned char>(Unread::What::Log), "C:\\Sim\\Kelvara_Log.txt",
                            ReadState::Locked, "cannot read: Permission denied", 0});
         e.files.push_back({static_cast<unsigned char>(Unread::What::Trace),
                            "C:\\Sim\\DynamicKelvara_Trace.txt", ReadState::Read, "", 3});
         return e;
     },
     {{Cause::CouldNotCheck, Severity::Problem, 1}, {Cause::RecordPartial, Severity::Note, 1}},
     1,
     {"Kelvara_Log.txt cannot be opened", "Kelvara_Log.txt: cannot read: Permission denied",
      "DynamicKelvara_Trace.txt: 3 lines not as the library writes them"}},
    {"unknown_code_page_falls_back_and_says_so",
     [] {
         // A code page the doctor does not know must not stop it from judging the files. The wave
         // is fine, so the Note that gives the number is all there is.
         Evidence e = folder();
         engine(e);
         e.simulator.codePageUnknown = 99999;
         wave(e, traceCopy(e, "ShipA"), WaveShape::Fine);
         return e;
     },
     {{Cause::CodePageUnknown, Severity::Note, 1}},
     0,
     {"(code page 99999)"}},
    // Windows would not start these add-ons: each lacks something else.
    {"add_ons_that_cannot_start",
     [] {
         // Seven add-ons, six causes, one piece each. Debug.dll lacks two run-time files but is
         // one add-on and counts once. Fine.dll must not be mentioned at all.
         Evidence e = folder(64);
         engine(e);
         addOn(e, "Debug").missingImports = {{"MSVCP140D.dll", ImportKind::DebugRuntime, ""},
                                             {"VCRUNTIME140D.dll", ImportKind::DebugRuntime, ""}};
         addOn(e, "MinGW").missingImports = {{"libgcc_s_seh-1.dll", ImportKind::MinGwRuntime, ""}};
         addOn(e, "Own").missingImports = {{"ShipPhysics.dll", ImportKind::OwnLibrary, ""}};
         // A classic add-on without the copy it imports by name.
         addOn(e, "Classic").missingImports = {{"DynamicKelvara.dll", ImportKind::OwnLibrary, ""}};
         // Old.dll has all its imports; its 32 bits in a 64-bit simulator are reason enough.
         addOn(e, "Old", 32);
         // The path in the third member makes the difference from Own.dll, which lacks the same
         // ShipPhysics.dll: here a file of that name is known at that path, so the cause is its
         // bitness and not its absence.
         addOn(e, "Mixed").missingImports = {
             {"ShipPhysics.dll", ImportKind::OwnLibrary, "C:\\Sim\\ShipPhysics.dll"}};
         // A library of the system is never missing.
         addOn(e, "Fine").missingImports = {{"KERNEL32.dll", ImportKind::OwnLibrary, ""},
                                            {"api-ms-win-crt-runtime-l1-1-0.dll", ImportKind::OwnLibrary, ""}};
         return e;
     },
     {{Cause::AddOnOtherBitness, Severity::Problem, 1},
      {Cause::AddOnNeedsDebugRuntime, Severity::Problem, 1},
      {Cause::AddOnNeedsMinGWRuntime, Severity::Problem, 1},
      {Cause::AddOnLacksDynamicKelvara, Severity::Problem, 1},
      {Cause::AddOnLacksLibrary, Severity::Problem, 1},
      {Cause::AddOnImportOtherBitness, Severity::Problem, 1}},
     1,
     {"The add-on Debug.dll cannot start: it needs the Visual Studio debug run-time, which only "
      "developers have.",
      "Ask the add-on's author for a release build", "The add-on Old.dll is 32-bit",
      "Own.dll needs ShipPhysics.dll (a library of its own)",
      "The add-on Classic.dll cannot start: it needs a copy of DynamicKelvara beside the "
      "simulator's program",
      "its DynamicKelvara.dll goes into the simulator's folder"},
     "Fine.dll"},
    // Found elsewhere: the one move that mends it, sure because it was found.
    {"engine_under_another_name",
     [] {
         // The wanted engine is absent, but a file with a slightly different name was found beside
         // its place. The finding changes from EngineMissing to EngineElsewhere, and the advice
         // becomes one exact rename instead of an installation.
         Evidence e = folder();
         log(e, LogMessage::EngineNotLoaded);
         const std::string looked = "C:\\Sim\\Modules\\Kelvara.dll";
         const std::string found = "C:\\Sim\\Modules\\Kelvara (1).dll";
         e.whereabouts.push_back({WhereKind::EngineRenamed, looked, found, found, looked, kNone});
         return e;
     },
     {{Cause::EngineElsewhere, Severity::Problem, 3}},
     1,
     {"rename `C:\\Sim\\Modules\\Kelvara (1).dll` to `C:\\Sim\\Modules\\Kelvara.dll`"},
     "not installed"},
    {"wave_and_add_on_found_elsewhere",
     [] {
         // Two discoveries with different remedies share FileElsewhere. The four pieces are the
         // wave, its load and the two whereabouts. The first carries the wave's index, so that the
         // file is not reported as missing as well; the second belongs to no wave and carries
         // kNone.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "MyShip");
         const size_t w = wave(e, ship, WaveShape::Missing, NameTrouble::None, "rcs.wav");
         const std::string path = e.waves[w].path;
         e.whereabouts.push_back({WhereKind::NearMissName, path, path + ".wav", path + ".wav", path, w});
         e.whereabouts.push_back({WhereKind::AddOnTooDeep, "C:\\Sim\\Sound\\a.wav",
                                  "C:\\Sim\\MyShip\\Sound\\a.wav", "C:\\Sim\\MyShip\\Sound",
                                  "C:\\Sim\\Sound", kNone});
         return e;
     },
     {{Cause::FileElsewhere, Severity::Problem, 4}},
     1,
     {"move `C:\\Sim\\MyShip\\Sound` to `C:\\Sim\\Sound`", "rcs.wav.wav` to `"},
     "is missing"},
    // Loader add-ons, which load their own copy while they run: one has its
    // copy below its folder, one in the program's folder under its default
    // name, and one has none where its loader looks (a copy beside another
    // add-on, or another's in the program's folder, is not its). A copy of
    // a name the ZIP ships in the program's folder may be the one it loads.
    {"loader_add_on_without_its_copy",
     [] {
         // Three loader add-ons, of which Lost alone is without a copy. Kept has one in a folder
         // below its own and Found has one in the program's folder under its default name. The
         // copies that do not count are there to catch a search that accepts too much.
         Evidence e = folder();
         engine(e);
         for (const char* name : {"Lost", "Kept", "Found"})
             addOn(e, name).loader = true;
         copy(e, "C:\\Sim\\Modules\\Kept\\lib\\DynamicKelvara_Kept.dll", Place::AddOnFolder);
         copy(e, "C:\\Sim\\Modules\\Other\\DynamicKelvara_Lost.dll", Place::AddOnFolder);
         for (const std::string name : {"DynamicKelvara_Found.dll", "DynamicKelvara_Other.dll"}) {
             // The reference is taken after the copy was added and is used up before the next
             // round adds another, which could move the elements.
             LibraryCopy& program = e.copies[copy(e, "C:\\Sim\\" + name, Place::ProgramFolder)];
             program.fileName = name;
             program.privateName = true;
         }
         // A second judgement on a duplicate, so that the copy with the plain name does not enter
         // the evidence this row returns. With it in the program's folder, no add-on may be said
         // to lack a copy, not even Lost.
         Evidence shared = e;
         shared.copies[copy(shared, "C:\\Sim\\DynamicKelvara.dll", Place::ProgramFolder)].fileName =
             "DynamicKelvara.dll";
         for (const Finding& finding : Judge(shared))
             EXPECT_NE(finding.cause, Cause::AddOnWithoutCopy);
         return e;
     },
     {{Cause::AddOnWithoutCopy, Severity::Problem, 1}},
     1,
     {"The add-on Lost.dll finds no copy of DynamicKelvara", "goes beside its DLL in Modules"},
     "Kept.dll find"},
    // A classic add-on's DynamicKelvara.dll unpacked into Modules: the one
    // copy that mends it; another lacking a name found nowhere is told to
    // reinstall, and the copy elsewhere is no file elsewhere of its own.
    {"library_found_elsewhere",
     [] {
         // The same cause appears twice because the remedies differ. Classic.dll has the found
         // file as second piece of evidence and is told to copy it; Debug.dll wants another file
         // name and stands alone. The local `copy` is a path here and hides the builder.
         Evidence e = folder();
         engine(e);
         const std::string copy = "C:\\Sim\\Modules\\DynamicKelvara.dll";
         addOn(e, "Classic").missingImports = {{"DynamicKelvara.dll", ImportKind::OwnLibrary, ""}};
         addOn(e, "Debug").missingImports = {{"DynamicKelvaraD.dll", ImportKind::OwnLibrary, ""}};
         e.whereabouts.push_back({WhereKind::LibraryElsewhere, "C:\\Sim\\DynamicKelvara.dll", copy,
                                  copy, "C:\\Sim\\DynamicKelvara.dll", kNone});
         return e;
     },
     {{Cause::AddOnLacksDynamicKelvara, Severity::Problem, 2},
      {Cause::AddOnLacksDynamicKelvara, Severity::Problem, 1}},
     1,
     {"copy `C:\\Sim\\Modules\\DynamicKelvara.dll` to `C:\\Sim\\DynamicKelvara.dll`",
      "Do the copy shown above", "The add-on Debug.dll cannot start"},
     "Files the simulator needs"},
    // An extension added while Explorer hides extensions: its own words, and
    // the other near misses stay files found elsewhere.
    {"extension_hidden",
     [] {
         // Three missing waves, each with its load and the place where it was found. The two with
         // an added extension make six pieces, and hum.wav makes three.
         Evidence e = folder();
         engine(e);
         const size_t ship = traceCopy(e, "MyShip");
         for (const char* name : {"engine.wav", "rcs.wav", "hum.wav"}) {
             const size_t w = wave(e, ship, WaveShape::Missing, NameTrouble::None, name);
             const std::string path = e.waves[w].path;
             // The first letter picks the case: engine.wav and rcs.wav were found as
             // engine.wav.wav and rcs.wav.wav, while hum.wav was found as hum.wave, a near miss
             // and no added extension.
             const bool added = name[0] != 'h';
             e.whereabouts.push_back({added ? WhereKind::ExtensionAdded : WhereKind::NearMissName, path,
                                      path + (added ? ".wav" : "e"), path + (added ? ".wav" : "e"), path, w});
         }
         return e;
     },
     {{Cause::ExtensionHidden, Severity::Problem, 6}, {Cause::FileElsewhere, Severity::Problem, 3}},
     1,
     {"2 of the sound files of the add-on MyShip have an extension too many", "File name extensions",
      "engine.wav.wav` to `", "hum.wave` to `"},
     "is missing"},
    // Not in the library's format: "could not be read", never entries or "no run".
    {"unreadable_log_and_trace",
     [] {
         // The trace is not read, but a file of that name exists. So the row expects no NoTrace
         // finding: both files go into RecordUnreadable, one piece each.
         Evidence e = folder();
         engine(e);
         e.traceRead = false;
         for (Unread::What what : {Unread::What::Log, Unread::What::Trace})
             e.files.push_back({static_cast<unsigned char>(what),
                                what == Unread::What::Log ? "C:\\Sim\\Kelvara_Log.txt"
                                                          : "C:\\Sim\\DynamicKelvara_Trace.txt",
                                ReadState::NotInFormat, "", 0});
         return e;
     },
     {{Cause::RecordUnreadable, Severity::Problem, 2}},
     1,
     {"could not be read"},
     "no record of a run"},
    {"zip_given",
     [] {
         // An archive has not been looked into, so there is nothing else to judge, and the report
         // tells the player what to do first.
         Evidence e;
         e.dropped.push_back({DroppedKind::Zip, "C:\\Downloads\\MyShip.zip", ""});
         return e;
     },
     {{Cause::ArchiveGiven, Severity::Problem, 1}},
     1,
     {"Unpack it first, then drop the unpacked folder"}},
    {"read_only_folder_advice_works_in_powershell",
     [] {
         // A log exists although the folder cannot be written to, so FolderNotWritable is not
         // expected here. The advice on a trace must still use a full path in the player's
         // documents, because a bare file name would end up in the read-only folder.
         Evidence e = folder();
         engine(e);
         e.traceRead = false;
         e.log.present = true;
         e.simulator.folderWritable = false;
         return e;
     },
     {{Cause::NoTrace, Severity::Note, 1}},
     0,
     {"$env:DYNAMICKELVARA_TRACE=\"$env:USERPROFILE\\Documents\\DynamicKelvara_Trace.txt\""},
     "DYNAMICKELVARA_TRACE=DynamicKelvara_Trace.txt"},
};

// Runs each row through the whole chain: Judge makes the findings from the evidence, ExitStatus
// reduces them to a number, and RenderReport with ReportText turn them into the text the player
// reads.
class JudgeTable : public ::testing::TestWithParam<Row> {};

TEST_P(JudgeTable, GivesTheCausesOfItsRow)
{
    const Row& row = GetParam();
    const Evidence evidence = row.evidence();
    const std::vector<Finding> findings = Judge(evidence);
    // Both lists are written out as cause/severity/count and compared as texts. A failure then
    // shows every finding at once, and a surplus, a lack or a changed order fails as well. The
    // numbers are the values of the enumerations.
    std::string got;
    for (const Finding& finding : findings)
        got += std::to_string(static_cast<int>(finding.cause)) + "/" +
               std::to_string(static_cast<int>(finding.severity)) + "/" +
               std::to_string(finding.evidence.size()) + " ";
    std::string expected;
    for (const Expected& finding : row.findings)
        expected += std::to_string(static_cast<int>(finding.cause)) + "/" +
                    std::to_string(static_cast<int>(finding.severity)) + "/" +
                    std::to_string(finding.evidence) + " ";
    EXPECT_EQ(expected, got);
    EXPECT_EQ(row.exitStatus, ExitStatus(findings));
    // The report says it in plain words, and stays short whatever the count.
    const std::string report = ReportText(RenderReport({}, evidence, findings, ""));
    for (const char* word : {"RIFF", "chunk", "format tag", "bound", "0x", "outside 0-59"})
        EXPECT_EQ(report.find(word), report.rfind("Technical detail") == std::string::npos
                                         ? std::string::npos
                                         : report.find(word))
            << word;
    // Counts the line breaks of the findings part alone, up to the section that lists what was
    // examined. The limit holds for every row, so thousands of waves or 40 runs must not lengthen
    // the report.
    size_t lines = 0;
    for (const char c : report.substr(0, report.find("\nWhat was looked at")))
        lines += c == '\n' ? 1 : 0;
    EXPECT_LE(lines, 60u) << report;
    // The report's texts, each line break and its indent as one space.
    std::string flat;
    // The report wraps its lines, so an expected sentence may be broken anywhere. A line break and
    // the spaces after it become one space: "a copy\n  of" turns into "a copy of". Spaces inside a
    // line stay as they are, and an empty line gives two spaces, so an expected text should not
    // reach across one.
    for (size_t at = 0; at < report.size(); ++at) {
        if (report[at] != '\n') {
            flat += report[at];
            continue;
        }
        flat += ' ';
        while (at + 1 < report.size() && report[at + 1] == ' ')
            ++at;
    }
    for (const char* text : row.says)
        EXPECT_NE(flat.find(text), std::string::npos) << text << "\n" << report;
    if (row.neverSays != nullptr) {
        EXPECT_EQ(flat.find(row.neverSays), std::string::npos) << row.neverSays << "\n" << report;
    }
}

// The row's name becomes part of the test's name. GoogleTest therefore needs it to be unique in
// the table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, JudgeTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

// The window names a few of many; the report file names them all, in its
// technical part, and its findings stay as short.
TEST(Report, FileGivesTheWholeListTheWindowShortens)
{
    // Thirty add-ons, each with one missing wave of its own, give one finding with a list too long
    // for the window. Eight are named there, which leaves the 22 that the test looks for.
    Evidence e = folder();
    engine(e);
    for (int i = 0; i < 30; ++i) {
        const size_t ship = traceCopy(e, "Ship" + std::to_string(i));
        wave(e, ship, WaveShape::Missing, NameTrouble::None, "w" + std::to_string(i) + ".wav");
    }
    const std::vector<Finding> findings = Judge(e);
    const std::string window = ReportText(RenderReport({}, e, findings, ""));
    // The same findings rendered the same way; the last argument alone asks for the complete lists
    // of the report file.
    const std::string file = ReportText(RenderReport({}, e, findings, ""), true);
    EXPECT_EQ(window.find("Ship29 (w29.wav)"), std::string::npos);
    EXPECT_NE(window.find("and 22 more"), std::string::npos);
    const size_t technical = file.find("Technical detail");
    // The position is used as a length and a bound below, so the test must stop here if the
    // heading is absent.
    ASSERT_NE(technical, std::string::npos);
    EXPECT_GT(file.find("Ship29 (w29.wav)"), technical);
    // The last add-on may not appear before the technical part: the findings in the file are to be
    // as short as those in the window.
    EXPECT_EQ(file.substr(0, technical).find("Ship29 (w29.wav)"), std::string::npos);
}

// Many causes at once, each with many pieces of long evidence: the
// findings stay within about two screens, and the report file still gives
// every move that mends a file.
TEST(Report, ManyFindingsStayWithinTwoScreens)
{
    Evidence e = folder();
    engine(e);
    // A long folder with spaces, so that each path takes up much of a line and wrapping adds to
    // the length being measured.
    const std::string deep = "C:\\Games\\The Simulator 2026 Edition\\Sound\\_CustomVesselsSounds\\";
    // Each of the 30 rounds adds six troubled waves with their loads, two whereabouts and three
    // refused calls. In all that is 180 waves, 60 whereabouts and 270 requests, spread over many
    // causes.
    for (int i = 0; i < 30; ++i) {
        const std::string ship = "Ship" + std::to_string(i);
        const size_t copy = traceCopy(e, ship);
        for (const WaveShape shape :
             {WaveShape::Missing, WaveShape::NotAWave, WaveShape::Damaged, WaveShape::MayNotPlay})
            wave(e, copy, shape, NameTrouble::None, ship + std::to_string(static_cast<int>(shape)) + ".wav");
        for (const WhereKind kind : {WhereKind::ExtensionAdded, WhereKind::FilesOneFolderDown}) {
            const size_t w = wave(e, copy, WaveShape::Missing, NameTrouble::None,
                                  ship + "-" + std::to_string(static_cast<int>(kind)) + ".wav");
            const std::string path = deep + ship + "\\" + e.waves[w].passed;
            // Each one is tied to its wave by `w`, so the file counts as found elsewhere and its
            // move must be given in the report.
            e.whereabouts.push_back({kind, path, path + ".wav", path + ".wav", path, w});
        }
        request(e, copy, Operation::Other, 0, Refusal::WaveNumber);
        request(e, copy, Operation::Connect, -1, Refusal::NullVessel);
        request(e, copy, Operation::SetDirectory, 0, Refusal::DirectoryPrefix);
    }
    const std::vector<Finding> findings = Judge(e);
    // Guards the check on length: if the evidence gave just a few findings, a short report would
    // prove nothing.
    ASSERT_GE(findings.size(), 7u);
    const std::string file = ReportText(RenderReport({}, e, findings, ""), true);
    const std::string found = file.substr(0, file.find("\nWhat was looked at"));
    // The limit is higher than the 60 of the table because several findings stand here at once. It
    // covers the file's text up to the section on what was looked at, not the technical part.
    EXPECT_LE(std::count(found.begin(), found.end(), '\n'), 100) << found;
    // Shortening must not lose a remedy: all 60 files to be moved have to be named somewhere in
    // the file, whichever part that is.
    for (const Whereabouts& where : e.whereabouts)
        EXPECT_NE(file.find(where.from), std::string::npos) << where.from;
}

// AddOnOf takes the name from the path: the first folder below Modules, or, for a file that lies
// elsewhere, its own file name unless that is the library's plain one.
TEST(AddOnOf, NamesTheFolderUnderModules)
{
    // Shift-JIS: the second byte of this character is a backslash's.
    const std::string so = AddOnOf("C:\\Sim\\Modules\\\x83\x5C\\DynamicKelvara.dll", 932);
    // Both the character in UTF-8 and its two original bytes are accepted. What must not happen is
    // a cut at the second byte, which would leave half a character as the name.
    EXPECT_TRUE(so == "\xE3\x82\xBD" || so == "\x83\x5C") << so;
    EXPECT_EQ("Ship", AddOnOf("C:\\Sim\\Modules\\Ship\\DynamicKelvara.dll", 932));
    EXPECT_EQ("ShipA", AddOnOf("C:\\Sim\\Modules\\ShipA\\DynamicKelvara.dll"));
    // Slashes of either kind, a Modules folder in lower case and a further folder below the
    // add-on's own must not change the answer.
    EXPECT_EQ("ShipA", AddOnOf("/sim/modules/ShipA/x/DynamicKelvara.dll"));
    // The plain name in the program's folder is shared and belongs to no add-on, hence the empty
    // answer. A name of its own, as in the next line, does tell whose copy it is.
    EXPECT_EQ("", AddOnOf("C:\\Sim\\DynamicKelvara.dll"));
    EXPECT_EQ("ShipA-DynamicKelvara.dll", AddOnOf("C:\\Sim\\ShipA-DynamicKelvara.dll"));
}

}  // namespace
}  // namespace doctor

// Classify.h - what a path given alone is, by its content rather than its
// name: a player drops whatever looks right onto the doctor.

#ifndef DOCTOR_CLASSIFY_H
#define DOCTOR_CLASSIFY_H

#include <string>

namespace doctor {

enum class PathKind {
    Missing,       // nothing there, or it cannot be read
    Folder,        // a simulator folder
    Program,       // a program to start in launch mode
    Starter,       // a shortcut (.lnk, .url) or a batch file (.bat, .cmd) that starts one
    Engine,        // a sound engine: exports the engine's entries
    LibraryCopy,   // a copy of DynamicKelvara: exports CreateInstance and DestroyInstance
    OtherLibrary,  // a library that is neither
    Trace,
    Log,
    Wave,
    Zip,           // a ZIP archive: an add-on or the doctor itself, still packed
    Unknown,
};

// What `path` is; the reason in `error` for Missing. A file that cannot be
// read, or is empty, under the log's or the trace's own name is that file:
// its reader records why it could not be read, as the folder check does.
PathKind ClassifyPath(const std::string& path, std::string& error);

// What the kind is, in a few words: "a simulator folder", "a wave file".
const char* KindName(PathKind kind);

}  // namespace doctor

#endif

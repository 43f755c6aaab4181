// TraceEnvironment.h - what the trace needs from the platform: the variable
// that switches it on, the absolute form of the file name it gives, the trace
// file opened for appending, the file the library was loaded from, and the
// debugger that the Windows debug flavour reports to.
//
// One implementation per platform, chosen at build time
// (TraceEnvironmentWin32.cpp, TraceEnvironmentPosix.cpp). None of them keeps
// anything between calls: the trace keeps the file's name in its state.

#ifndef CONNECTOR_TRACEENVIRONMENT_H
#define CONNECTOR_TRACEENVIRONMENT_H

#include <cstdio>

namespace connector {

// A character of a file name as the platform's file functions take it. On
// Windows the name stays UTF-16 from the environment to the open: the narrow
// functions know only the ANSI code page and would turn every other
// character into '?', so a trace in a folder named in another script could
// not be opened. Elsewhere a name is bytes.
#if defined(_WIN32)
using FileNameChar = wchar_t;
#else
using FileNameChar = char;
#endif

// Copies the value of the environment variable `name` (ASCII) and its NUL
// into `buffer`. False when the variable is unset or empty, or when its
// value does not fit: a cut-short file name would name another file.
bool ReadEnvironmentVariable(const char* name, FileNameChar* buffer, int size);

// Writes the absolute form of the file name `name` and its NUL into
// `buffer`: a relative name is taken against the current directory as it is
// now. False when the result does not fit or the current directory cannot be
// told.
bool MakeAbsolutePath(const FileNameChar* name, FileNameChar* buffer, int size);

// Opens the file `name` for appending, in text mode; null when it cannot be.
std::FILE* OpenForAppending(const FileNameChar* name);

// Copies the full path of the file that holds this code into `buffer`, cut
// short when it does not fit, as the ANSI functions name it (the header's
// first line). False when the platform cannot tell.
bool FindOwnFile(char* buffer, int size);

// What the header's second line says of the process (Trace.h). Each name is
// copied with its NUL into `buffer`, absolute and in UTF-8 (on Windows, made
// from the wide name); false when the platform cannot tell or the name does
// not fit.
unsigned AnsiCodePage();
unsigned long ProcessIdentifier();
// A moment in UTC, as the header writes it.
struct TraceTime {
    unsigned year, month, day, hour, minute, second, millisecond;
};
// When the host process started.
bool FindProcessStart(TraceTime& started);
bool FindProgramFile(char* buffer, int size);
bool FindCurrentFolder(char* buffer, int size);
bool FindOwnFileUtf8(char* buffer, int size);

#if defined(_WIN32)
// A wide name in the UTF-8 that the trace's texts are written in, with its
// NUL; false when it does not fit.
bool Utf8FromWide(const wchar_t* name, char* buffer, int size);
// Room for a wide name the header or a connection line reads.
constexpr int kWideNameSize = 1024;
#endif

// The debug flavour on Windows reports every trace line to the debugger,
// as debug layers do; every other build has no debugger to report to.
#if defined(_WIN32) && !defined(NDEBUG)
constexpr bool kTraceToDebugger = true;
#else
constexpr bool kTraceToDebugger = false;
#endif

// Hands a text to the debugger, when kTraceToDebugger; otherwise does nothing.
void SendToDebugger(const char* text);

}  // namespace connector

#endif

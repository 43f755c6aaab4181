// FileChecks.h - the few questions the doctor asks the file system. Paths are
// UTF-8 throughout the doctor; on Windows each is handed to the wide-character
// API, so that names outside the ANSI code page are found as they are.

#ifndef DOCTOR_FILECHECKS_H
#define DOCTOR_FILECHECKS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace doctor {

// Whether `path` is a folder whose entries can be read; if not, why in `error`.
bool CheckFolder(const std::string& path, std::string& error);

// What the file system says of `path`: nothing there (`exists` false), or
// a file or folder with its size and when it was last written, in the
// system's own ticks (only compared with another file's).
struct PathFacts {
    bool exists = false;
    bool folder = false;
    std::uint64_t size = 0;
    std::uint64_t ticks = 0;
};
// False when it cannot be told (the reason in LastErrorText).
bool Examine(const std::string& path, PathFacts& facts);

// The system's reason for the last failure of one of its file functions.
std::string LastErrorText();

// Whether `path` names an existing file (not a folder); a folder; either.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool Exists(const std::string& path);

// The file at `path` opened with the C library's `mode` ("rb", "wb", ...);
// null when it cannot be.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Moves the open file `file` to `offset` from its start.
bool SeekTo(std::FILE* file, std::uint64_t offset);

// Whether a new file can be made in `folder` (tried, then removed).
bool CanWriteIn(const std::string& folder);

// Renames `from` to `to`, which must not exist; false, with the reason.
bool RenameFile(const std::string& from, const std::string& to, std::string& error);

// `relative`, a path as the simulator uses it (either slash), under `folder`
// in the form this system's file functions take. An empty folder stands for
// the current directory.
std::string PathUnder(const std::string& folder, const std::string& relative);

// The parts of `relative` between its slashes (either), without empty ones and ".".
std::vector<std::string> PathParts(const std::string& relative);

// The file the simulator would find as `relative` under `folder`, in the
// form this system's file functions take; empty when there is none.
// Windows ignores letter case in file names, so on other systems (a Wine
// prefix, say) each part of the path is matched ignoring ASCII case too.
std::string FindSimulatorFile(const std::string& folder, const std::string& relative);

// Opens the file at `path` for reading, with its size. Null, with a short
// reason in `error` ("a folder", "no such file", "cannot read: ..."), when it
// cannot be read.
std::FILE* OpenForReading(const std::string& path, std::uint64_t& size, std::string& error);

// Reads the first `limit` bytes of the file at `path` into `data`, and its
// whole size into `fileSize`. False, with OpenForReading's reason, when it
// cannot be read.
bool ReadFileStart(const std::string& path, std::uint64_t limit, std::vector<unsigned char>& data,
                   std::uint64_t& fileSize, std::string& error);

// One entry of a folder.
struct FolderEntry {
    std::string name;
    bool folder = false;
    bool link = false;  // a symbolic link or junction: never followed
};

// The entries of `folder`, without "." and "..". False when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// Whether the file name `path` ends in `ending` (lower case), in any case.
bool NameEndsWith(const std::string& path, const char* ending);

// Whether another program holds the file `path` open so that it cannot be
// renamed (Windows; elsewhere never).
bool HeldOpen(const std::string& path);

// `bytes`, a name an add-on passed, decoded from the code page `codePage`
// (0: this system's ANSI code page) to UTF-8 in `utf8`. False when the bytes
// are no text in that code page (on Windows, MB_ERR_INVALID_CHARS).
bool DecodeName(std::string_view bytes, unsigned codePage, std::string& utf8);

// A folder for temporary files that the user can write to.
std::string TemporaryFolder();

// This system's ANSI code page (65001, UTF-8, on POSIX systems).
unsigned OwnCodePage();

// When the file at `path` was last written (PathFacts::ticks); false when
// it cannot be told.
bool ModifiedTime(const std::string& path, std::uint64_t& ticks);

// The system folders Windows' loader searches for a library of a program of
// `bits` (32 or 64) after the program's own; none on POSIX systems.
std::vector<std::string> SystemFolders(int bits);

// The player's Documents folder, where a report goes when the folder checked
// cannot be written to; empty when there is none.
std::string DocumentsFolder();

// Whether this system knows the code page `codePage` (a trace header may
// name any number). On POSIX systems only UTF-8 and ASCII pages are known.
bool CodePageKnown(unsigned codePage);

// `utf8`, text a player typed, as the bytes an add-on would pass in the code
// page `codePage` (0: this system's ANSI code page). False, leaving `bytes`
// the UTF-8 itself, when a character has no form there.
bool EncodeName(const std::string& utf8, unsigned codePage, std::string& bytes);

#if defined(_WIN32)
// The system's text for a Windows error code, on one line.
std::string WindowsErrorText(unsigned long code);
// UTF-8 and the wide form the Windows API takes.
std::wstring Wide(const std::string& text);
// A path in the wide form the file functions take, as \\?\C:\... when it is
// too long for their plain form.
std::wstring LongPath(const std::string& path);
std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);  // also a wchar_t* that ends in a NUL
#endif

}  // namespace doctor

#endif

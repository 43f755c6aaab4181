// ProgramFile.h - what a program or library file is, read from its bytes
// alone (none of its code is mapped or run): ELF files (the stand-in engines
// of a native build) and Windows programs and DLLs, 32-bit (PE32) and 64-bit
// (PE32+), by one parse of the headers. The files are outside input: every
// offset is checked against the bytes given, a damaged file is reported and
// never read past its end, and the resource tree is walked to a fixed depth.
// An engine's exports are found through the connector's own module lookup
// (FindModuleEntry), so the doctor binds exactly as a connection would: the
// module handle is the set of exported names, and an export that exists
// answers an address never called.

#ifndef DOCTOR_PROGRAMFILE_H
#define DOCTOR_PROGRAMFILE_H

#include "ModuleLookup.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace doctor {

using ExportNames = std::set<std::string>;
struct ProgramImage;  // Evidence.h

// The one read limit of program and library files: their headers and tables
// lie near their start, and what lies past it is not judged (a file is not
// cut short or damaged for what was not read).
constexpr std::uint64_t kProgramReadLimit = 32u * 1024u * 1024u;
// Of an export table's names the first this many are kept, and past them
// only CreateInstance and DestroyInstance; all are counted. The engine has
// fourteen entries and DynamicKelvara two.
constexpr size_t kKeptExportNames = 1024;

// What the file of `fileSize` bytes whose first `size` bytes are data[0, size)
// is, as the system's loader would see it (ProgramImage), its exported names
// in `exports` when given. True when it is a program or a library. With
// kHeadersOnly for `fileSize`, only its headers and what they point to
// within `size` are read, and nothing is judged cut short or damaged.
constexpr std::uint64_t kHeadersOnly = ~std::uint64_t{0};
bool ReadProgramImage(const unsigned char* data, size_t size, std::uint64_t fileSize,
                      ProgramImage& image, ExportNames* exports = nullptr);

// Reads the file at `path` so, its first kProgramReadLimit bytes at most:
// the one way the doctor reads one. False, with the system's words in
// `error` ("a folder" for a folder), when it cannot be read.
bool ReadProgramFile(const std::string& path, ProgramImage& image, ExportNames* exports,
                     std::string& error, std::uint64_t* fileSize = nullptr);

// What `image` is in words, e.g. "32-bit Windows DLL", when its exports can
// be bound: a library the system's loader takes, or a Windows program (whose
// exports are found as a DLL's). Else false, with a one-line reason, e.g.
// "not a library (a damaged Windows DLL)".
bool DescribeLibrary(const ProgramImage& image, std::string& words);

// Reads the engine at `path`: its exports, and what it is in `kind`. False,
// with a one-line reason in `error`, when it is missing, unreadable or no
// library DescribeLibrary takes.
bool ReadEngine(const std::string& path, ExportNames& exports, std::string& kind,
                std::string& error);

// The module handle of a library whose exports are `names`.
inline connector::ModuleHandle ModuleOf(ExportNames& names)
{
    return &names;
}

// Whether data[0, size) begins a Linux program: an ELF executable, or a
// position-independent one (a shared object with an interpreter).
bool IsLinuxProgram(const unsigned char* data, size_t size);

}  // namespace doctor

#endif

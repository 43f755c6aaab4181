// ExportTable.h - the names a library file exports, read from the file's
// bytes alone: ELF shared objects (the stand-in engines of a native build)
// and Windows DLLs (a real engine, e.g. one in a Wine prefix). The file is
// outside input, so every offset is checked against its size and a damaged
// file is reported, never read past its end.

#ifndef DOCTOR_EXPORTTABLE_H
#define DOCTOR_EXPORTTABLE_H

#include <cstddef>
#include <set>
#include <string>

namespace doctor {

using ExportNames = std::set<std::string>;

// Collects into `names` what dlsym or GetProcAddress would find in the
// library held in data[0, size), says in `kind` what it is, e.g.
// "32-bit Windows DLL", and in `bits` whether its code is x86 (32) or x86-64
// (64), 0 for other code. Reads 32-bit (PE32) and 64-bit (PE32+) Windows DLLs
// alike. False, with a one-line reason in `error`, when it is not a library
// or its tables are damaged.
bool ReadExportTable(const unsigned char* data, size_t size, ExportNames& names,
                     std::string& kind, int& bits, std::string& error);

}  // namespace doctor

#endif

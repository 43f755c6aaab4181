// Reading export tables: see ExportTable.h.

#include "ExportTable.h"

#include <cstdint>
#include <cstring>

namespace doctor {

namespace {

// Bounds-checked little-endian reads from the file's bytes.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    // The length is compared with what is left after `offset` rather than added to it, so huge
    // values from the file cannot wrap round. With 100 bytes, offset 96 and length 4 pass, while
    // length 5 fails.
    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    // 0 when out of bounds; callers check `has` for the ranges they rely on.
    std::uint64_t read(std::uint64_t offset, int width) const
    {
        if (!has(offset, static_cast<std::uint64_t>(width)))
            return 0;
        std::uint64_t value = 0;
        // Goes from the highest byte down, so the result doesn't depend on the machine's own byte
        // order: 50 45 00 00 gives 0x00004550.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | data_[static_cast<size_t>(offset) + static_cast<size_t>(i)];
        return value;
    }

    // The NUL-terminated text at `offset`, if it ends before `limit`.
    bool text(std::uint64_t offset, std::uint64_t limit, std::string& out) const
    {
        // With the limit cut to the file's size, callers may pass an end taken unchecked from a
        // header. An `offset` at or past the limit skips the loop and returns false, leaving `out`
        // as it was.
        if (limit > size_)
            limit = size_;
        for (std::uint64_t end = offset; end < limit; ++end) {
            if (data_[static_cast<size_t>(end)] == 0) {
                out.assign(reinterpret_cast<const char*>(data_) + offset,
                           static_cast<size_t>(end - offset));
                return true;
            }
        }
        return false;
    }

    bool startsWith(const char* magic, size_t length) const
    {
        return has(0, length) && std::memcmp(data_, magic, length) == 0;
    }

private:
    // Borrowed from the caller, whose buffer must outlive this object.
    const unsigned char* data_;
    size_t size_;
};

// ELF: the defined, visible symbols of the dynamic symbol table, as dlsym
// would find them.
bool readElfExports(const Bytes& file, ExportNames& names, std::string& kind, int& bits,
                    std::string& error)
{
    constexpr int kClass32 = 1, kClass64 = 2, kLittleEndian = 1;
    constexpr std::uint64_t kSharedObject = 3;
    constexpr std::uint64_t kDynamicSymbols = 11;
    // Byte 4 holds the word size and byte 5 the byte order. A file too short to have them reads as
    // 0, which matches neither class and is refused below.
    const std::uint64_t elfClass = file.read(4, 1);
    if ((elfClass != kClass32 && elfClass != kClass64) || file.read(5, 1) != kLittleEndian) {
        error = "not a library this tool can read (a Linux file of another kind)";
        return false;
    }
    const bool is64 = elfClass == kClass64;
    // Width of file offsets in the header, which is also why the later fields sit at different
    // positions in the two classes.
    const int word = is64 ? 8 : 4;
    if (file.read(16, 2) != kSharedObject) {
        error = "not a library (a Linux program or object file)";
        return false;
    }
    // Set before the tables are checked, so both are filled in even when a damaged table makes the
    // result false.
    kind = is64 ? "64-bit Linux library" : "32-bit Linux library";
    bits = is64 ? 64 : 32;

    const std::uint64_t sectionTable = file.read(is64 ? 40 : 32, word);
    const std::uint64_t sectionSize = file.read(is64 ? 58 : 46, 2);
    const std::uint64_t sectionCount = file.read(is64 ? 60 : 48, 2);
    // Headers larger than the standard 64 or 40 bytes are accepted, since the code steps by the
    // stated size. Size and count are both 16-bit values, so their product cannot overflow.
    if (sectionSize < (is64 ? 64u : 40u) || !file.has(sectionTable, sectionSize * sectionCount)) {
        error = "not a library (a damaged Linux library)";
        return false;
    }
    // Reads one field of a section header, given its position and width in the 64-bit and then the
    // 32-bit layout. `index` must be below `sectionCount`, because only that many headers were
    // checked against the file.
    auto section = [&](std::uint64_t index, std::uint64_t field64, std::uint64_t field32, int width64,
                       int width32) {
        return file.read(sectionTable + index * sectionSize + (is64 ? field64 : field32),
                         is64 ? width64 : width32);
    };
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        if (section(i, 4, 4, 4, 4) != kDynamicSymbols)
            continue;
        const std::uint64_t symbols = section(i, 24, 16, 8, 4);
        const std::uint64_t symbolsSize = section(i, 32, 20, 8, 4);
        // The symbol table's link field: the index of the section holding its names.
        const std::uint64_t stringIndex = section(i, 40, 24, 4, 4);
        const std::uint64_t symbolSize = section(i, 56, 36, 8, 4);
        // The index must be checked before `section` uses it below. The minimum entry size also
        // turns away 0, with which the symbol loop would never advance.
        if (stringIndex >= sectionCount || symbolSize < (is64 ? 24u : 16u) ||
            !file.has(symbols, symbolsSize)) {
            error = "not a library (a damaged Linux library)";
            return false;
        }
        const std::uint64_t strings = section(stringIndex, 24, 16, 8, 4);
        const std::uint64_t stringsEnd = strings + section(stringIndex, 32, 20, 8, 4);
        // An incomplete entry at the end is left out: 50 bytes of 24-byte entries give two
        // symbols.
        for (std::uint64_t symbol = symbols; symbol + symbolSize <= symbols + symbolsSize;
             symbol += symbolSize) {
            const std::uint64_t nameOffset = file.read(symbol, 4);
            // The 64-bit layout puts these three fields straight after the name; the 32-bit one
            // has the symbol's value and size in between, hence 12, 13 and 14.
            const std::uint64_t info = file.read(symbol + (is64 ? 4 : 12), 1);
            const std::uint64_t other = file.read(symbol + (is64 ? 5 : 13), 1);
            const std::uint64_t sectionIndex = file.read(symbol + (is64 ? 6 : 14), 2);
            // The upper four bits are the binding, the lower four the type: 0x12 is a global (1)
            // function (2).
            const std::uint64_t binding = info >> 4;
            const bool visible = (other & 3) == 0 || (other & 3) == 3;  // default or protected
            const bool global = binding == 1 || binding == 2 || binding == 10;  // global, weak, unique
            std::string name;
            // Section index 0 marks a symbol the library imports rather than defines. A name that
            // cannot be read is passed over without failing the file.
            if (sectionIndex != 0 && visible && global &&
                file.text(strings + nameOffset, stringsEnd, name) && !name.empty())
                names.insert(name);
        }
    }
    return true;
}

// PE: the names of the export directory, as GetProcAddress would find them.
bool readPeExports(const Bytes& file, ExportNames& names, std::string& kind, int& bits,
                   std::string& error)
{
    // If the file ends before 0x3c this is 0, and the signature test then meets "MZ" or too few
    // bytes and fails. The 24 bytes are the signature and the file header after it.
    const std::uint64_t header = file.read(0x3c, 4);
    if (!file.has(header, 24) || file.read(header, 4) != 0x00004550) {  // "PE\0\0"
        error = "not a library (a DOS program, not a Windows one)";
        return false;
    }
    const std::uint64_t machine = file.read(header + 4, 2);
    const std::uint64_t sectionCount = file.read(header + 6, 2);
    const std::uint64_t optionalSize = file.read(header + 20, 2);
    const std::uint64_t characteristics = file.read(header + 22, 2);
    const std::uint64_t optional = header + 24;
    const std::uint64_t magic = file.read(optional, 2);
    if (magic != 0x10b && magic != 0x20b) {
        error = "not a library (a damaged Windows file)";
        return false;
    }
    // PE32+ (magic 0x20b) on x86-64, PE32 (0x10b) on x86.
    const bool is64 = magic == 0x20b;
    const bool isDll = (characteristics & 0x2000) != 0;
    // Both the header format and the machine must agree; a PE32+ file for ARM64 (0xaa64), say,
    // gets 0 and is called "other".
    bits = is64 && machine == 0x8664 ? 64 : !is64 && machine == 0x14c ? 32 : 0;
    kind = std::string(bits == 64 ? "64-bit" : bits == 32 ? "32-bit" : "other") + " Windows " +
           (isDll ? "DLL" : "program");

    // The loader refuses an image whose headers or sections the file cuts short.
    const std::uint64_t sections = optional + optionalSize;
    // Each section header is 40 bytes. `offsetOf` and the loop below read them without further
    // checks, so the whole table has to be inside the file first.
    if (!file.has(optional, optionalSize) || !file.has(sections, sectionCount * 40)) {
        error = "not a library (a damaged Windows file)";
        return false;
    }
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t entry = sections + i * 40;
        // Offset 20 holds where the section's bytes start in the file, offset 16 how many are
        // stored there.
        if (!file.has(file.read(entry + 20, 4), file.read(entry + 16, 4))) {
            error = "not a library (a Windows DLL cut short)";
            return false;
        }
    }

    // The export entry is the first data directory, 8 bytes at 112 (PE32+) or 96 (PE32), so the
    // optional header must reach 120 or 104 to contain it.
    const std::uint64_t directoryCount = file.read(optional + (is64 ? 108 : 92), 4);
    if (directoryCount == 0 || optionalSize < (is64 ? 120u : 104u))
        return true;  // no export directory
    const std::uint64_t exportRva = file.read(optional + (is64 ? 112 : 96), 4);
    if (exportRva == 0)
        return true;

    // The file offset of an address inside the image, or 0 when no section holds it.
    auto offsetOf = [&](std::uint64_t rva) -> std::uint64_t {
        for (std::uint64_t i = 0; i < sectionCount; ++i) {
            const std::uint64_t entry = sections + i * 40;
            // The size stored in the file, not the size in memory, so an address in a zero-filled
            // tail has no offset. With start 0x1000, size 0x200 and file position 0x400, address
            // 0x1010 becomes 0x410.
            const std::uint64_t size = file.read(entry + 16, 4);
            const std::uint64_t start = file.read(entry + 12, 4);
            if (rva >= start && rva < start + size)
                return file.read(entry + 20, 4) + (rva - start);
        }
        return 0;
    };
    const std::uint64_t directory = offsetOf(exportRva);
    if (directory == 0 || !file.has(directory, 40)) {
        error = "not a library (a damaged Windows DLL)";
        return false;
    }
    // Counts names only; functions exported by ordinal alone are not listed. With no names, the
    // table's address is not looked at.
    const std::uint64_t nameCount = file.read(directory + 24, 4);
    const std::uint64_t nameTable = offsetOf(file.read(directory + 32, 4));
    if (nameCount > 0 && (nameTable == 0 || !file.has(nameTable, nameCount * 4))) {
        error = "not a library (a damaged Windows DLL)";
        return false;
    }
    for (std::uint64_t i = 0; i < nameCount; ++i) {
        // Entries are 4-byte image addresses in PE32+ too, each needing its own translation. A
        // name that has no place in the file, or no end within 4096 bytes, is skipped.
        const std::uint64_t name = offsetOf(file.read(nameTable + i * 4, 4));
        std::string text;
        if (name != 0 && file.text(name, name + 4096, text) && !text.empty())
            names.insert(text);
    }
    return true;
}

}  // namespace

bool ReadExportTable(const unsigned char* data, size_t size, ExportNames& names,
                     std::string& kind, int& bits, std::string& error)
{
    const Bytes file(data, size);
    // Stays 0 for a file of neither kind. `names` is not cleared, so names are added to whatever
    // the caller's set already holds.
    bits = 0;
    // The literal is split because a hex escape takes every hex digit that follows, and would
    // swallow the E.
    if (file.startsWith("\x7f" "ELF", 4))
        return readElfExports(file, names, kind, bits, error);
    if (file.startsWith("MZ", 2))
        return readPeExports(file, names, kind, bits, error);
    error = "not a library (neither a Windows DLL nor a Linux library)";
    return false;
}

}  // namespace doctor

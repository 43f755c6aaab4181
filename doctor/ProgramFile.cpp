// Reading program and library files: see ProgramFile.h.

#include "ProgramFile.h"

#include "Evidence.h"
#include "FileChecks.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace doctor {

namespace {

// Stands for every export that exists; the doctor never calls an entry.
void neverCalled() {}

// Bounds-checked little-endian reads from the file's bytes: a value out of
// bounds reads as 0, and callers check `has` for the ranges they rely on.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    std::uint64_t read(std::uint64_t offset, int width) const
    {
        if (!has(offset, static_cast<std::uint64_t>(width)))
            return 0;
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | data_[static_cast<size_t>(offset) + static_cast<size_t>(i)];
        return value;
    }

    // The NUL-terminated text at `offset`, if it ends before `limit`.
    bool text(std::uint64_t offset, std::uint64_t limit, std::string& out) const
    {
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
    const unsigned char* data_;
    size_t size_;
};

constexpr std::uint32_t kDllFlag = 0x2000;           // IMAGE_FILE_DLL
constexpr std::uint32_t kExportDirectory = 0;        // the data directories' indexes
constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kDelayImportDirectory = 13;
// Past this many overlapping sections an address is not looked for further.
constexpr int kOverlapsTried = 16;
// Past these a table is not believed: no library imports that many.
constexpr std::uint64_t kMaxImports = 4096;
constexpr std::uint64_t kMaxImportName = 1024;
// A version resource's blocks nest four deep: the root, StringFileInfo, a
// table per language, and its strings.
constexpr int kVersionDepth = 4;
constexpr std::uint32_t kVersionType = 16;           // RT_VERSION
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kDebugFlag = 0x1;            // VS_FF_DEBUG
constexpr std::uint32_t kSubdirectory = 0x80000000u;
// The fixed information follows the resource's key within its first bytes.
constexpr std::uint32_t kFixedInfoSearch = 128;

// The headers of a Windows file, as the one parse below reads them.
struct PeHeaders {
    std::uint64_t machine = 0;
    std::uint64_t sectionCount = 0;
    std::uint64_t optionalSize = 0;
    std::uint64_t characteristics = 0;
    std::uint64_t optional = 0;  // where the optional header starts
    std::uint64_t sections = 0;  // where the section table starts
    bool is64 = false;           // PE32+ (magic 0x20b), not PE32 (0x10b)

    int bits() const
    {
        return is64 && machine == 0x8664 ? 64 : !is64 && machine == 0x14c ? 32 : 0;
    }

    // The address of data directory `index`, 0 when the header has none.
    std::uint64_t directory(const Bytes& file, std::uint32_t index) const
    {
        const std::uint64_t count = file.read(optional + (is64 ? 108 : 92), 4);
        const std::uint64_t at = optional + (is64 ? 112 : 96) + 8u * index;
        if (count <= index || at + 8 > optional + optionalSize)
            return 0;
        return file.read(at, 4);
    }

    // The sections whose table entries the file holds, by address: each
    // address is found by one search, however many sections and names.
    struct Section {
        std::uint64_t start;
        std::uint64_t rawSize;
        std::uint64_t rawOffset;
    };
    std::vector<Section> byAddress;

    void sortSections(const Bytes& file)
    {
        for (std::uint64_t i = 0; i < sectionCount; ++i) {
            const std::uint64_t entry = sections + i * 40;
            if (!file.has(entry, 40))
                break;
            byAddress.push_back({file.read(entry + 12, 4), file.read(entry + 16, 4),
                                 file.read(entry + 20, 4)});
        }
        std::stable_sort(byAddress.begin(), byAddress.end(),
                         [](const Section& a, const Section& b) { return a.start < b.start; });
    }

    // Where the section table puts an address of the loaded image in the
    // file: in the section of the highest start at or below it that holds
    // it, or in an earlier one that reaches over it.
    bool fileOffset(const Bytes& file, std::uint64_t address, std::uint64_t& offset) const
    {
        auto after = std::upper_bound(byAddress.begin(), byAddress.end(), address,
                                      [](std::uint64_t a, const Section& s) { return a < s.start; });
        // Sections of the loader's kind do not overlap; a damaged table may,
        // so a few earlier ones are asked as well.
        for (int tried = 0; after != byAddress.begin() && tried < kOverlapsTried; ++tried) {
            const Section& section = *--after;
            if (address - section.start < section.rawSize) {
                offset = section.rawOffset + (address - section.start);
                return file.has(offset, 0);
            }
        }
        return false;
    }
};

// The names of an export table as they are read: all counted, the first
// kKeptExportNames kept, and past them only the names the doctor asks about.
struct Names {
    ExportNames& kept;
    std::uint64_t count = 0;

    void add(std::string&& name)
    {
        ++count;
        if (kept.size() < kKeptExportNames || name == "CreateInstance" || name == "DestroyInstance")
            kept.insert(std::move(name));
    }
};

// The "MZ" and "PE" headers. False when there are none, or damaged ones.
bool readPeHeaders(const Bytes& file, PeHeaders& pe)
{
    if (!file.startsWith("MZ", 2))
        return false;
    const std::uint64_t header = file.read(0x3c, 4);
    if (!file.has(header, 26) || file.read(header, 4) != 0x00004550)  // "PE\0\0"
        return false;
    pe.machine = file.read(header + 4, 2);
    pe.sectionCount = file.read(header + 6, 2);
    pe.optionalSize = file.read(header + 20, 2);
    pe.characteristics = file.read(header + 22, 2);
    pe.optional = header + 24;
    const std::uint64_t magic = file.read(pe.optional, 2);
    if (magic != 0x10b && magic != 0x20b)
        return false;
    pe.is64 = magic == 0x20b;
    pe.sections = pe.optional + pe.optionalSize;
    pe.sortSections(file);
    return true;
}

// ELF: the defined, visible symbols of the dynamic symbol table, as dlsym
// would find them.
bool readElfExports(const Bytes& file, Names& names)
{
    constexpr std::uint64_t kDynamicSymbols = 11;
    const bool is64 = file.read(4, 1) == 2;
    const int word = is64 ? 8 : 4;

    const std::uint64_t sectionTable = file.read(is64 ? 40 : 32, word);
    const std::uint64_t sectionSize = file.read(is64 ? 58 : 46, 2);
    const std::uint64_t sectionCount = file.read(is64 ? 60 : 48, 2);
    if (sectionSize < (is64 ? 64u : 40u) || !file.has(sectionTable, sectionSize * sectionCount))
        return false;
    auto section = [&](std::uint64_t index, int field64, int field32, int width64, int width32) {
        const int field = is64 ? field64 : field32;
        return file.read(sectionTable + index * sectionSize + static_cast<std::uint64_t>(field),
                         is64 ? width64 : width32);
    };
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        if (section(i, 4, 4, 4, 4) != kDynamicSymbols)
            continue;
        const std::uint64_t symbols = section(i, 24, 16, 8, 4);
        const std::uint64_t symbolsSize = section(i, 32, 20, 8, 4);
        const std::uint64_t stringIndex = section(i, 40, 24, 4, 4);
        const std::uint64_t symbolSize = section(i, 56, 36, 8, 4);
        if (stringIndex >= sectionCount || symbolSize < (is64 ? 24u : 16u) ||
            !file.has(symbols, symbolsSize))
            return false;
        const std::uint64_t strings = section(stringIndex, 24, 16, 8, 4);
        const std::uint64_t stringsEnd = strings + section(stringIndex, 32, 20, 8, 4);
        for (std::uint64_t symbol = symbols; symbol + symbolSize <= symbols + symbolsSize;
             symbol += symbolSize) {
            const std::uint64_t nameOffset = file.read(symbol, 4);
            const std::uint64_t info = file.read(symbol + (is64 ? 4 : 12), 1);
            const std::uint64_t other = file.read(symbol + (is64 ? 5 : 13), 1);
            const std::uint64_t sectionIndex = file.read(symbol + (is64 ? 6 : 14), 2);
            const std::uint64_t binding = info >> 4;
            const bool visible = (other & 3) == 0 || (other & 3) == 3;  // default or protected
            const bool global = binding == 1 || binding == 2 || binding == 10;  // global, weak, unique
            std::string name;
            if (sectionIndex != 0 && visible && global &&
                file.text(strings + nameOffset, stringsEnd, name) && !name.empty())
                names.add(std::move(name));
        }
    }
    return true;
}

// The names of the export directory, as GetProcAddress would find them.
// False when the directory or its name table lies outside the file.
bool peExportNames(const Bytes& file, const PeHeaders& pe, Names& names)
{
    const std::uint64_t exportAddress = pe.directory(file, kExportDirectory);
    if (exportAddress == 0)
        return true;  // no export directory
    std::uint64_t directory = 0;
    if (!pe.fileOffset(file, exportAddress, directory) || !file.has(directory, 40))
        return false;
    const std::uint64_t nameCount = file.read(directory + 24, 4);
    std::uint64_t nameTable = 0;
    if (nameCount > 0 && (!pe.fileOffset(file, file.read(directory + 32, 4), nameTable) ||
                          !file.has(nameTable, nameCount * 4)))
        return false;
    for (std::uint64_t i = 0; i < nameCount; ++i) {
        std::uint64_t name = 0;
        std::string text;
        if (pe.fileOffset(file, file.read(nameTable + i * 4, 4), name) &&
            file.text(name, name + 4096, text) && !text.empty())
            names.add(std::move(text));
    }
    return true;
}

// The libraries named by the import table (20-byte descriptors, the name's
// address at 12) and the delay-load table (32-byte descriptors, the name at
// 4: an address in the image when bit 0 of their first field is set, else,
// as very old linkers wrote it, a virtual address). Both end at a descriptor
// of zeros. False when a table lies outside the file.
bool peImports(const Bytes& file, const PeHeaders& pe, std::vector<std::string>& imports)
{
    const std::uint64_t imageBase = file.read(pe.optional + (pe.is64 ? 24 : 28), pe.is64 ? 8 : 4);
    struct Table {
        std::uint32_t directory;
        std::uint64_t entrySize;
        std::uint64_t nameField;
    };
    constexpr Table kTables[] = {{kImportDirectory, 20, 12}, {kDelayImportDirectory, 32, 4}};
    for (const Table& table : kTables) {
        const std::uint64_t address = pe.directory(file, table.directory);
        if (address == 0)
            continue;
        std::uint64_t entry = 0;
        if (!pe.fileOffset(file, address, entry))
            return false;
        for (std::uint64_t i = 0; i < kMaxImports; ++i, entry += table.entrySize) {
            if (!file.has(entry, table.entrySize))
                return false;
            bool zeros = true;
            for (std::uint64_t at = 0; at < table.entrySize && zeros; at += 4)
                zeros = file.read(entry + at, 4) == 0;
            if (zeros)
                break;
            std::uint64_t name = file.read(entry + table.nameField, 4);
            if (table.directory == kDelayImportDirectory && (file.read(entry, 4) & 1) == 0)
                name = name >= imageBase ? name - imageBase : 0;
            std::uint64_t at = 0;
            std::string text;
            if (!pe.fileOffset(file, name, at) || !file.text(at, at + kMaxImportName, text))
                return false;
            imports.push_back(text);
        }
    }
    return true;
}

// The first entry of the resource directory at file offset `directory` whose
// id is `id`, or the first entry at all when `id` is 0: its offset field.
bool resourceEntry(const Bytes& file, std::uint64_t directory, std::uint32_t id,
                   std::uint64_t& target)
{
    if (!file.has(directory, 16))
        return false;
    const std::uint64_t named = file.read(directory + 12, 2);
    const std::uint64_t count = named + file.read(directory + 14, 2);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = directory + 16 + i * 8;
        if (!file.has(entry, 8))
            return false;
        target = file.read(entry + 4, 4);
        if (id == 0 || (i >= named && file.read(entry, 4) == id))
            return true;
    }
    return false;
}

// Where the version resource's data lies in the file, and its size: its
// type, name and language are two directories deep, then the data entry.
bool versionResource(const Bytes& file, const PeHeaders& pe, std::uint64_t& data,
                     std::uint64_t& dataSize)
{
    const std::uint64_t resourceAddress = pe.directory(file, kResourceDirectory);
    std::uint64_t base = 0;
    if (resourceAddress == 0 || !pe.fileOffset(file, resourceAddress, base))
        return false;
    std::uint64_t at = base;
    for (int level = 0; level < 3; ++level) {
        std::uint64_t target = 0;
        if (!resourceEntry(file, at, level == 0 ? kVersionType : 0, target) ||
            ((target & kSubdirectory) != 0) != (level < 2))
            return false;
        at = base + (target & ~std::uint64_t{kSubdirectory});
    }
    dataSize = file.read(at + 4, 4);
    return file.has(at, 8) && pe.fileOffset(file, file.read(at, 4), data);
}

// One block of a version resource: a 16-bit length, value length and type
// (1: text, its value length in UTF-16 units), a UTF-16 key, then its value
// and its child blocks, each on a 4-byte boundary of the resource.
struct VersionBlock {
    std::uint64_t key = 0;       // the key's first unit
    std::uint64_t value = 0;
    std::uint64_t valueEnd = 0;
    std::uint64_t children = 0;
    std::uint64_t end = 0;
};

bool readBlock(const Bytes& file, std::uint64_t resource, std::uint64_t at, std::uint64_t limit,
               VersionBlock& block)
{
    const auto aligned = [resource](std::uint64_t offset) {
        return resource + ((offset - resource + 3) & ~std::uint64_t{3});
    };
    const std::uint64_t length = file.read(at, 2);
    const std::uint64_t valueLength = file.read(at + 2, 2);
    if (!file.has(at, 6) || length < 6 || at + length > limit || !file.has(at, length))
        return false;
    block.end = at + length;
    block.key = at + 6;
    std::uint64_t unit = block.key;
    for (; unit + 2 <= block.end && file.read(unit, 2) != 0; unit += 2) {
    }
    if (unit + 2 > block.end)
        return false;
    block.value = std::min(aligned(unit + 2), block.end);
    block.valueEnd =
        std::min(block.value + valueLength * (file.read(at + 4, 2) == 1 ? 2 : 1), block.end);
    block.children = aligned(block.valueEnd);
    return true;
}

// Whether the UTF-16 text at [at, end) is `ascii`, ended by a NUL or by `end`.
bool unitsAre(const Bytes& file, std::uint64_t at, std::uint64_t end, const char* ascii)
{
    for (; *ascii != 0; ++ascii, at += 2) {
        if (at + 2 > end || file.read(at, 2) != static_cast<unsigned char>(*ascii))
            return false;
    }
    return at + 2 > end || file.read(at, 2) == 0;
}

// Whether, at or below `block`, a string table holds ProductName
// "DynamicKelvara". `depth` counts the levels left to look into.
bool productIsDynamicKelvara(const Bytes& file, std::uint64_t resource, const VersionBlock& block,
                             int depth)
{
    if (depth == 1)  // a string: its key and its text
        return unitsAre(file, block.key, block.value, "ProductName") &&
               unitsAre(file, block.value, block.valueEnd, "DynamicKelvara");
    if (depth == kVersionDepth - 1 && !unitsAre(file, block.key, block.value, "StringFileInfo"))
        return false;
    for (std::uint64_t child = block.children; child + 6 <= block.end;) {
        VersionBlock next;
        if (!readBlock(file, resource, child, block.end, next))
            return false;
        if (productIsDynamicKelvara(file, resource, next, depth - 1))
            return true;
        child = resource + ((next.end - resource + 3) & ~std::uint64_t{3});
    }
    return false;
}

void readVersion(const Bytes& file, const PeHeaders& pe, ProgramImage& image)
{
    std::uint64_t data = 0;
    std::uint64_t dataSize = 0;
    if (!versionResource(file, pe, data, dataSize))
        return;
    VersionBlock root;
    image.productDynamicKelvara = readBlock(file, data, data, data + dataSize, root) &&
                                  productIsDynamicKelvara(file, data, root, kVersionDepth);
    const std::uint64_t searched = dataSize < kFixedInfoSearch ? dataSize : kFixedInfoSearch;
    for (std::uint64_t at = data; at + 52 <= data + searched && file.has(at, 4); at += 4) {
        if (file.read(at, 4) != kFixedInfoSignature)
            continue;
        if (!file.has(at, 32))
            return;
        // The file version's four numbers: two 32-bit values, each the high 16 bits first.
        constexpr std::uint64_t kVersionWords[] = {10, 8, 14, 12};
        image.hasVersion = true;
        for (int i = 0; i < 4; ++i)
            image.version[i] = static_cast<unsigned>(file.read(at + kVersionWords[i], 2));
        image.debugBuild = (file.read(at + 28, 4) & file.read(at + 24, 4) & kDebugFlag) != 0;
        return;
    }
}

// A Windows file's shape, bitness, version resource, exports and imports.
void readPeImage(const Bytes& file, std::uint64_t fileSize, ProgramImage& image, Names& names)
{
    image.windows = true;
    const std::uint64_t header = file.read(0x3c, 4);
    PeHeaders pe;
    if (!readPeHeaders(file, pe)) {
        // A header past the end of the file is cut short; one that is there
        // but not a Windows program's is a DOS program or something else.
        image.shape = fileSize < 0x40 || header + 26 > fileSize ? ImageShape::CutShort
                                                                   : ImageShape::NotAProgram;
        return;
    }
    image.bits = pe.bits();
    // The loader maps the headers and every section's bytes: a file that
    // ends before them is cut short.
    bool cutShort = pe.sections + pe.sectionCount * 40 > fileSize;
    for (std::uint64_t i = 0; i < pe.sectionCount && !cutShort; ++i) {
        const std::uint64_t entry = pe.sections + i * 40;
        cutShort = file.read(entry + 20, 4) + file.read(entry + 16, 4) > fileSize;
    }
    if (cutShort) {
        image.shape = ImageShape::CutShort;
        return;
    }
    // Only what was read can be damaged: tables past `size` are not judged.
    const bool whole = file.size() >= fileSize;
    if ((!peExportNames(file, pe, names) || !peImports(file, pe, image.imports)) && whole) {
        image.shape = ImageShape::Damaged;
        return;
    }
    image.shape = (pe.characteristics & kDllFlag) != 0 ? ImageShape::Library : ImageShape::Program;
    readVersion(file, pe, image);
}

// An ELF file's shape, bitness and exports.
void readElfImage(const Bytes& file, const unsigned char* data, std::uint64_t fileSize,
                  ProgramImage& image, Names& names)
{
    const std::uint64_t elfClass = file.read(4, 1);
    const std::uint64_t machine = file.read(18, 2);
    image.bits = elfClass == 1 && machine == 3 ? 32 : elfClass == 2 && machine == 62 ? 64 : 0;
    if (fileSize < (elfClass == 2 ? 64u : 52u)) {
        image.shape = ImageShape::CutShort;
        return;
    }
    if (IsLinuxProgram(data, file.size())) {
        image.shape = ImageShape::Program;
        return;
    }
    const bool is64 = elfClass == 2;
    const std::uint64_t sectionsEnd = file.read(is64 ? 40 : 32, is64 ? 8 : 4) +
                                      file.read(is64 ? 58 : 46, 2) * file.read(is64 ? 60 : 48, 2);
    if ((elfClass != 1 && elfClass != 2) || file.read(16, 2) != 3)
        image.shape = ImageShape::NotAProgram;  // another kind of ELF file
    else if (readElfExports(file, names) || file.size() < fileSize)
        image.shape = ImageShape::Library;      // (its tables past what was read not judged)
    else
        image.shape = sectionsEnd > fileSize ? ImageShape::CutShort : ImageShape::Damaged;
}

}  // namespace

bool ReadProgramImage(const unsigned char* data, size_t size, std::uint64_t fileSize,
                      ProgramImage& image, ExportNames* exports)
{
    image = ProgramImage();
    if (fileSize < size)
        fileSize = size;
    const Bytes file(data, size);
    ExportNames own;
    ExportNames& kept = exports != nullptr ? *exports : own;
    kept.clear();
    Names names{kept};
    if (fileSize == 0)
        image.shape = ImageShape::Empty;
    else if (file.startsWith("MZ", 2))
        readPeImage(file, fileSize, image, names);
    else if (file.startsWith("\x7f" "ELF", 4))
        readElfImage(file, data, fileSize, image, names);
    else
        image.shape = ImageShape::NotAProgram;
    image.exportsInstance = kept.count("CreateInstance") != 0 && kept.count("DestroyInstance") != 0;
    image.exportNames = names.count;
    // DynamicKelvara's loader holds, in UTF-16, the names the authors' ZIP
    // ships the library under: an add-on's DLL that carries it loads its
    // copy by itself while it runs, and nothing in its imports says so.
    static constexpr char kLoaderName[] =
        "D\0y\0n\0a\0m\0i\0c\0K\0e\0l\0v\0a\0r\0a\0D\0.\0d\0l\0l\0";
    image.carriesLoader =
        image.windows && image.shape == ImageShape::Library && fileSize != kHeadersOnly &&
        std::string_view(reinterpret_cast<const char*>(data), size)
                .find(kLoaderName, 0, sizeof kLoaderName - 1) != std::string_view::npos;
    return image.shape == ImageShape::Program || image.shape == ImageShape::Library;
}

bool DescribeLibrary(const ProgramImage& image, std::string& words)
{
    const std::string system = image.windows ? "Windows" : "Linux";
    const std::string library = system + (image.windows ? " DLL" : " library");
    const char* const width = image.bits == 64 ? "64-bit " : image.bits == 32 ? "32-bit " : "other ";
    switch (image.shape) {
    case ImageShape::Library:
        words = width + library;
        return true;
    case ImageShape::Program:
        words = image.windows ? width + system + " program" : "not a library (a Linux program)";
        return image.windows;
    case ImageShape::CutShort:
        words = "not a library (a " + library + " cut short)";
        return false;
    case ImageShape::Damaged:
        words = "not a library (a damaged " + library + ")";
        return false;
    default:
        words = image.windows ? "not a library (a DOS program or a damaged Windows file)"
                              : "not a library (neither a Windows DLL nor a Linux library)";
        return false;
    }
}

bool IsLinuxProgram(const unsigned char* data, size_t size)
{
    const Bytes file(data, size);
    // Little-endian only, as x86 is.
    if (size < 20 || !file.startsWith("\x7f" "ELF", 4) || data[5] != 1)
        return false;
    const std::uint64_t type = file.read(16, 2);
    if (type != 2 && type != 3)  // ET_EXEC, or ET_DYN: a program only with an interpreter
        return false;
    const bool is64 = data[4] == 2;
    const std::uint64_t headers = file.read(is64 ? 32 : 28, is64 ? 8 : 4);
    const std::uint64_t headerSize = file.read(is64 ? 54 : 42, 2);
    const std::uint64_t headerCount = file.read(is64 ? 56 : 44, 2);
    if (type == 2)
        return true;
    if (!file.has(0, is64 ? 58 : 46) || headerSize < 4 || headers > size)
        return false;
    for (std::uint64_t i = 0; i < headerCount && file.has(headers + i * headerSize, 4); ++i) {
        if (file.read(headers + i * headerSize, 4) == 3)  // PT_INTERP
            return true;
    }
    return false;
}

bool ReadProgramFile(const std::string& path, ProgramImage& image, ExportNames* exports,
                     std::string& error, std::uint64_t* fileSize)
{
    image = ProgramImage();
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    if (!ReadFileStart(path, kProgramReadLimit, data, size, error))
        return false;
    ReadProgramImage(data.data(), data.size(), size, image, exports);
    if (fileSize != nullptr)
        *fileSize = size;
    return true;
}

bool ReadEngine(const std::string& path, ExportNames& exports, std::string& kind,
                std::string& error)
{
    ProgramImage image;
    std::uint64_t size = 0;
    if (!ReadProgramFile(path, image, &exports, error, &size)) {
        if (error == "a folder")
            error = "a folder, not a library";
        return false;
    }
    // Engines are a few megabytes; one past the read limit is none.
    if (size > kProgramReadLimit) {
        error = "not a library (far too large for one)";
        return false;
    }
    if (DescribeLibrary(image, kind))
        return true;
    error = kind;
    return false;
}

}  // namespace doctor

namespace connector {

// The doctor never connects, so no engine is ever loaded in its process.
ModuleHandle FindLoadedModule(const char*)
{
    return nullptr;
}

EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    const auto* names = static_cast<const doctor::ExportNames*>(module);
    return names != nullptr && names->count(entryName) != 0 ? &doctor::neverCalled : nullptr;
}

}  // namespace connector

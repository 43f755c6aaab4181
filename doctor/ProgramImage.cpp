// Reading program and library headers: see ProgramImage.h.

#include "ProgramImage.h"

#include <cstdint>

namespace doctor {

namespace {

// Little-endian reads that answer false rather than read past the end.
struct Bytes {
    const unsigned char* data;
    size_t size;

    // Compares by subtraction, so a huge offset taken from the file cannot wrap around and pass.
    // With size 100, offset 98 and length 4, 98 <= 100 holds but 4 <= 2 does not. A length of 0 at
    // exactly the end is accepted.
    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size && length <= size - offset;
    }

    bool u16(std::uint64_t offset, std::uint32_t& value) const
    {
        if (!has(offset, 2))
            return false;
        value = data[offset] | (std::uint32_t{data[offset + 1]} << 8);
        return true;
    }

    // Built from two checked u16 reads, low half first, so bytes 50 45 00 00 give 0x4550. On
    // failure `value` keeps what it held.
    bool u32(std::uint64_t offset, std::uint32_t& value) const
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!u16(offset, low) || !u16(offset + 2, high))
            return false;
        value = low | (high << 16);
        return true;
    }

    bool u64(std::uint64_t offset, std::uint64_t& value) const
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!u32(offset, low) || !u32(offset + 4, high))
            return false;
        // The high half is widened before the shift; shifting a 32-bit value by 32 would be
        // undefined.
        value = low | (std::uint64_t{high} << 32);
        return true;
    }
};

constexpr std::uint32_t kDllFlag = 0x2000;           // IMAGE_FILE_DLL
constexpr std::uint32_t kResourceDirectory = 2;      // the data directory's index
constexpr std::uint32_t kVersionType = 16;           // RT_VERSION
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kDebugFlag = 0x1;            // VS_FF_DEBUG
// Set in an entry's offset field when it leads to another directory, clear when it leads to a data
// entry. The other 31 bits are an offset from the start of the resource tree.
constexpr std::uint32_t kSubdirectory = 0x80000000u;
// The fixed information follows the resource's key within its first bytes.
constexpr std::uint32_t kFixedInfoSearch = 128;

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

// Where the section table puts an address of the loaded image in the file.
bool fileOffset(const Bytes& file, std::uint64_t sections, std::uint32_t count,
                std::uint32_t address, std::uint64_t& offset)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // Section headers are 40 bytes each and lie back to back.
        const std::uint64_t at = sections + std::uint64_t{i} * 40;
        Section s{};
        if (!file.u32(at + 8, s.virtualSize) || !file.u32(at + 12, s.virtualAddress) ||
            !file.u32(at + 16, s.rawSize) || !file.u32(at + 20, s.rawOffset))
            return false;
        // The first comparison keeps the unsigned subtraction from wrapping. The raw size is the
        // bound because only stored bytes have a place in the file. For a section at 0x3000 with
        // raw offset 0x1000 and raw size 0x200, address 0x3010 gives 0x1010.
        if (address >= s.virtualAddress && address - s.virtualAddress < s.rawSize) {
            offset = std::uint64_t{s.rawOffset} + (address - s.virtualAddress);
            // This proves only that the offset is not past the end; callers still check each read
            // they make from it.
            return file.has(offset, 0);
        }
    }
    return false;
}

// The first entry of the resource directory at file offset `directory` whose
// id is `id`, or the first entry at all
// when `id` is 0. Its offset field in `target`.
bool resourceEntry(const Bytes& file, std::uint64_t directory, std::uint32_t id,
                   std::uint32_t& target)
{
    std::uint32_t named = 0;
    std::uint32_t numbered = 0;
    if (!file.u16(directory + 12, named) || !file.u16(directory + 14, numbered))
        return false;
    // Named entries come before numbered ones. Both counts are 16-bit values, so their sum cannot
    // overflow.
    for (std::uint32_t i = 0; i < named + numbered; ++i) {
        const std::uint64_t entry = directory + 16 + std::uint64_t{i} * 8;
        std::uint32_t name = 0;
        if (!file.u32(entry, name) || !file.u32(entry + 4, target))
            return false;
        // A named entry's first field is no id, so it must not be compared with `id`. `target` is
        // overwritten by each entry passed, so it means something only when the result is true.
        if (id == 0 || (i >= named && name == id))
            return true;
    }
    return false;
}

// Fills in the version fields only once everything has been read; any earlier return leaves
// `image` as it was.
void readVersion(const Bytes& file, std::uint64_t sections, std::uint32_t sectionCount,
                 std::uint32_t resourceAddress, WindowsImage& image)
{
    std::uint64_t base = 0;
    if (resourceAddress == 0 || !fileOffset(file, sections, sectionCount, resourceAddress, base))
        return;
    // Type, then name, then language: two directories, then the data entry.
    std::uint32_t target = 0;
    if (!resourceEntry(file, base, kVersionType, target) || (target & kSubdirectory) == 0)
        return;
    // Directory offsets count from `base`, the root of the tree, not from the directory holding
    // the entry. Id 0 takes whichever name, and below it whichever language, comes first.
    if (!resourceEntry(file, base + (target & ~kSubdirectory), 0, target) ||
        (target & kSubdirectory) == 0)
        return;
    if (!resourceEntry(file, base + (target & ~kSubdirectory), 0, target) ||
        (target & kSubdirectory) != 0)
        return;
    const std::uint64_t directory = base + target;
    std::uint32_t dataAddress = 0;
    std::uint32_t dataSize = 0;
    if (!file.u32(directory, dataAddress) || !file.u32(directory + 4, dataSize))
        return;
    std::uint64_t data = 0;
    // Unlike the offsets inside the tree, the data entry holds an address of the loaded image, so
    // it goes through the section table again.
    if (!fileOffset(file, sections, sectionCount, dataAddress, data))
        return;
    const std::uint32_t searched = dataSize < kFixedInfoSearch ? dataSize : kFixedInfoSearch;
    // Steps by 4 because the block is 32-bit aligned, and stops where its 52 bytes would no longer
    // fit. A resource of 60 bytes is tried at 0, 4 and 8.
    for (std::uint32_t at = 0; at + 52 <= searched; at += 4) {
        std::uint32_t signature = 0;
        if (!file.u32(data + at, signature))
            return;
        if (signature != kFixedInfoSignature)
            continue;
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        std::uint32_t mask = 0;
        std::uint32_t flags = 0;
        if (!file.u32(data + at + 8, major) || !file.u32(data + at + 12, minor) ||
            !file.u32(data + at + 24, mask) || !file.u32(data + at + 28, flags))
            return;
        // Each 32-bit word packs two parts, the high half first: 0x00020005 and 0x00010000 give
        // 2.5.1.0.
        image.hasVersion = true;
        image.version[0] = major >> 16;
        image.version[1] = major & 0xFFFF;
        image.version[2] = minor >> 16;
        image.version[3] = minor & 0xFFFF;
        // A flag counts only where the mask marks it as valid.
        image.debugBuild = (flags & mask & kDebugFlag) != 0;
        return;
    }
}

}  // namespace

bool ReadWindowsImage(const unsigned char* data, size_t size, WindowsImage& image)
{
    // Clears results of an earlier call, so a false return leaves a default image.
    image = WindowsImage();
    const Bytes file{data, size};
    std::uint32_t headerOffset = 0;
    if (size < 2 || data[0] != 'M' || data[1] != 'Z' || !file.u32(0x3c, headerOffset))
        return false;
    const std::uint64_t pe = headerOffset;
    std::uint32_t signature = 0;
    std::uint32_t machine = 0;
    std::uint32_t sectionCount = 0;
    std::uint32_t optionalSize = 0;
    std::uint32_t characteristics = 0;
    std::uint32_t magic = 0;
    if (!file.u32(pe, signature) || signature != 0x00004550 || !file.u16(pe + 4, machine) ||
        !file.u16(pe + 6, sectionCount) || !file.u16(pe + 20, optionalSize) ||
        !file.u16(pe + 22, characteristics) || !file.u16(pe + 24, magic))
        return false;
    if (magic != 0x10b && magic != 0x20b)
        return false;
    // An unlisted machine gives 0 bits but is still accepted as an image.
    image.bits = machine == 0x14c ? 32 : machine == 0x8664 ? 64 : 0;
    image.library = (characteristics & kDllFlag) != 0;

    const std::uint64_t optional = pe + 24;
    const std::uint64_t directories = optional + (magic == 0x10b ? 96 : 112);
    std::uint32_t directoryCount = 0;
    std::uint32_t resourceAddress = 0;
    // The version is optional: if a check here fails, the image is still reported, without one.
    // The optional header must reach past the third directory entry, so at least 96 + 24 = 120
    // bytes for PE32 and 112 + 24 = 136 for PE32+. The section table starts where that header
    // ends.
    if (file.u32(optional + (magic == 0x10b ? 92 : 108), directoryCount) &&
        directoryCount > kResourceDirectory &&
        directories + 8 * (kResourceDirectory + 1) <= optional + optionalSize &&
        file.u32(directories + 8 * kResourceDirectory, resourceAddress))
        readVersion(file, optional + optionalSize, sectionCount, resourceAddress, image);
    return true;
}

std::string VersionText(const WindowsImage& image)
{
    std::string text = std::to_string(image.version[0]) + "." + std::to_string(image.version[1]) +
                       "." + std::to_string(image.version[2]);
    if (image.version[3] != 0)
        text += "." + std::to_string(image.version[3]);
    return text;
}

bool IsLinuxProgram(const unsigned char* data, size_t size)
{
    const Bytes file{data, size};
    // Twenty bytes cover the identification bytes and the type field read below.
    if (size < 20 || data[0] != 0x7f || data[1] != 'E' || data[2] != 'L' || data[3] != 'F' ||
        data[5] != 1)  // little-endian only, as x86 is
        return false;
    const bool is64 = data[4] == 2;
    std::uint32_t type = 0;
    if (!file.u16(16, type))
        return false;
    if (type == 2)  // ET_EXEC
        return true;
    if (type != 3)  // ET_DYN: a program only with an interpreter
        return false;
    std::uint64_t headers = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t headerCount = 0;
    if (is64) {
        if (!file.u64(32, headers) || !file.u16(54, headerSize) || !file.u16(56, headerCount))
            return false;
    } else {
        std::uint32_t headers32 = 0;
        if (!file.u32(28, headers32) || !file.u16(42, headerSize) || !file.u16(44, headerCount))
            return false;
        headers = headers32;
    }
    // The entry size is the loop's stride and comes from the file; below 4, successive type fields
    // would overlap, and 0 would reread the same one.
    if (headerSize < 4)
        return false;
    for (std::uint32_t i = 0; i < headerCount; ++i) {
        std::uint32_t kind = 0;
        // The 64-bit table offset is checked before the addition, so that the sum cannot wrap back
        // into the file.
        if (headers > size || !file.u32(headers + std::uint64_t{i} * headerSize, kind))
            return false;
        if (kind == 3)  // PT_INTERP
            return true;
    }
    return false;
}

}  // namespace doctor

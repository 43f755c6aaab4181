// The reader of program and library files against the project's own builds:
// the library, its debug build, a stand-in engine of each bitness, an add-on
// linked the classic way and one that loads its own copy, the sample host;
// and the copies players end up with: cut short, empty, not a program at all,
// with a damaged import table. The files' paths come from the build.

#include "ProgramFile.h"

#include "Evidence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using doctor::ImageShape;
using doctor::ProgramImage;
using Bytes = std::vector<unsigned char>;

Bytes fileBytes(const char* path)
{
    Bytes bytes;
    if (std::FILE* file = std::fopen(path, "rb")) {
        unsigned char block[65536];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

ProgramImage read(const Bytes& bytes, std::uint64_t fileSize)
{
    ProgramImage image;
    doctor::ReadProgramImage(bytes.data(), bytes.size(), fileSize, image);
    return image;
}

ProgramImage read(const Bytes& bytes)
{
    return read(bytes, bytes.size());
}

bool importsLibrary(const ProgramImage& image)
{
    for (const std::string& name : image.imports)
        if (name == "DynamicKelvara.dll")
            return true;
    return false;
}

constexpr int kOwnBits = static_cast<int>(sizeof(void*) * 8);

TEST(ProgramImage, TheLibraryIsACopyByContent)
{
    const Bytes library = fileBytes(TEST_LIBRARY);
    ASSERT_GT(library.size(), 4096u);
    const ProgramImage image = read(library);
    EXPECT_EQ(image.shape, ImageShape::Library);
    EXPECT_EQ(image.bits, kOwnBits);
    EXPECT_TRUE(image.exportsInstance);
    EXPECT_FALSE(importsLibrary(image));
#if defined(_WIN32)
    EXPECT_TRUE(image.windows);
    EXPECT_TRUE(image.productDynamicKelvara);
    EXPECT_TRUE(image.hasVersion);
    EXPECT_FALSE(image.debugBuild);
    const ProgramImage debug = read(fileBytes(TEST_DEBUG_LIBRARY));
    EXPECT_TRUE(debug.productDynamicKelvara && debug.exportsInstance && debug.debugBuild);
#endif
}

// What each damaged copy is, and that a head read of a whole file is not one.
TEST(ProgramImage, CopiesThatCannotLoadSayWhy)
{
    const Bytes library = fileBytes(TEST_LIBRARY);
    ASSERT_GT(library.size(), 4096u);
    const Bytes head(library.begin(), library.begin() + 4096);  // the headers and a little code
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t fileSize;
        ImageShape shape;
    };
    Bytes text(4000, 'x');
    Bytes stub = head;  // the program headers' offset pointing past the end
    stub[0x3c] = 0xF0;
    stub[0x3d] = 0xFF;
    const Case cases[] = {
        {"cut to 4 KB", head, head.size(), ImageShape::CutShort},
        {"its first 4 KB read", head, library.size(), ImageShape::Library},
        {"empty", Bytes(), 0, ImageShape::Empty},
        {"text", text, text.size(), ImageShape::NotAProgram},
        {"two bytes", Bytes{'M', 'Z'}, 2, ImageShape::CutShort},
        {"headers past the end", stub, stub.size(), ImageShape::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramImage image;
        const bool program =
            doctor::ReadProgramImage(c.bytes.data(), c.bytes.size(), c.fileSize, image);
        EXPECT_EQ(image.shape, c.shape);
        EXPECT_EQ(program, c.shape == ImageShape::Library || c.shape == ImageShape::Program);
    }
}

// The fuzzer's seeds (make_export_seeds.py): a copy of the library under a
// name of its own, told by its exports and its product name, and an add-on
// linked the classic way, told by its imports; on every system.
TEST(ProgramImage, CopiesAndAddOnsByContent)
{
    const ProgramImage copy = read(fileBytes(TEST_SEEDS "/pe32-private-copy.dll"));
    EXPECT_EQ(copy.shape, ImageShape::Library);
    EXPECT_EQ(copy.bits, 32);
    EXPECT_TRUE(copy.exportsInstance);
    EXPECT_TRUE(copy.productDynamicKelvara);
    EXPECT_TRUE(copy.hasVersion);
    EXPECT_EQ(copy.imports, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
    const ProgramImage addOn = read(fileBytes(TEST_SEEDS "/pe64-classic-addon.dll"));
    EXPECT_EQ(addOn.shape, ImageShape::Library);
    EXPECT_EQ(addOn.bits, 64);
    EXPECT_FALSE(addOn.exportsInstance);
    EXPECT_FALSE(addOn.productDynamicKelvara);  // its product is its own
    EXPECT_TRUE(importsLibrary(addOn));
}

TEST(ProgramImage, EnginesOfEachBitnessAreNoCopies)
{
    for (const char* path : {TEST_ENGINE_32, TEST_ENGINE_64}) {
        if (path[0] == 0)
            continue;
        SCOPED_TRACE(path);
        const ProgramImage image = read(fileBytes(path));
        EXPECT_EQ(image.shape, ImageShape::Library);
        EXPECT_TRUE(image.windows);
        EXPECT_EQ(image.bits, std::string(path) == TEST_ENGINE_32 ? 32 : 64);
        EXPECT_FALSE(image.exportsInstance);
        EXPECT_FALSE(image.productDynamicKelvara);
        EXPECT_FALSE(image.imports.empty());  // KERNEL32.dll at least
    }
}

#if defined(_WIN32)
// A classic add-on imports DynamicKelvara.dll; one that loads its own copy
// does not, but carries the loader. The library itself carries no loader. A
// program is not a library.
TEST(ProgramImage, ImportsTellTheTwoKindsOfAddOn)
{
    const ProgramImage classic = read(fileBytes(TEST_CLASSIC_ADDON));
    EXPECT_EQ(classic.shape, ImageShape::Library);
    EXPECT_TRUE(importsLibrary(classic));
    EXPECT_FALSE(classic.exportsInstance);
    EXPECT_FALSE(classic.carriesLoader);
    const ProgramImage loader = read(fileBytes(TEST_LOADER_ADDON));
    EXPECT_EQ(loader.shape, ImageShape::Library);
    EXPECT_FALSE(importsLibrary(loader));
    EXPECT_FALSE(loader.imports.empty());
    EXPECT_TRUE(loader.carriesLoader);
    EXPECT_FALSE(read(fileBytes(TEST_LIBRARY)).carriesLoader);
    const ProgramImage host = read(fileBytes(TEST_HOST));
    EXPECT_EQ(host.shape, ImageShape::Program);
    EXPECT_EQ(host.bits, kOwnBits);
}

// An import table whose address lies in no section: the loader refuses it.
TEST(ProgramImage, ADamagedImportTableIsDamaged)
{
    Bytes library = fileBytes(TEST_LIBRARY);
    ASSERT_GT(library.size(), 4096u);
    const std::uint32_t header = library[0x3c] | library[0x3d] << 8;
    const std::uint32_t optional = header + 24;
    const std::uint32_t directories = optional + (kOwnBits == 64 ? 112 : 96);
    for (int i = 0; i < 4; ++i)
        library[directories + 8 + i] = 0x7F;  // the import table's address
    EXPECT_EQ(read(library).shape, ImageShape::Damaged);
    const Bytes head(library.begin(), library.begin() + 4096);
    EXPECT_EQ(read(head, library.size()).shape, ImageShape::Library);  // not read: not judged
}
#endif

}  // namespace

// The machine type read from a PE image's headers, and what the launchers
// tell a user whose VM library has another one.
#include "architecture.h"
#include "installation.h"
#include "pe_header.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A DOS header whose e_lfanew is offset, then at offset the PE signature and
// the machine type: all that the reader looks at.
std::string image(uint32_t offset, uint16_t machine, const char* signature = "PE\0\0") {
    // The size covers the signature and the 20-byte file header after it, but never less than the
    // 64 bytes of the DOS header. For offset 0x0c the sum is 36, so 64 is used and the field at
    // 0x3c still exists.
    std::string bytes(offset + 24 > 64 ? offset + 24 : 64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Stores the offset low byte first: 70000 is 0x11170 and becomes 0x70, 0x11, 0x01, 0x00.
    for (int i = 0; i < 4; ++i)
        bytes[0x3c + i] = char(offset >> (8 * i));
    // Copies exactly four bytes, zeros included, so a signature passed in must have at least four
    // bytes behind the pointer.
    bytes.replace(offset, 4, signature, 4);
    // The machine type follows the signature directly, low byte first: 0xaa64 is stored as 0x64,
    // 0xaa.
    bytes[offset + 4] = char(machine & 0xff);
    bytes[offset + 5] = char(machine >> 8);
    return bytes;
}

struct ImageCase {
    const char* name;
    // A std::string carries its own length, so the zero bytes inside an image survive and a cut
    // image ends exactly where the case wants.
    std::string bytes;
    // The type both readers must report; machineUnknown where the headers do not yield one.
    uint16_t machine;
};

void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the image by value and changes that copy, so a fresh image can be passed straight in. The
// position must lie inside the image.
std::string withByte(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

class PeMachineType : public testing::TestWithParam<ImageCase> {};

// The file reader and the reader of bytes in memory agree on every image.
TEST_P(PeMachineType, IsReadFromTheHeaders) {
    const ImageCase& c = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // The length goes along with the pointer, since the cut images end in the middle of a header
    // and the reader has to stop there.
    EXPECT_EQ(peMachineTypeOf(bytes, c.bytes.size()), c.machine);
    std::string path = freshTestDirectory() + "\\image.dll";
    ASSERT_TRUE(writeFile(path, c.bytes));
    EXPECT_EQ(peMachineType(path.c_str()), c.machine);
}

// ends_before_the_machine keeps 0x85 bytes, so of the machine type at 0x84 and 0x85 only the low
// byte is left. ends_in_the_dos_header loses the last byte of the offset field at 0x3c.
// offset_past_the_end keeps that field whole, but it points to 0x80 in an image of 64 bytes.
// offset_zero points back at the MZ bytes, which are no PE signature. An offset of exactly 1 MiB
// is still followed, one 8 bytes further is not.
INSTANTIATE_TEST_SUITE_P(
    Images, PeMachineType,
    testing::Values(
        ImageCase{"x86", image(0x80, machineI386), machineI386},
        ImageCase{"x64", image(0xf8, machineAmd64), machineAmd64},
        ImageCase{"arm64", image(0x100, 0xaa64), 0xaa64},
        ImageCase{"header_far_in", image(70000, machineAmd64), machineAmd64},
        // Tiny images let the PE header begin inside the DOS header.
        ImageCase{"header_inside_the_dos_header", image(0x0c, machineAmd64), machineAmd64},
        ImageCase{"not_mz", withByte(image(0x80, machineAmd64), 1, 'X'), machineUnknown},
        ImageCase{"bad_signature", image(0x80, machineAmd64, "PE\0X"), machineUnknown},
        ImageCase{"ne_signature", image(0x80, machineAmd64, "NE\0\0"), machineUnknown},
        ImageCase{"ends_before_the_machine", image(0x80, machineAmd64).substr(0, 0x85),
                  machineUnknown},
        ImageCase{"ends_in_the_dos_header", image(0x80, machineAmd64).substr(0, 63),
                  machineUnknown},
        ImageCase{"mz_alone", "MZ", machineUnknown}, ImageCase{"empty", "", machineUnknown},
        ImageCase{"offset_past_the_end", image(0x80, machineAmd64).substr(0, 64), machineUnknown},
        // The reader goes no further than 1 MiB into a file: a header past it
        // is never read, though the file holds it.
        ImageCase{"header_at_the_furthest_offset", image(1u << 20, machineAmd64), machineAmd64},
        ImageCase{"offset_beyond_any_library", image((1u << 20) + 8, machineAmd64), machineUnknown},
        ImageCase{"offset_zero", image(0x80, machineAmd64).replace(0x3c, 4, 4, '\0'),
                  machineUnknown}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// Reads files from the build itself, so they must have been built before this test runs. A program
// or library built for another architecture than the test is named in the failure.
TEST(PeMachineType, OfTheRealProgramsIsTheBuildsOwn) {
    for (const std::string& file : {binDirectory() + "\\tavi.exe", standinDirectory() + "\\jvm.dll",
                                    standinDirectory() + "\\jre-bin\\standin_runtime.dll"})
        EXPECT_EQ(peMachineType(file.c_str()), launcherArchitecture.machine) << file;
}

TEST(PeMachineType, OfAMissingFileIsUnknown) {
    std::string path = freshTestDirectory() + "\\none.dll";
    EXPECT_EQ(peMachineType(path.c_str()), machineUnknown);
    // A directory exists but cannot be read as an image, and gives the same answer as a missing
    // file.
    EXPECT_EQ(peMachineType(freshTestDirectory().c_str()), machineUnknown);
}

// ---------------------------------------------------------------------------

struct MismatchCase {
    const char* name;
    // Machine types as in the PE headers: what the library was built for, then what the launcher
    // was built for.
    uint16_t library, launcher;
    const char* argument; // message 3's, after the path; none when it loads
    const char* line;     // on standard error, after the path
};

void PrintTo(const MismatchCase& c, std::ostream* out) {
    *out << c.name;
}

std::string take(char* t) {
    std::string text = textOrNone(t);
    free(t);
    return text;
}

class ArchitectureMismatch : public testing::TestWithParam<MismatchCase> {};

TEST_P(ArchitectureMismatch, SaysWhatEachIsAndWhichLaunchersToUse) {
    const MismatchCase& c = GetParam();
    // The test creates no such file; the machine types are passed in and the path only enters the
    // two texts.
    const char* path = R"(C:\jdk\bin\server\jvm.dll)";
    std::string argument = take(architectureMismatch(path, c.library, c.launcher));
    std::string line = take(architectureMismatchLine(path, c.library, c.launcher));
    // A null argument stands for both texts being absent, so the line of such a case is never
    // looked at.
    if (!c.argument) {
        EXPECT_EQ(argument, "<none>");
        EXPECT_EQ(line, "<none>");
        return;
    }
    EXPECT_EQ(argument, std::string(path) + c.argument);
    EXPECT_EQ(line, std::string("Error: Wrong architecture: ") + path + c.line);
}

// For 0xaa64 no build of the launchers can be recommended, so the advice is only to change the
// Java, and the type is shown as a hexadecimal number. Equal types and an unknown library type
// give no text at all.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ArchitectureMismatch,
    testing::Values(
        MismatchCase{"x64_library_for_the_32_bit_launcher", machineAmd64, machineI386,
                     "\n\nThis is a 64-bit (x64) library, and this launcher is a 32-bit (x86) "
                     "program, which cannot load it.\nUse the 64-bit build of the launchers with "
                     "this Java, or give these launchers a 32-bit (x86) Java.",
                     " is a 64-bit (x64) library; this launcher is 32-bit (x86)\n"},
        MismatchCase{"x86_library_for_the_64_bit_launcher", machineI386, machineAmd64,
                     "\n\nThis is a 32-bit (x86) library, and this launcher is a 64-bit (x64) "
                     "program, which cannot load it.\nUse the 32-bit build of the launchers with "
                     "this Java, or give these launchers a 64-bit (x64) Java.",
                     " is a 32-bit (x86) library; this launcher is 64-bit (x64)\n"},
        MismatchCase{"library_of_no_build", 0xaa64, machineI386,
                     "\n\nThis is a library for machine type 0xAA64, and this launcher is a 32-bit "
                     "(x86) program, which cannot load it.\nNo build of the launchers can load "
                     "it: give these launchers a 32-bit (x86) Java.",
                     " is a library for machine type 0xAA64; this launcher is 32-bit (x86)\n"},
        MismatchCase{"same_x86", machineI386, machineI386, nullptr, nullptr},
        MismatchCase{"same_x64", machineAmd64, machineAmd64, nullptr, nullptr},
        // An image that could not be read goes on to the load.
        MismatchCase{"unknown", machineUnknown, machineI386, nullptr, nullptr}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return info.param.name; });

} // namespace

// The three programs as Windows sees them before it runs one: the version
// information Explorer shows, the PE header, the manifest the loader reads,
// and the icon the shell draws. Everything is read from the built files.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One program under test: its name inside the binary directory and the FileDescription its version
// resource must carry. The stem that serves as InternalName and as the test's name suffix is cut
// from the file name, so that name must end in a three-letter extension.
struct ProgramCase {
    const char* file;
    const char* description;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgramCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.file;
}

// Each entry runs through every TEST_P of ProgramImage. The stems must differ from one another,
// because GoogleTest refuses duplicate parameter names.
const ProgramCase programs[] = {
    {"taviw.exe", "Ferrant Tavrin X7 IDE launcher"},
    {"tavi.exe", "Ferrant Tavrin X7 console IDE launcher"},
    {"kaln.exe", "Ferrant Java Compiler X7 launcher"},
};

std::string programPath(const ProgramCase& c) {
    return binDirectory() + "\\" + c.file;
}

// The project's version, as the build gave it to every program.
const unsigned versionParts[4] = {TAVI_VERSION_MAJOR, TAVI_VERSION_MINOR, TAVI_VERSION_PATCH,
                                  TAVI_VERSION_TWEAK};

std::string versionText() {
    return std::to_string(versionParts[0]) + "." + std::to_string(versionParts[1]) + "." +
           std::to_string(versionParts[2]) + "." + std::to_string(versionParts[3]);
}

// ---------------------------------------------------------------------------
// Version information, through the system's own reader.

struct VersionInfo {
    // VerQueryValueA hands out pointers into this buffer, so the result of fixed() holds only
    // while the VersionInfo lives and read() is not called again.
    std::vector<char> block;

    bool read(const std::string& path) {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        block.assign(size, '\0');
        // A size of 0 means there is no version information to read. The test comes first, so the
        // reader is not called with an empty buffer.
        return size > 0 && GetFileVersionInfoA(path.c_str(), 0, size, block.data());
    }

    // The query "\\" names the root of the version block, where the fixed, language-independent
    // part lies. A block without a complete fixed part gives nullptr.
    const VS_FIXEDFILEINFO* fixed() {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), "\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A text of the language and code page that the translation table names
    // first; "<missing>" when there is none.
    std::string text(const char* name) {
        struct Translation {
            WORD language, codePage;
        };
        Translation* translations = nullptr;
        UINT length = 0;
        // For this query the length is in bytes, so one language and code page pair needs four.
        // Further pairs in the table are ignored.
        if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                            reinterpret_cast<void**>(&translations), &length) ||
            length < sizeof(Translation))
            return "<missing>";
        // The fixed parts of the query take 25 characters, which leaves 70 for the name. A longer
        // one would be cut off by snprintf and then not be found.
        char query[96];
        // String tables are named by eight hex digits, hence the zero padding: language 0x0409 and
        // code page 0x04b0 ask for "\\StringFileInfo\\040904b0\\FileVersion".
        snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translations->language,
                 translations->codePage, name);
        char* value = nullptr;
        if (!VerQueryValueA(block.data(), query, reinterpret_cast<void**>(&value), &length))
            return "<missing>";
        // Here the length counts characters, normally with the final NUL, which is dropped: "1.0"
        // is reported as 4 and becomes 3. Testing the length first keeps an empty value from being
        // indexed at -1.
        return std::string(value, length && value[length - 1] == '\0' ? length - 1 : length);
    }
};

class ProgramImage : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramImage, VersionInformationNamesTheProgramAndTheProjectVersion) {
    const ProgramCase& c = GetParam();
    VersionInfo info;
    ASSERT_TRUE(info.read(programPath(c))) << c.file << ": " << systemText(GetLastError());

    const VS_FIXEDFILEINFO* fixed = info.fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDul);
    // MAKELONG takes the low word first, so the minor number precedes the major one: version 1.2
    // gives 0x00010002. Each part has only 16 bits here.
    const DWORD high = MAKELONG(versionParts[1], versionParts[0]);
    const DWORD low = MAKELONG(versionParts[3], versionParts[2]);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Only the bits set in the mask are meaningful. None of those may be set, so a program marked
    // as a debug or prerelease build fails.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0ul);

    // Cuts off ".exe": "taviw.exe" gives "taviw".
    std::string stem = std::string(c.file).substr(0, strlen(c.file) - 4);
    EXPECT_EQ(info.text("FileDescription"), c.description);
    EXPECT_EQ(info.text("FileVersion"), versionText());
    EXPECT_EQ(info.text("ProductVersion"), versionText());
    EXPECT_EQ(info.text("InternalName"), stem);
    EXPECT_EQ(info.text("OriginalFilename"), c.file);
    EXPECT_EQ(info.text("ProductName"), "Ferrant Tavrin X7");
    EXPECT_EQ(info.text("CompanyName"), "Ferrant");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. What follows the prefix is left open, and a mismatch prints the whole text.
    EXPECT_EQ(info.text("LegalCopyright").rfind("Copyright (C) ", 0), 0u)
        << info.text("LegalCopyright");
}

// ---------------------------------------------------------------------------
// The PE header and sections, read from the file.

struct PeImage {
    // The whole file stays in memory. The NUL that std::string keeps behind its contents also ends
    // the C strings that readSections() takes from it, even in a file that is cut short.
    std::string file;
    IMAGE_FILE_HEADER header = {};
    WORD majorImageVersion = 0, minorImageVersion = 0, dllCharacteristics = 0;
    std::vector<std::string> sectionNames;
    std::string debugLink; // the file name in .gnu_debuglink, "" without one

    // Checks the DOS header, then the PE signature, copies the file header and leaves the section
    // table to readSections(). On false some members may already be filled, so callers must assert
    // the result before they look at them.
    bool read(const std::string& path) {
        file = readFile(path);
        if (file.size() < sizeof(IMAGE_DOS_HEADER))
            return false;
        IMAGE_DOS_HEADER dos;
        // The headers are copied out rather than cast in place, because nothing guarantees their
        // alignment inside the string.
        memcpy(&dos, file.data(), sizeof dos);
        size_t at = size_t(dos.e_lfanew);
        // 24 bytes are the 4 of the signature and the 20 of the file header, so both can be read
        // once this holds.
        if (dos.e_magic != IMAGE_DOS_SIGNATURE || at + 24 > file.size() ||
            memcmp(file.data() + at, "PE\0\0", 4) != 0)
            return false;
        memcpy(&header, file.data() + at + 4, sizeof header);
        size_t optional = at + 4 + sizeof header;
        if (optional + header.SizeOfOptionalHeader > file.size())
            return false;
        // The fields read here sit at the same offsets in both header forms.
        IMAGE_OPTIONAL_HEADER32 fields;
        // The 64-bit form drops BaseOfData but widens ImageBase from four bytes to eight. The two
        // changes cancel out, and the offsets agree up to and including DllCharacteristics.
        memcpy(&fields, file.data() + optional, sizeof fields);
        majorImageVersion = fields.MajorImageVersion;
        minorImageVersion = fields.MinorImageVersion;
        dllCharacteristics = fields.DllCharacteristics;
        return readSections(optional + header.SizeOfOptionalHeader);
    }

    // Names longer than eight characters are "/<offset>" into the string
    // table that follows the symbol table.
    bool readSections(size_t at) {
        // A symbol record takes 18 bytes, and the string table starts right behind the last one.
        // With the symbols at 4096 and ten of them the table is at 4276, and a section called "/4"
        // has its name at 4280.
        size_t strings = header.PointerToSymbolTable + header.NumberOfSymbols * 18;
        for (int i = 0; i < header.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (at + sizeof section > file.size())
                return false;
            memcpy(&section, file.data() + at, sizeof section);
            at += sizeof section;
            // The name field has no NUL when all eight bytes are used, so the length is capped at
            // 8.
            std::string name(reinterpret_cast<const char*>(section.Name),
                             strnlen(reinterpret_cast<const char*>(section.Name), 8));
            if (name.size() > 1 && name[0] == '/') {
                size_t offset = strings + strtoul(name.c_str() + 1, nullptr, 10);
                // An offset beyond the file gives "?", which keeps the section in the list without
                // reading past the end.
                name = offset < file.size() ? std::string(file.c_str() + offset) : "?";
            }
            sectionNames.push_back(name);
            // The section begins with a NUL-terminated file name, followed by padding and a
            // checksum. Reading up to the NUL yields the name alone.
            if (name == ".gnu_debuglink" && section.PointerToRawData < file.size())
                debugLink = std::string(file.c_str() + section.PointerToRawData);
        }
        return true;
    }
};

TEST_P(ProgramImage, HeaderCarriesTheImageVersionAslrDepAndTerminalServerAwareness) {
    PeImage image;
    ASSERT_TRUE(image.read(programPath(GetParam())));
    // The optional header has room for two version numbers only, so patch and tweak are not
    // compared here.
    EXPECT_EQ(image.majorImageVersion, versionParts[0]);
    EXPECT_EQ(image.minorImageVersion, versionParts[1]);
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    EXPECT_TRUE(image.dllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
    // Without relocations the loader could not move the image, and the dynamic base flag above
    // would have no effect.
    EXPECT_FALSE(image.header.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
}

TEST_P(ProgramImage, ShipsWithoutDebugDataWhichLiesInTheFileItNames) {
#if !TAVI_SEPARATE_DEBUG_DATA
    // GTEST_SKIP returns from the test, so the checks below do not run in such a build, though
    // they are still compiled.
    GTEST_SKIP() << "a Debug build keeps its debug data in the programs";
#endif
    const ProgramCase& c = GetParam();
    PeImage image;
    ASSERT_TRUE(image.read(programPath(c)));
    // This relies on readSections() having resolved the long names: ".debug_info" exceeds eight
    // characters and would otherwise appear as "/<offset>" and slip past the prefix test.
    for (const std::string& name : image.sectionNames)
        EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    EXPECT_EQ(image.header.NumberOfSymbols, 0ul);
    EXPECT_EQ(image.debugLink, std::string(c.file) + ".debug");

    // The debug file is itself a PE image, so the same reader serves: for "taviw.exe" it is
    // "taviw.exe.debug" in the same directory.
    PeImage debug;
    ASSERT_TRUE(debug.read(programPath(c) + ".debug"));
    bool hasDebugInfo = false;
    for (const std::string& name : debug.sectionNames)
        hasDebugInfo = hasDebugInfo || name == ".debug_info";
    EXPECT_TRUE(hasDebugInfo);
}

// ---------------------------------------------------------------------------
// Resources, as the loader and the shell find them.

struct ModuleData {
    HMODULE module;
    // Loading as a data file maps the program without running its code or resolving its imports.
    // The handle is null on failure, which the tests check before they ask for a resource.
    explicit ModuleData(const std::string& path)
        : module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ModuleData() {
        if (module)
            FreeLibrary(module);
    }
    // A copy would free the same module handle a second time.
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;

    // Copies the bytes, so the result outlives the module. A resource that cannot be found gives
    // an empty string, as an empty one would.
    std::string resource(const char* type, int id) const {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        return data ? std::string(data, SizeofResource(module, found)) : std::string();
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_P(ProgramImage, ManifestAsksForTheUsersRightsCommonControls6AndSystemDpi) {
    ModuleData module(programPath(GetParam()));
    ASSERT_NE(module.module, nullptr);
    // Resource 1 is the one the loader reads for a program.
    std::string manifest = module.resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());

    EXPECT_TRUE(
        contains(manifest, "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"));
    const char* const supportedSystems[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
    };
    for (const char* id : supportedSystems)
        EXPECT_TRUE(contains(manifest, std::string("<supportedOS Id=\"") + id + "\"/>")) << id;
    // System DPI aware, whatever the VM's toolkit does per monitor: a
    // per-monitor declaration, in either element, leaves a JDK 8 IDE unscaled.
    EXPECT_TRUE(contains(manifest, ">true</dpiAware>"));
    EXPECT_FALSE(contains(manifest, "/pm<")) << manifest;
    EXPECT_FALSE(contains(manifest, "dpiAwareness")) << manifest;
    EXPECT_TRUE(
        contains(manifest, "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    const std::string utf8 = "<activeCodePage "
                             "xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">"
                             "UTF-8</activeCodePage>";
    EXPECT_EQ(contains(manifest, utf8), TAVI_UTF8_CODE_PAGE != 0);
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_P(ProgramImage, IconHoldsFourSizesThatWindowsLoads) {
    ModuleData module(programPath(GetParam()));
    ASSERT_NE(module.module, nullptr);
    std::string group = module.resource(RT_GROUP_ICON, 102);
    // The group starts with three 16-bit words, the last of which is the number of entries. Four
    // images make 6 + 4 * 14 = 62 bytes.
    ASSERT_GE(group.size(), 6u);
    WORD count;
    memcpy(&count, group.data() + 4, sizeof count);
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));

    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry;
        memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // The width is a single byte and cannot hold 256, which is stored as 0.
        int size = entry.width ? entry.width : 256;
        sizes.push_back(size);
        SCOPED_TRACE("the " + std::to_string(size) + "-pixel image");
        EXPECT_EQ(entry.bitCount, 32);
        std::string image = module.resource(RT_ICON, entry.id);
        ASSERT_EQ(image.size(), entry.bytes);
        // The largest image is stored as a PNG file, the smaller ones as bitmaps without a file
        // header.
        if (size == 256) {
            EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        } else {
            BITMAPINFOHEADER header;
            ASSERT_GE(image.size(), sizeof header);
            memcpy(&header, image.data(), sizeof header);
            EXPECT_EQ(header.biWidth, size);
            EXPECT_EQ(header.biHeight, 2 * size); // the image, then its mask
            EXPECT_EQ(header.biBitCount, 32);
        }

        // Loads through the group, as a program asking for an icon of this size would. The icon is
        // not shared, so it must be destroyed below.
        HANDLE loaded = LoadImageA(module.module, MAKEINTRESOURCEA(102), IMAGE_ICON, size, size, 0);
        ASSERT_NE(loaded, nullptr) << systemText(GetLastError());
        ICONINFO info = {};
        // GetIconInfo creates new copies of both bitmaps, which the caller has to delete
        // separately from the icon.
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(loaded), &info));
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(loaded));
    }
    // Compares the order as well: the group must list its images from the smallest to the largest.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramImage, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // the ".exe" with its dot has to go.
                             std::string file = info.param.file;
                             return file.substr(0, file.size() - 4);
                         });

// The stand-in VM is the test bench's and says so, whatever the programs say.
TEST(StandInImage, VersionInformationSaysItIsNoJavaVm) {
    VersionInfo info;
    ASSERT_TRUE(info.read(binDirectory() + "\\standin\\jvm.dll"));
    EXPECT_EQ(info.text("FileDescription"),
              "Stand-in VM of the launcher test bench - not a Java VM");
    EXPECT_EQ(info.text("ProductName"), "Tavrin launcher test bench");
    // The bench's DLL must not pass for a part of the project, so its version has to differ from
    // that of the programs.
    EXPECT_NE(info.text("FileVersion"), versionText());
}

} // namespace

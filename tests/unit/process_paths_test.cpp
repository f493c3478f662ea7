// The executable's path and the current directory are taken whole, whatever
// size the buffer starts with.
#include "ansi_text.h"
#include "launcher.h"
#include "process_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string taken(char* text) {
    std::string copy = textOrNone(text);
    free(text);
    return copy;
}

TEST(ProcessPaths, BuffersGrowUntilThePathFits) {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 8u);
    char dir[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryA(sizeof dir, dir), 4u);
    for (size_t initial : {1, 4, 8, 260}) {
        EXPECT_EQ(taken(moduleFileName(initial)), path) << initial;
        EXPECT_EQ(taken(currentDirectory(initial)), dir) << initial;
    }
}

// A full path without its last component, as the launchers take their own
// directory and the VM's; in code page 932 the second byte of 0x97 0x5c is
// no separator.
struct FileSpecCase {
    const char* name;
    const char* path;
    const char* expected; // "<none>": nothing to remove
    bool codePage932;
};

class RemoveFileSpec : public testing::TestWithParam<FileSpecCase> {
  protected:
    void TearDown() override { setLeadByteRanges(nullptr); }
};

TEST_P(RemoveFileSpec, LeavesTheDirectory) {
    const FileSpecCase& c = GetParam();
    const unsigned char leadBytes932[leadByteRangeBytes] = {0x81, 0x9f, 0xe0, 0xfc};
    setLeadByteRanges(c.codePage932 ? leadBytes932 : nullptr);
    EXPECT_EQ(taken(removeFileSpec(c.path)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveFileSpec,
    testing::Values(
        FileSpecCase{"file_in_a_folder", "C:\\Tavrin\\bin\\tavi.exe", "C:\\Tavrin\\bin", false},
        FileSpecCase{"file_in_a_drive_root", "C:\\tavi.exe", "C:\\", false},
        FileSpecCase{"drive_root_alone", "C:\\", "<none>", false},
        FileSpecCase{"network_share", "\\\\server\\share\\tavi.exe", "\\\\server\\share", false},
        FileSpecCase{"rooted_without_a_drive", "\\tavi.exe", "\\", false},
        FileSpecCase{"no_separator", "tavi.exe", "<none>", false},
        FileSpecCase{"name_ending_in_a_second_byte_backslash", "C:\\dir\\\x97\x5c", "C:\\dir",
                     true},
        FileSpecCase{"folder_ending_in_a_second_byte_backslash", "C:\\\x97\x5c\\tavi.exe",
                     "C:\\\x97\x5c", true}),
    [](const testing::TestParamInfo<FileSpecCase>& info) { return info.param.name; });

// What a stream held before it moves to a new console still reaches its old
// destination; what is written afterwards reaches the new one.
TEST(ConsoleStreams, AMovedStreamFlushesWhatItHeldFirst) {
    std::string dir = freshTestDirectory();
    FILE* stream = fopen((dir + "\\old.txt").c_str(), "w");
    ASSERT_TRUE(stream);
    setvbuf(stream, nullptr, _IOFBF, 4096);
    fputs("written before", stream);
    HANDLE target = CreateFileA((dir + "\\new.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(target, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(moveStreamTo(stream, target, "w"));
    fputs("written after", stream);
    fflush(stream);
    EXPECT_EQ(readFile(dir + "\\old.txt"), "written before");
    EXPECT_EQ(readFile(dir + "\\new.txt"), "written after");
    fclose(stream);
}

} // namespace

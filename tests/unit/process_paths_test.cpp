// The executable's path and the current directory are taken whole, whatever
// size the buffer starts with.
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

#include "string_array.h"

#include "text.h"

#include <gtest/gtest.h>

namespace {

struct ReserveCase {
    const char* name;
    int32_t first;
    int32_t second;
    int32_t expectedCapacity;
};

class Reserve : public testing::TestWithParam<ReserveCase> {};

TEST_P(Reserve, RoundsUpToBlocksOf16AndNeverShrinks) {
    StringArray array;
    reserve(array, GetParam().first);
    reserve(array, GetParam().second);
    EXPECT_EQ(array.capacity, GetParam().expectedCapacity);
    EXPECT_EQ(array.count, 0);
    for (int32_t i = 0; i < array.capacity; ++i)
        EXPECT_EQ(array.data[i], nullptr);
    freeAll(array);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reserve,
                         testing::Values(ReserveCase{"seventeen", 17, 0, 32},
                                         ReserveCase{"exact_multiple", 32, 32, 32},
                                         ReserveCase{"one", 1, 0, 16}, ReserveCase{"zero", 0, 0, 0},
                                         ReserveCase{"no_shrink", 40, 3, 48}),
                         [](const testing::TestParamInfo<ReserveCase>& info) {
                             return info.param.name;
                         });

TEST(StringArray, AppendGrowsByExactly16) {
    StringArray array;
    for (int i = 0; i < 16; ++i)
        append(array, concatStrings(intToText(i)));
    EXPECT_EQ(array.capacity, 16);
    append(array, concatStrings("seventeenth"));
    EXPECT_EQ(array.count, 17);
    EXPECT_EQ(array.capacity, 32);
    EXPECT_STREQ(array.data[0], "0");
    EXPECT_STREQ(array.data[16], "seventeenth");
    EXPECT_EQ(array.data[17], nullptr);
    freeAll(array);
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
}

TEST(StringArray, AtPastTheEndExtendsWithNoneEntries) {
    StringArray array;
    char*& slot = at(array, 5);
    EXPECT_EQ(array.count, 6);
    EXPECT_EQ(array.capacity, 16);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(array.data[i], nullptr);
    slot = concatStrings("five");
    EXPECT_STREQ(at(array, 5), "five");
    EXPECT_EQ(array.count, 6);
    freeAll(array); // frees the entries it holds, none entries included
}

using StringArrayDeathTest = testing::Test;

// The C library's assertion report names the failed expression; the
// process ends with exit code 3.
TEST(StringArrayDeathTest, StopsTheProcessOnInvalidRequests) {
    StringArray array;
    EXPECT_EXIT(reserve(array, -1), testing::ExitedWithCode(3),
                "!\"Invalid resize request, length cannot be negative\"");
    EXPECT_EXIT(at(array, -1), testing::ExitedWithCode(3), "!\"Invalid negative array index\"");
    // A capacity past the count's range can never be had.
    EXPECT_EXIT(reserve(array, INT32_MAX), testing::ExitedWithCode(3), "!\"Out of memory\"");
    // Nor a block past a 32-bit address space; a 64-bit process may get this
    // one (16 GB), and would fill it.
    if (sizeof(char*) == 4) {
        EXPECT_EXIT(reserve(array, 0x7ffffff0), testing::ExitedWithCode(3), "!\"Out of memory\"");
    }
}

} // namespace

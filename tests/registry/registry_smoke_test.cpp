#include "registry_fixture.h"

#include <gtest/gtest.h>

namespace {

const char* const testKey = "Software\\TaviTests";

TEST(RegistryFixture, PutsValuesBackAsTheyWere) {
    deleteRegistryValue(HKEY_CURRENT_USER, testKey, "v");
    {
        RegistryValueGuard guard(HKEY_CURRENT_USER, testKey, "v");
        ASSERT_TRUE(setRegistryString(HKEY_CURRENT_USER, testKey, "v", "changed"));
        EXPECT_EQ(registryString(HKEY_CURRENT_USER, testKey, "v"), "changed");
    }
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, testKey, "v"), "<none>");
}

} // namespace

// The test programs' main. ctest judges a test by its process's exit code, so
// two faults would pass unseen: code under test that ends the process with 0
// before the test's assertions ran, and a test of the shared prefix that
// leaves the launchers' registry keys changed behind it (the shared prefix's
// registry is only read; the registry tests have a prefix of their own).
#include "registry_snapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool testRunning = false;
bool registryChanged = false;

class EndOfTestGuards : public testing::EmptyTestEventListener {
  public:
    explicit EndOfTestGuards(bool watchRegistry) : watchRegistry_(watchRegistry) {}

  private:
    void OnTestStart(const testing::TestInfo&) override {
        if (watchRegistry_)
            before_ = launcherRegistrySnapshot();
        testRunning = true;
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        testRunning = false;
        if (!watchRegistry_)
            return;
        std::string after = launcherRegistrySnapshot();
        if (after == before_)
            return;
        registryChanged = true;
        fprintf(stderr,
                "FAILED: %s.%s changed the launchers' keys in the shared registry\n"
                "before:\n%safter:\n%s",
                test.test_suite_name(), test.name(), before_.c_str(), after.c_str());
    }

    bool watchRegistry_;
    std::string before_;
};

void failEarlyExit() {
    if (!testRunning)
        return;
    fprintf(stderr, "\nFAILED: the code under test ended the process before the test finished\n");
    fflush(stderr);
    _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A death test's child is meant to end early; its parent judges it.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
#ifdef TAVI_WATCH_SHARED_REGISTRY
        bool watchRegistry = true;
#else
        bool watchRegistry = false;
#endif
        testing::UnitTest::GetInstance()->listeners().Append(new EndOfTestGuards(watchRegistry));
        atexit(failEarlyExit);
    }
    int result = RUN_ALL_TESTS();
    return registryChanged ? 1 : result;
}

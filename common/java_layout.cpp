#include "java_layout.h"

#include "launch_config.h"
#include "text.h"

const JavaLayout j2seLayout = {
    nullptr, {"\\jre\\bin\\java.exe", nullptr}, "\\jre\\bin\\", "\\jre\\lib\\", true, true, false};

const JavaLayout jdk9Layout = {"JDK 9 and later",
                               {"\\bin\\java.exe", "\\lib\\jvm.cfg", nullptr},
                               "\\bin\\",
                               "\\lib\\",
                               false,
                               false,
                               true};

namespace {

// Each test path becomes the scratch text, as javaHomeValid promises.
bool hasLayout(const char* home, const JavaLayout& layout) {
    for (const char* const* marker = layout.markers; *marker; ++marker)
        if (!pathExists(concatScratch(home, *marker)))
            return false;
    return true;
}

} // namespace

const JavaLayout* javaHomeLayout(const char* home) {
    // A missing directory is never valid; without this test an empty one
    // would name the root of the current drive. The scratch text changes all
    // the same.
    if (isNullOrEmpty(home)) {
        concatScratch(home, j2seLayout.markers[0]);
        return nullptr;
    }
    if (hasLayout(home, j2seLayout))
        return &j2seLayout;
    if (hasLayout(home, jdk9Layout))
        return &jdk9Layout;
    return nullptr;
}

const JavaLayout& javaLayoutOf(LaunchConfig& config) {
    if (!config.javaLayout) {
        const JavaLayout* found = javaHomeLayout(config.javaHome);
        config.javaLayout = found ? found : &j2seLayout;
    }
    return *config.javaLayout;
}

bool javaHomeValid(const char* dir) {
    return javaHomeLayout(dir) != nullptr;
}

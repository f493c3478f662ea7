#include "test_progress.h"

#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::string testName;
long long startedAt = 0;

// The file of this process in the progress folder, as Wine names a Unix path;
// "" without the folder.
std::string progressFile() {
    const char* folder = getenv("TAVI_PROGRESS_DIR");
    if (!folder || folder[0] != '/')
        return "";
    std::string path = std::string("Z:") + folder + "/" + std::to_string(GetCurrentProcessId());
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// One line: the test's start (seconds since 1970), its name, how far it is.
void writeProgress(const std::string& what) {
    std::string path = progressFile();
    if (path.empty())
        return;
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return;
    fprintf(file, "%lld %s%s%s\n", startedAt, testName.c_str(), what.empty() ? "" : ": ",
            what.c_str());
    fclose(file);
}

} // namespace

void progressTestStarted(const std::string& name) {
    testName = name;
    startedAt = static_cast<long long>(time(nullptr));
    writeProgress("");
}

void progressTestEnded() {
    std::string path = progressFile();
    if (!path.empty())
        DeleteFileA(path.c_str());
}

void reportProgress(const std::string& what) {
    writeProgress(what);
}

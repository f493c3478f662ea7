// Reading configurations of two sizes and listing archive directories of two
// sizes: prints the times and the ratio between the sizes, which stays near
// the ratio of the inputs (10) when the cost is linear. Then what every
// launch adds to them: deciding the Java home's layout, and reading the VM
// library's PE header.
//
//   config_bench [work directory]
#include "bench_files.h"
#include "directives.h"
#include "java_layout.h"
#include "launch_config.h"
#include "pe_header.h"
#include "phase_clock.h"
#include "string_array.h"
#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int repetitions = 3;

void makeSdk(const std::string& home) {
    for (const char* dir : {"", "\\jre", "\\jre\\bin", "\\jre\\bin\\client", "\\jre\\lib",
                            "\\jre\\lib\\i386", "\\lib"})
        CreateDirectoryA((home + dir).c_str(), nullptr);
    writeText(home + "\\jre\\bin\\java.exe", "MZ");
    writeText(home + "\\jre\\bin\\client\\jvm.dll", "MZ");
    writeText(home + "\\jre\\lib\\i386\\jvm.cfg", "-client KNOWN\n");
}

// A configuration as people write them: comments, blank lines, options,
// class path entries and native directories, with CR LF line ends.
std::string configuration(int lines, const std::string& home) {
    std::string text = "SetJavaHome " + home + "\r\n";
    for (int i = 1; i < lines; ++i) {
        std::string n = std::to_string(i);
        switch (i % 6) {
        case 0:
            text += "# setting number " + n + "\r\n";
            break;
        case 1:
            text += "\r\n";
            break;
        case 2:
            text += "AddVMOption -Dbench.property." + n + "=value-" + n + "\r\n";
            break;
        case 3:
            text += "AddJavaLibFile ../lib/ext/library-" + n + ".jar\r\n";
            break;
        case 4:
            text += "AddNativeCodePath ../bin/native/" + n + "\r\n";
            break;
        default:
            text += "  setjavavm\tclient\r\n";
            break;
        }
    }
    return text;
}

void freeConfig(LaunchConfig& config) {
    freeAll(config.vmOptions);
    freeAll(config.appArgs);
    freeText(config.classPath);
    freeText(config.libraryPath);
}

double timeReading(const std::string& path) {
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        LaunchConfig config;
        resetLaunchConfig(config);
        char* argv[] = {const_cast<char*>("bench")};
        double start = nowMs();
        if (!readConfiguration(config, path.c_str(), 1, argv, nullptr)) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            exit(1);
        }
        best = std::min(best, nowMs() - start);
        freeConfig(config);
    }
    return best;
}

// Creating the files takes far longer than listing them; a directory from an
// earlier run is used again.
void makeArchiveDirectory(const std::string& dir, int archives) {
    std::string marker = dir + "\\complete";
    if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
    CreateDirectoryA(dir.c_str(), nullptr);
    for (int i = 0; i < archives; ++i) {
        std::string name = dir + "\\archive-" + std::to_string(i) + (i % 2 ? ".zip" : ".jar");
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    writeText(marker, "");
}

double timeListing(const std::string& dir, size_t& length) {
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        LaunchConfig config;
        applyDirective(config, AddJavaLibFile, "first.jar");
        double start = nowMs();
        applyDirective(config, AddJavaLibPath, dir.c_str());
        best = std::min(best, nowMs() - start);
        length = config.classPath.length;
        freeConfig(config);
    }
    return best;
}

// The best of the repetitions, in microseconds per call.
template <typename Call> double microsecondsEach(int calls, Call call) {
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        double start = nowMs();
        for (int i = 0; i < calls; ++i)
            call();
        best = std::min(best, nowMs() - start);
    }
    return 1000.0 * best / calls;
}

// A home of JDK 9 and later: no jre\, so the J2SE test misses first.
void makeLaterHome(const std::string& home) {
    for (const char* dir : {"", "\\bin", "\\lib"})
        CreateDirectoryA((home + dir).c_str(), nullptr);
    writeText(home + "\\bin\\java.exe", "MZ");
    writeText(home + "\\lib\\jvm.cfg", "-server KNOWN\n");
}

void report(const char* what, int small, double smallMs, int large, double largeMs) {
    printf("%-28s %8d: %9.1f ms   %8d: %9.1f ms   ratio %5.1f\n", what, small, smallMs, large,
           largeMs, largeMs / smallMs);
}

} // namespace

int main(int argc, char** argv) {
    std::string work = argc > 1 ? argv[1] : "bench-work";
    CreateDirectoryA(work.c_str(), nullptr);
    char full[MAX_PATH];
    GetFullPathNameA(work.c_str(), MAX_PATH, full, nullptr);
    work = full;
    std::string home = work + "\\jdk";
    makeSdk(home);

    const int lineCounts[] = {10000, 100000};
    double readMs[2];
    for (int i = 0; i < 2; ++i) {
        std::string path = work + "\\lines-" + std::to_string(lineCounts[i]) + ".conf";
        writeText(path, configuration(lineCounts[i], home));
        readMs[i] = timeReading(path);
    }

    const int archiveCounts[] = {2000, 20000};
    double listMs[2];
    size_t lengths[2];
    for (int i = 0; i < 2; ++i) {
        std::string dir = work + "\\archives-" + std::to_string(archiveCounts[i]);
        makeArchiveDirectory(dir, archiveCounts[i]);
        listMs[i] = timeListing(dir, lengths[i]);
    }

    printf("best of %d runs\n", repetitions);
    report("configuration lines", lineCounts[0], readMs[0], lineCounts[1], readMs[1]);
    report("AddJavaLibPath archives", archiveCounts[0], listMs[0], archiveCounts[1], listMs[1]);
    printf("class path lengths: %zu and %zu characters\n", lengths[0], lengths[1]);

    std::string laterHome = work + "\\jdk17";
    makeLaterHome(laterHome);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const int calls = 2000;
    double j2seUs = microsecondsEach(calls, [&] { javaHomeLayout(home.c_str()); });
    double laterUs = microsecondsEach(calls, [&] { javaHomeLayout(laterHome.c_str()); });
    double headerUs = microsecondsEach(calls, [&] { peMachineType(self); });
    printf("%-40s %9.1f us\n", "Java home layout, J2SE home", j2seUs);
    printf("%-40s %9.1f us\n", "Java home layout, JDK 9 and later home", laterUs);
    printf("%-40s %9.1f us\n", "VM library header (PE machine type)", headerUs);
    return 0;
}

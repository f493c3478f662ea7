// Reading configurations of two sizes, listing archive directories of two
// sizes and reading jvm.cfg files of two sizes: prints the times and the
// ratio between the sizes, which stays near the ratio of the inputs when the
// cost is linear. The jvm.cfg files are also read by a floor that only splits
// them into lines, timed in the same run: its ratio to the catalogue stays
// the same at both sizes when adding entries is linear. Then what every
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
#include "vm_catalogue.h"
#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int repetitions = 3;

void makeSdk(const std::string& home, const std::string& jvmCfg) {
    for (const std::string& dir : {std::string(), std::string("\\jre"), std::string("\\jre\\bin"),
                                   std::string("\\jre\\bin\\client"), std::string("\\jre\\lib"),
                                   jvmCfgDirectory(), std::string("\\lib")})
        CreateDirectoryA((home + dir).c_str(), nullptr);
    writeText(home + "\\jre\\bin\\java.exe", "MZ");
    writeText(home + "\\jre\\bin\\client\\jvm.dll", "MZ");
    writeText(home + jvmCfgDirectory() + "\\jvm.cfg", jvmCfg);
}

// A runtime's catalogue grown long: every kind of entry, comments and blank
// lines, LF line ends as runtimes write them.
std::string jvmCfg(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        std::string n = std::to_string(i);
        switch (i % 8) {
        case 0:
            text += "# VMs of group " + n + "\n";
            break;
        case 1:
            text += "\n";
            break;
        case 2:
        case 3:
            text += "-vm" + n + " KNOWN\n";
            break;
        case 4:
            text += "-alias" + n + "\tALIASED_TO -vm" + std::to_string(i - 2) + "\n";
            break;
        case 5:
            text += "-old" + n + " WARN\n";
            break;
        case 6:
            text += "-gone" + n + " ERROR\n";
            break;
        default:
            text += "  -named" + n + "\n";
            break;
        }
    }
    return text;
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
    for (int32_t i = 0; i < config.vmAliases.slotCount; ++i)
        free(config.vmAliases.slots[i]);
    free(config.vmAliases.slots);
    config.vmAliases = VmAliasTable();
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

// The catalogue of the runtime at home, read as a launch reads it.
double timeCatalogue(const std::string& home, size_t& pairs) {
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        LaunchConfig config;
        resetLaunchConfig(config);
        applyDirective(config, SetJavaHome, home.c_str());
        char* argv[] = {const_cast<char*>("bench")};
        double start = nowMs();
        loadVmCatalogue(config, 1, argv);
        best = std::min(best, nowMs() - start);
        pairs = size_t(config.vmAliases.usedSlots / 2);
        freeConfig(config);
    }
    return best;
}

// The floor: the same file split into its lines, nothing added.
double timeLines(const std::string& path) {
    double best = 1e30;
    for (int r = 0; r < repetitions; ++r) {
        size_t bytes = 0;
        double start = nowMs();
        if (!forEachLine(path.c_str(),
                         [&](const char* line, LineNumber) { bytes += strlen(line); })) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            exit(1);
        }
        best = std::min(best, nowMs() - start);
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
    printf("%-28s %8d: %9.1f ms   %8d: %9.1f ms   ratio %5.1f (inputs %.1f)\n", what, small,
           smallMs, large, largeMs, largeMs / smallMs, double(large) / small);
}

} // namespace

int main(int argc, char** argv) {
    std::string work = argc > 1 ? argv[1] : "bench-work";
    CreateDirectoryA(work.c_str(), nullptr);
    char full[MAX_PATH];
    GetFullPathNameA(work.c_str(), MAX_PATH, full, nullptr);
    work = full;
    std::string home = work + "\\jdk";
    makeSdk(home, "-client KNOWN\n");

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

    const int jvmCfgLines[] = {80000, 300000};
    double catalogueMs[2];
    double floorMs[2];
    size_t pairs[2];
    for (int i = 0; i < 2; ++i) {
        std::string runtime = work + "\\jvmcfg-" + std::to_string(jvmCfgLines[i]);
        makeSdk(runtime, jvmCfg(jvmCfgLines[i]));
        catalogueMs[i] = timeCatalogue(runtime, pairs[i]);
        floorMs[i] = timeLines(runtime + jvmCfgDirectory() + "\\jvm.cfg");
    }

    printf("best of %d runs\n", repetitions);
    report("configuration lines", lineCounts[0], readMs[0], lineCounts[1], readMs[1]);
    report("AddJavaLibPath archives", archiveCounts[0], listMs[0], archiveCounts[1], listMs[1]);
    printf("class path lengths: %zu and %zu characters\n", lengths[0], lengths[1]);
    report("jvm.cfg lines", jvmCfgLines[0], catalogueMs[0], jvmCfgLines[1], catalogueMs[1]);
    report("  floor: lines split only", jvmCfgLines[0], floorMs[0], jvmCfgLines[1], floorMs[1]);
    for (int i = 0; i < 2; ++i)
        printf("jvm.cfg of %d lines (%zu VMs): %.2f x the floor\n", jvmCfgLines[i], pairs[i],
               catalogueMs[i] / floorMs[i]);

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

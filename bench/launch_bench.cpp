// Wall times of whole launches, each against a floor timed in the same run:
// kaln against bare_launch (the work every launch must do), tavi with its
// shell integration on against bare_launch_window (the same and the instance
// service's hidden window), and the hand-off of a second taviw to a running
// IDE against a taviw that takes the same configuration and arguments and
// ends without a hand-off. The programs run one after another, interleaved
// round by round, so that a slow phase of the machine falls on all of them
// alike; a launch's goal is judged on the median of the rounds' ratios.
//
// It runs the programs of the build it belongs to: run-bench of another build
// tree measures that tree's programs in that tree's prefix.
//
//   launch_bench [work directory] [--rounds=N] [--warmup=N]
//                [--only=launch|handoff] [--detail]
//   launch_bench [--rounds=N] [--warmup=N] [--output=FILE] --time <command line>...
//
// --detail adds programs that take the launchers' costs apart; --time times
// the given command lines the same way, with the same proxy settings. The bench
// changes the proxy settings and may create a file type key; both are put
// back when it ends. Run it in a Wine prefix of its own: the hand-off's
// broadcast reaches every window of the prefix.
#include "bench_files.h"
#include "phase_clock.h"
#include "registry_fixture.h"
#include "win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const internetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char* const fileTypeKey = "Tavrin.javaFile";
const char* const fileTypeNames[] = {"Tavrin.javaFile", "Tavrin.jspFile", "Tavrin.tvqFile",
                                     "Tavrin.tvkFile"};
const char* const ideWindowClass = "taviW";
const char* const ideMainClass = "ferrant/ideimpl/IdeMain";
const char* const compilerMainClass = "ferrant/kaln/Main";
const double launchGoal = 1.10;
const double handOffGoalMs = 50.0;

struct Options {
    std::string work = "bench-work";
    int rounds = 41;
    int warmup = 3;
    bool launch = true;
    bool handOff = true;
    bool detail = false;
    std::vector<std::string> commandLines; // --time: these instead of the measurements
    std::string output;                    // --output: their standard output goes here
};

// ---------------------------------------------------------------------------
// Files and paths.

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeDirectories(const std::string& path) {
    for (size_t slash = path.find('\\', 3); slash != std::string::npos;
         slash = path.find('\\', slash + 1))
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

std::string fullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
}

std::string ownDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length < MAX_PATH ? length : 0);
    return file.substr(0, file.find_last_of('\\'));
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// ---------------------------------------------------------------------------
// What the bench changes outside its work directory, and how it is put back.

struct MachineState {
    std::vector<std::unique_ptr<RegistryValueGuard>> values; // each put back when dropped
    bool createdFileTypeKey = false;
    bool fileTypesRecorded = false;
    std::vector<std::string> fileTypesBefore; // the Tavrin.* types present at the start
    HANDLE ide = nullptr;                     // a running IDE the bench started
    std::string stopFile;                     // its stand-in VM ends when this exists
};

MachineState machine;
volatile LONG putBackDone = 0;

bool keyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::vector<std::string> fileTypesPresent() {
    std::vector<std::string> present;
    for (const char* type : fileTypeNames)
        if (keyExists(HKEY_CLASSES_ROOT, type))
            present.push_back(type);
    return present;
}

void stopIde() {
    if (!machine.ide)
        return;
    writeText(machine.stopFile, "");
    // The stand-in looks for the file every 20 ms; one that hangs is ended.
    if (WaitForSingleObject(machine.ide, 10000) != WAIT_OBJECT_0)
        TerminateProcess(machine.ide, 1);
    CloseHandle(machine.ide);
    machine.ide = nullptr;
    DeleteFileA(machine.stopFile.c_str());
}

// Runs once, from the end of main, a failure or an interrupt.
void putBack() {
    if (InterlockedExchange(&putBackDone, 1))
        return;
    stopIde();
    machine.values.clear();
    // File types a launcher registered although the key was there.
    const std::vector<std::string>& before = machine.fileTypesBefore;
    if (machine.fileTypesRecorded) {
        for (const std::string& type : fileTypesPresent()) {
            if (std::find(before.begin(), before.end(), type) != before.end())
                continue;
            if (type == fileTypeKey && machine.createdFileTypeKey)
                continue;
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + type).c_str());
            RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + type).c_str());
        }
    }
    if (machine.createdFileTypeKey)
        RegDeleteTreeA(HKEY_CLASSES_ROOT, fileTypeKey);
}

BOOL WINAPI onInterrupt(DWORD) {
    putBack();
    return FALSE;
}

[[noreturn]] void fail(const std::string& message) {
    putBack();
    fprintf(stderr, "launch_bench: %s\n", message.c_str());
    exit(1);
}

void setProxy() {
    for (const char* name : {"ProxyEnable", "ProxyServer", "ProxyOverride"})
        machine.values.push_back(
            std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, internetSettingsKey, name));
    if (!setRegistryDword(HKEY_CURRENT_USER, internetSettingsKey, "ProxyEnable", 1) ||
        !setRegistryString(HKEY_CURRENT_USER, internetSettingsKey, "ProxyServer",
                           "proxy.example.com:8080") ||
        !setRegistryString(HKEY_CURRENT_USER, internetSettingsKey, "ProxyOverride",
                           "intranet.example.com:80 *.local <local>"))
        fail("cannot write the proxy settings");
}

// With the key there, the IDE launcher registers no file types.
void defineFileTypeKey() {
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, fileTypeKey, 0, nullptr, 0, KEY_QUERY_VALUE, nullptr,
                        &handle, &disposition) != ERROR_SUCCESS)
        fail("cannot create HKCR\\" + std::string(fileTypeKey));
    RegCloseKey(handle);
    if (disposition == REG_CREATED_NEW_KEY)
        machine.createdFileTypeKey = true;
}

// ---------------------------------------------------------------------------
// The installation: an IDE tree with the launchers, their configurations,
// three library folders of 200 archives each and an SDK with the stand-in VM.

struct Installation {
    std::string builtBin; // where the build put the programs
    std::string root;
    std::string bin;         // kaln.exe, the bare launches; tavi.exe without shell integration
    std::string shellBin;    // tavi.exe and taviw.exe with shell integration, as users run them
    std::string listlessBin; // tavi.exe (shell integration on) and kaln.exe without
                             // AddJavaLibPath, for --detail
    std::string jdk;
    std::string jvm;      // jdk\jre\bin\client\jvm.dll
    std::string projects; // the directory every program starts in
};

const char* const libraryFolders[] = {"core", "extensions", "patches"};
const int archivesPerFolder = 200;

void install(const Installation& at, const std::string& program, const std::string& directory,
             const std::string& name = "") {
    std::string from = at.builtBin + "\\" + program;
    std::string to = directory + "\\" + (name.empty() ? program : name);
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
        fail("cannot copy " + from + " to " + to + " (build the target run-bench)");
}

// The archives are empty: only their names are read. Folders from an earlier
// run are used again.
void makeArchives(const std::string& lib) {
    for (const char* folder : libraryFolders) {
        std::string dir = lib + "\\" + folder;
        std::string marker = dir + "\\.complete";
        if (exists(marker))
            continue;
        makeDirectories(dir);
        for (int i = 1; i <= archivesPerFolder; ++i) {
            char name[64];
            snprintf(name, sizeof name, "\\%s-module-%03d.jar", folder, i);
            writeText(dir + name, "PK\x03\x04");
        }
        writeText(marker, "");
    }
    for (const char* file :
         {"tavi-loader.jar", "tavi.jar", "tavi-help.jar", "kaln.jar", "ext\\xmlparser.jar",
          "ext\\javacc.jar", "ext\\jdbc-driver.jar", "ext\\regexp.jar", "update\\installer.jar"}) {
        std::string path = lib + "\\" + file;
        makeDirectories(path.substr(0, path.find_last_of('\\')));
        writeText(path, "PK\x03\x04");
    }
}

void makeSdk(const Installation& at) {
    for (const std::string& dir :
         {std::string("\\jre\\bin\\client"), jvmCfgDirectory(), std::string("\\lib")})
        makeDirectories(at.jdk + dir);
    writeText(at.jdk + "\\jre\\bin\\java.exe", "MZ");
    writeText(at.jdk + jvmCfgDirectory() + "\\jvm.cfg",
              "-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n"
              "-native ERROR\n-green ERROR\n");
    writeText(at.jdk + "\\lib\\tools.jar", "PK\x03\x04");
    install(at, "standin\\jvm.dll", at.jdk + "\\jre\\bin\\client", "jvm.dll");
    // Nothing printed, nothing recorded: output to a pipe is slow under Wine.
    writeText(at.jdk + "\\jre\\bin\\client\\standin.ini", "# a quiet stand-in for timing\r\n");
}

// About 30 directives, as an installed IDE's tavi.conf has them.
std::string ideConfiguration(const Installation& at, bool shellIntegration) {
    std::string text = "# Tavrin IDE launcher configuration\r\n"
                       "SetJavaHome " +
                       at.jdk +
                       "\r\n"
                       "SetJavaVM client\r\n"
                       "SetMainClass ferrant.ideimpl.IdeMain\r\n"
                       "SetUserHomeVariable USERPROFILE\r\n"
                       "\r\n"
                       "# memory and start-up\r\n"
                       "AddVMOption -Xmx640m\r\n"
                       "AddVMOption -Xms128m\r\n"
                       "AddVMOption -XX:MaxPermSize=160m\r\n"
                       "AddVMOption -Xverify:none\r\n"
                       "AddVMOption -Dsun.java2d.noddraw=true\r\n"
                       "AddVMOption -Dsun.awt.keepWorkingSetOnMinimize=true\r\n"
                       "AddVMOption -Dide.product=Tavrin\r\n"
                       "AddVMOption -Dide.extension.search.path=../extensions\r\n"
                       "AddVMOption -Dfile.encoding=Cp1252\r\n";
    if (!shellIntegration)
        text += "AddVMOption -Dno.shell.integration=true\r\n";
    text += "\r\n"
            "# class path\r\n"
            "AddJavaLibFile ../lib/tavi.jar\r\n"
            "AddJavaLibFile ../lib/tavi-help.jar\r\n"
            "AddJavaLibFile ../lib/ext/xmlparser.jar\r\n"
            "AddJavaLibFile ../lib/ext/javacc.jar\r\n"
            "AddJavaLibFile ../lib/ext/jdbc-driver.jar\r\n"
            "AddJavaLibPath ../lib/core\r\n"
            "AddJavaLibPath ../lib/extensions\r\n"
            "AddJavaLibPath ../lib/patches\r\n"
            "\r\n"
            "# native code\r\n"
            "AddNativeCodePath ../bin/native\r\n"
            "AddNativeCodePath ../lib/native\r\n"
            "\r\n"
            "RegisterEnvVar USERNAME\r\n"
            "RegisterEnvVar COMPUTERNAME\r\n"
            "RegisterEnvVar TAVI_OPTIONS\r\n"
            "RegisterEnvVar ProgramFiles\r\n"
            "SetUpdateMainClass ferrant.ideimpl.update.Installer\r\n"
            "SetUpdateClassPath ../lib/update/installer.jar:../lib/tavi.jar\r\n";
    return text;
}

// The compiler's kaln.conf: the same libraries and a compiler's options.
std::string compilerConfiguration(const Installation& at) {
    return "# Kaln compiler configuration\r\n"
           "SetJavaHome " +
           at.jdk +
           "\r\n"
           "SetJavaVM client\r\n"
           "SetMainClass ferrant.kaln.Main\r\n"
           "SetUserHomeVariable USERPROFILE\r\n"
           "\r\n"
           "AddVMOption -Xmx384m\r\n"
           "AddVMOption -Xms32m\r\n"
           "AddVMOption -Xss2m\r\n"
           "AddVMOption -Xverify:none\r\n"
           "AddVMOption -Dkaln.batch=true\r\n"
           "AddVMOption -Dkaln.encoding=Cp1252\r\n"
           "AddVMOption -Dkaln.warnings=deprecation,unchecked\r\n"
           "AddVMOption -Dfile.encoding=Cp1252\r\n"
           "AddVMOption -Djava.awt.headless=true\r\n"
           "AddVMOption -Dide.product=Tavrin\r\n"
           "\r\n"
           "AddJavaLibFile ../lib/kaln.jar\r\n"
           "AddJavaLibFile ../lib/tavi.jar\r\n"
           "AddJavaLibFile ../lib/ext/xmlparser.jar\r\n"
           "AddJavaLibFile ../lib/ext/javacc.jar\r\n"
           "AddJavaLibFile ../lib/ext/regexp.jar\r\n"
           "AddJavaLibPath ../lib/core\r\n"
           "AddJavaLibPath ../lib/extensions\r\n"
           "AddJavaLibPath ../lib/patches\r\n"
           "\r\n"
           "AddNativeCodePath ../bin/native\r\n"
           "AddNativeCodePath ../lib/native\r\n"
           "RegisterEnvVar USERNAME\r\n"
           "RegisterEnvVar KALN_OPTIONS\r\n"
           "RegisterEnvVar CLASSPATH\r\n"
           "RegisterEnvVar ProgramFiles\r\n";
}

std::string withoutLibraryPaths(const std::string& configuration) {
    std::string kept;
    for (size_t begin = 0; begin < configuration.size();) {
        size_t end = configuration.find('\n', begin);
        end = end == std::string::npos ? configuration.size() : end + 1;
        if (configuration.compare(begin, 14, "AddJavaLibPath") != 0)
            kept += configuration.substr(begin, end - begin);
        begin = end;
    }
    return kept;
}

Installation makeInstallation(const std::string& work) {
    Installation at;
    at.builtBin = ownDirectory();
    at.root = work + "\\install";
    at.bin = at.root + "\\bin";
    at.shellBin = at.root + "\\shell-bin";
    at.listlessBin = at.root + "\\listless-bin";
    at.jdk = at.root + "\\jdk";
    at.jvm = at.jdk + "\\jre\\bin\\client\\jvm.dll";
    at.projects = at.root + "\\projects";
    for (const std::string& dir :
         {at.bin, at.bin + "\\native", at.shellBin, at.listlessBin, at.projects + "\\classes"})
        makeDirectories(dir);
    makeArchives(at.root + "\\lib");
    makeSdk(at);
    writeText(at.projects + "\\Hello.java", "class Hello {}\r\n");

    for (const char* program : {"tavi.exe", "kaln.exe", "bare_launch.exe", "bare_launch_user32.exe",
                                "bare_launch_window.exe", "bare_launch_imports.exe",
                                "bare_launch_phases.exe", "launch_phases.exe"})
        install(at, program, at.bin);
    writeText(at.bin + "\\tavi.conf", ideConfiguration(at, false));
    writeText(at.bin + "\\kaln.conf", compilerConfiguration(at));
    install(at, "tavi.exe", at.shellBin);
    install(at, "taviw.exe", at.shellBin);
    writeText(at.shellBin + "\\tavi.conf", ideConfiguration(at, true));
    install(at, "tavi.exe", at.listlessBin);
    install(at, "kaln.exe", at.listlessBin);
    writeText(at.listlessBin + "\\tavi.conf", withoutLibraryPaths(ideConfiguration(at, true)));
    writeText(at.listlessBin + "\\kaln.conf", withoutLibraryPaths(compilerConfiguration(at)));
    return at;
}

// ---------------------------------------------------------------------------
// The imports of a program, read from its file: what the loader maps before
// main runs.

template <typename Record> bool readAt(const std::string& image, size_t offset, Record& record) {
    if (offset > image.size() || image.size() - offset < sizeof record)
        return false;
    memcpy(&record, image.data() + offset, sizeof record);
    return true;
}

// The data directories follow the optional header, whose form (32 or 64 bit)
// its first field gives.
bool importDirectory(const std::string& image, const IMAGE_NT_HEADERS32& nt, size_t ntOffset,
                     DWORD& rva) {
    if (nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        rva = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        return true;
    }
    IMAGE_NT_HEADERS64 nt64;
    if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC || !readAt(image, ntOffset, nt64))
        return false;
    rva = nt64.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    return true;
}

std::string importedLibraries(const std::string& path) {
    std::string image = fileBytes(path);
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    if (!readAt(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return "?";
    size_t ntOffset = size_t(dos.e_lfanew);
    DWORD imports = 0;
    if (!readAt(image, ntOffset, nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        !importDirectory(image, nt, ntOffset, imports))
        return "?";
    size_t sections = ntOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                      nt.FileHeader.SizeOfOptionalHeader;
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (!readAt(image, sections + i * sizeof section, section))
                break;
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.SizeOfRawData)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        return image.size();
    };
    std::string names;
    IMAGE_IMPORT_DESCRIPTOR entry;
    for (size_t at = fileOffset(imports); readAt(image, at, entry) && entry.Name;
         at += sizeof entry) {
        size_t name = fileOffset(entry.Name);
        if (name >= image.size())
            break;
        names += (names.empty() ? "" : " ") + std::string(image.c_str() + name);
    }
    return names;
}

// ---------------------------------------------------------------------------
// Timed runs.

struct Program {
    std::string name;
    std::string executable;
    std::string commandLine;
    std::string directory;
    std::string environment;   // "NAME=value" for this program's runs only, or empty
    std::string output;        // a file that receives its standard output; else NUL
    bool anyExitCode = false;  // counted in failures instead of ending the bench
    std::vector<double> times; // the timed rounds'
    int runs = 0;              // warm-up rounds too
    int failures = 0;
};

Program program(const std::string& name, const std::string& executable,
                const std::string& arguments, const std::string& directory) {
    Program p;
    p.name = name;
    p.executable = executable;
    p.commandLine = quoted(executable) + (arguments.empty() ? "" : " " + arguments);
    p.directory = directory;
    return p;
}

void setEnvironmentEntry(const std::string& entry, bool on) {
    if (entry.empty())
        return;
    size_t equals = entry.find('=');
    std::string name = entry.substr(0, equals);
    SetEnvironmentVariableA(name.c_str(), on ? entry.c_str() + equals + 1 : nullptr);
}

HANDLE inheritableFile(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE nulHandle() {
    static HANDLE nul = inheritableFile("NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    return nul;
}

// Standard input, output and error go to NUL: writing to a pipe or a
// terminal is slow under Wine and would be timed too.
HANDLE start(const Program& p) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nulHandle();
    HANDLE output = nullptr;
    if (!p.output.empty()) {
        output = inheritableFile(p.output.c_str(), FILE_APPEND_DATA, OPEN_ALWAYS);
        if (output == INVALID_HANDLE_VALUE)
            fail("cannot open " + p.output);
        startup.hStdOutput = output;
    }
    PROCESS_INFORMATION process = {};
    std::vector<char> commandLine(p.commandLine.begin(), p.commandLine.end());
    commandLine.push_back('\0');
    setEnvironmentEntry(p.environment, true);
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  p.directory.c_str(), &startup, &process);
    DWORD error = GetLastError();
    setEnvironmentEntry(p.environment, false);
    if (output)
        CloseHandle(output);
    if (!started)
        fail("cannot start " + p.commandLine + " (error " + std::to_string(error) + ")");
    CloseHandle(process.hThread);
    return process.hProcess;
}

// From just before CreateProcess to the process's end.
double timeRun(Program& p) {
    double begin = nowMs();
    HANDLE process = start(p);
    if (WaitForSingleObject(process, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        CloseHandle(process);
        fail(p.name + " did not end within 120 s");
    }
    double elapsed = nowMs() - begin;
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    ++p.runs;
    if (code != 0 && !p.anyExitCode)
        fail(p.name + " ended with exit code " + std::to_string(code) + ": " + p.commandLine);
    if (code != 0)
        ++p.failures;
    return elapsed;
}

// check runs after every run, untimed; it fails the bench when a run did not
// do what it is there for. Every other round runs the programs in reverse
// order: a floor and the program measured against it stay neighbours, and
// each goes first as often as the other.
template <typename Check>
void runInterleaved(std::vector<Program>& programs, const Options& options, Check check) {
    for (int round = 0; round < options.warmup + options.rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program& p = programs[round % 2 ? programs.size() - 1 - i : i];
            double ms = timeRun(p);
            check(p);
            if (round >= options.warmup)
                p.times.push_back(ms);
        }
    }
}

double median(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

void printTable(const std::vector<Program>& programs) {
    printf("  %-36s %7s %7s %7s   imports\n", "program", "median", "min", "max");
    for (const Program& p : programs) {
        auto range = std::minmax_element(p.times.begin(), p.times.end());
        printf("  %-36s %7.1f %7.1f %7.1f   %s\n", p.name.c_str(), median(p.times), *range.first,
               *range.second, importedLibraries(p.executable).c_str());
        if (p.failures)
            printf("  %-36s %d of %d runs ended with an exit code other than 0\n", "", p.failures,
                   p.runs);
    }
}

const Program& named(const std::vector<Program>& programs, const std::string& name) {
    for (const Program& p : programs)
        if (p.name == name)
            return p;
    fail("no program " + name);
}

// The median of the ratios within a round, which a slow phase of the machine
// affects less, decides the goal; the ratio of the medians stands beside it.
// A goal of 0 is none.
void printRatio(const std::vector<Program>& programs, const std::string& measured,
                const std::string& floor, double goal) {
    const Program& m = named(programs, measured);
    const Program& f = named(programs, floor);
    std::vector<double> perRound;
    for (size_t i = 0; i < m.times.size() && i < f.times.size(); ++i)
        perRound.push_back(m.times[i] / f.times[i]);
    double ratio = median(perRound);
    printf("  %-36s %7.3f", (measured + " / " + floor).c_str(), ratio);
    if (goal > 0)
        printf("   goal <= %.2f: %-7s", goal, ratio <= goal ? "met" : "NOT MET");
    printf("   (ratio of the medians %.3f)\n", median(m.times) / median(f.times));
}

// As printRatio, with the difference of the medians and the median of the
// rounds' differences.
void printDifference(const std::vector<Program>& programs, const std::string& measured,
                     const std::string& floor, const char* what, bool withGoal = false) {
    const Program& m = named(programs, measured);
    const Program& f = named(programs, floor);
    double difference = median(m.times) - median(f.times);
    std::vector<double> perRound;
    for (size_t i = 0; i < m.times.size() && i < f.times.size(); ++i)
        perRound.push_back(m.times[i] - f.times[i]);
    printf("  %-36s %+7.1f ms", what, difference);
    if (withGoal)
        printf("   goal <= %+.0f ms: %-7s", handOffGoalMs,
               difference <= handOffGoalMs ? "met" : "NOT MET");
    printf("   (rounds' median %+.1f; %s - %s)\n", median(perRound), measured.c_str(),
           floor.c_str());
}

// The medians of the "step=ms" pairs that a program printed, one line a run
// (phase_clock.h), in the order the steps first appear.
struct Phases {
    std::vector<std::string> names;
    std::vector<double> medians;
};

Phases phasesIn(const std::string& path) {
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;
    std::string text = fileBytes(path);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.find_first_of(" \r\n", at), text.size());
        std::string pair = text.substr(at, end - at);
        at = end + 1;
        size_t equals = pair.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = pair.substr(0, equals);
        size_t i = std::find(names.begin(), names.end(), name) - names.begin();
        if (i == names.size()) {
            names.push_back(name);
            values.emplace_back();
        }
        values[i].push_back(atof(pair.c_str() + equals + 1));
    }
    Phases phases;
    phases.names = names;
    for (const std::vector<double>& v : values)
        phases.medians.push_back(median(v));
    return phases;
}

double phaseMs(const Phases& phases, const std::string& name) {
    for (size_t i = 0; i < phases.names.size(); ++i)
        if (phases.names[i] == name)
            return phases.medians[i];
    return -1;
}

// The floor's steps beside kaln's; start runs from the process's creation to
// main. What neither counts is the process's end and the start before the
// process exists.
void printPhases(const std::string& floorPath, const std::string& kalnPath) {
    Phases floor = phasesIn(floorPath);
    Phases kaln = phasesIn(kalnPath);
    printf("\n  steps inside the process, medians in ms:\n  %-12s %7s %7s\n", "step", "bare",
           "kaln");
    double floorSum = 0, kalnSum = 0;
    for (const std::string& name : kaln.names) {
        double f = phaseMs(floor, name), k = phaseMs(kaln, name);
        floorSum += std::max(f, 0.0);
        kalnSum += k;
        if (f < 0)
            printf("  %-12s %7s %7.2f\n", name.c_str(), "-", k);
        else
            printf("  %-12s %7.2f %7.2f\n", name.c_str(), f, k);
    }
    printf("  %-12s %7.2f %7.2f\n", "sum", floorSum, kalnSum);
}

// ---------------------------------------------------------------------------
// The two measurements.

// kaln against the floor of every launch; tavi, with its shell integration on
// as users run it, against the floor that also keeps the instance service's
// hidden window. The file type key is there, as after the first launch.
void measureLaunches(const Installation& at, const Options& options) {
    defineFileTypeKey();
    std::string jvm = quoted(at.jvm) + " ";
    std::string compilerArgs = "-d classes Hello.java";
    std::vector<Program> programs = {
        program("bare", at.bin + "\\bare_launch.exe", jvm + compilerMainClass, at.projects),
        program("kaln", at.bin + "\\kaln.exe", compilerArgs, at.projects),
        program("bare+window", at.bin + "\\bare_launch_window.exe", jvm + ideMainClass,
                at.projects),
        program("tavi", at.shellBin + "\\tavi.exe", "", at.projects),
    };
    std::string phases = at.root + "\\phases-kaln.txt";
    std::string floorPhases = at.root + "\\phases-bare.txt";
    if (options.detail) {
        programs.push_back(program("bare+user32", at.bin + "\\bare_launch_user32.exe",
                                   jvm + ideMainClass, at.projects));
        programs.push_back(program("bare+user32+shlwapi+advapi32",
                                   at.bin + "\\bare_launch_imports.exe", jvm + ideMainClass,
                                   at.projects));
        programs.push_back(program("kaln, no AddJavaLibPath", at.listlessBin + "\\kaln.exe",
                                   compilerArgs, at.projects));
        programs.push_back(
            program("tavi, no AddJavaLibPath", at.listlessBin + "\\tavi.exe", "", at.projects));
        programs.push_back(
            program("tavi, no shell integration", at.bin + "\\tavi.exe", "", at.projects));
        programs.push_back(program("launch_phases", at.bin + "\\launch_phases.exe",
                                   "kaln.conf " + compilerArgs, at.projects));
        programs.back().output = phases;
        programs.push_back(program("bare_launch_phases", at.bin + "\\bare_launch_phases.exe",
                                   jvm + compilerMainClass, at.projects));
        programs.back().output = floorPhases;
        DeleteFileA(phases.c_str());
        DeleteFileA(floorPhases.c_str());
    }

    printf("Launches: %d rounds after %d warm-up rounds, interleaved; wall ms, start to exit\n",
           options.rounds, options.warmup);
    runInterleaved(programs, options, [](const Program&) {});
    printTable(programs);
    printRatio(programs, "kaln", "bare", launchGoal);
    printRatio(programs, "tavi", "bare+window", launchGoal);
    if (!options.detail)
        return;
    printf("\n  where the time goes:\n");
    printDifference(programs, "bare+user32", "bare", "user32 import");
    printDifference(programs, "bare+window", "bare+user32", "the hidden window's thread");
    printDifference(programs, "bare+user32+shlwapi+advapi32", "bare+user32",
                    "shlwapi and advapi32 imports");
    printDifference(programs, "kaln", "kaln, no AddJavaLibPath", "kaln: 3 x AddJavaLibPath");
    printDifference(programs, "tavi", "tavi, no AddJavaLibPath", "tavi: 3 x AddJavaLibPath");
    printDifference(programs, "kaln, no AddJavaLibPath", "bare+user32+shlwapi+advapi32",
                    "kaln: everything else");
    printDifference(programs, "tavi", "tavi, no shell integration", "tavi: shell integration");
    printDifference(programs, "tavi, no AddJavaLibPath", "bare+window", "tavi: everything else");
    printPhases(floorPhases, phases);
}

HWND ideWindow() {
    return FindWindowA(ideWindowClass, nullptr);
}

// The IDE's own launcher, which keeps serving hand-offs until the stop file
// appears.
void startIde(const Installation& at) {
    machine.stopFile = at.root + "\\stop-ide";
    DeleteFileA(machine.stopFile.c_str());
    Program ide = program("ide", at.shellBin + "\\taviw.exe", "", at.projects);
    ide.environment = "TAVI_STANDIN=destroy-until=" + machine.stopFile;
    machine.ide = start(ide);
    for (DWORD waited = 0; !ideWindow(); waited += 20) {
        if (WaitForSingleObject(machine.ide, 20) == WAIT_OBJECT_0)
            fail("the IDE's taviw.exe ended at once");
        if (waited > 30000)
            fail("the IDE's taviw.exe shows no DDE window after 30 s");
    }
}

// The floor is the same taviw.exe with the same installation, configuration,
// file argument and starting directory, told to take no part in the shell
// integration: it reads everything the hand-off reads, then loads the
// stand-in VM, whose main and DestroyJavaVM return at once, and ends. That
// stand-in load (about 2 ms) is the one thing the floor does beyond reading
// the configuration; it makes the floor slower, never faster.
void measureHandOff(const Installation& at, const Options& options) {
    if (ideWindow())
        fail("an IDE launcher runs in this Wine prefix already; the hand-off needs a prefix of "
             "its own");
    defineFileTypeKey();
    startIde(at);

    // A hand-off launcher that found no IDE would load the VM and write here.
    std::string strayRecord = at.root + "\\hand-off-record.txt";
    DeleteFileA(strayRecord.c_str());
    std::string taviw = at.shellBin + "\\taviw.exe";
    const std::string handOff = "taviw Hello.java (hand-off)";
    const std::string floor = "taviw, no shell integration";
    std::vector<Program> programs = {
        program(handOff, taviw, "Hello.java", at.projects),
        program(floor, taviw, "-J-Dno.shell.integration=true Hello.java", at.projects),
    };
    programs[0].environment = "TAVI_STANDIN=record=" + strayRecord;
    // Shell integration on, its DDE thread and window made, no search. It
    // ends while that thread may still be at work, which under Wine now and
    // then costs the exit code.
    if (options.detail) {
        programs.push_back(
            program("taviw -multi Hello.java", taviw, "-multi Hello.java", at.projects));
        programs.back().anyExitCode = true;
    }

    printf("\nHand-off to a running IDE: %d rounds after %d warm-up rounds, interleaved\n",
           options.rounds, options.warmup);
    runInterleaved(programs, options, [&](const Program& p) {
        if (exists(strayRecord))
            fail(p.name + " found no running IDE and started a VM of its own");
        if (WaitForSingleObject(machine.ide, 0) == WAIT_OBJECT_0)
            fail("the IDE ended during the hand-off runs");
    });
    printTable(programs);
    printDifference(programs, handOff, floor, "the hand-off adds", true);
    if (options.detail)
        printDifference(programs, handOff, "taviw -multi Hello.java",
                        "the search and conversation add");
    stopIde();
}

// The figures depend on the machine's other work: say what it was.
void printHost() {
    typedef const char*(CDECL * WineVersion)();
    auto version = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    printf("Host: %s%s, %lu processors", version ? "Wine " : "Windows", version ? version() : "",
           system.dwNumberOfProcessors);
    // Under Wine, Z: is the Linux root; loadavg begins with the averages of
    // 1, 5 and 15 minutes, uptime with the seconds since the boot.
    std::string load = version ? fileBytes("Z:\\proc\\loadavg") : "";
    size_t averagesEnd = 0;
    for (int i = 0; i < 3 && averagesEnd != std::string::npos; ++i)
        averagesEnd = load.find(' ', averagesEnd + (i ? 1 : 0));
    if (!load.empty())
        printf(", load average %s", load.substr(0, averagesEnd).c_str());
    std::string up = version ? fileBytes("Z:\\proc\\uptime") : "";
    if (!up.empty())
        printf(", up %.0f min", atof(up.c_str()) / 60);
    printf("\n");
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* prefix) {
            return arg.compare(0, strlen(prefix), prefix) == 0 ? arg.substr(strlen(prefix))
                                                               : std::string();
        };
        if (!value("--rounds=").empty())
            options.rounds = std::max(1, atoi(value("--rounds=").c_str()));
        else if (!value("--warmup=").empty())
            options.warmup = std::max(0, atoi(value("--warmup=").c_str()));
        else if (value("--only=") == "launch")
            options.handOff = false;
        else if (value("--only=") == "handoff")
            options.launch = false;
        else if (arg == "--detail")
            options.detail = true;
        else if (!value("--output=").empty())
            options.output = fullPath(value("--output="));
        else if (arg == "--time")
            options.commandLines.assign(argv + i + 1, argv + argc), i = argc;
        else if (arg[0] != '-')
            options.work = arg;
        else
            fail("unknown option " + arg);
    }
    return options;
}

} // namespace

// Any programs, timed as the launches are, each started from the current
// directory; for taking a cost apart with small programs or other builds.
void timeCommandLines(const Options& options) {
    std::vector<Program> programs;
    for (const std::string& commandLine : options.commandLines) {
        Program p;
        bool inQuotes = commandLine[0] == '"';
        size_t begin = inQuotes ? 1 : 0;
        size_t end = commandLine.find(inQuotes ? '"' : ' ', begin);
        p.executable = commandLine.substr(begin, end == std::string::npos ? end : end - begin);
        p.name = std::to_string(programs.size() + 1) + ": " +
                 p.executable.substr(p.executable.find_last_of("\\/") + 1);
        p.commandLine = commandLine;
        p.directory = fullPath(".");
        p.output = options.output;
        programs.push_back(p);
    }
    printf("%d rounds after %d warm-up rounds, interleaved; wall ms, start to exit\n",
           options.rounds, options.warmup);
    runInterleaved(programs, options, [](const Program&) {});
    printTable(programs);
    printf("  median of the rounds' ratios against the first:\n");
    for (size_t i = 1; i < programs.size(); ++i)
        printRatio(programs, programs[i].name, programs[0].name, 0);
}

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    // What to put back: file types a launcher registers are removed again.
    machine.fileTypesBefore = fileTypesPresent();
    machine.fileTypesRecorded = true;
    SetConsoleCtrlHandler(onInterrupt, TRUE);
    printHost();
    if (!options.commandLines.empty()) {
        setProxy();
        timeCommandLines(options);
        putBack();
        return 0;
    }
    // Settings for the stand-in come from this bench alone.
    SetEnvironmentVariableA("TAVI_STANDIN", nullptr);
    makeDirectories(fullPath(options.work));
    Installation at = makeInstallation(fullPath(options.work));
    setProxy();
    if (options.launch)
        measureLaunches(at, options);
    if (options.handOff)
        measureHandOff(at, options);
    putBack();
    return 0;
}

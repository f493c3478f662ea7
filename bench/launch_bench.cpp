// Wall times of whole launches, each against a floor timed in the same run:
// kaln against bare_launch (the work every launch must do), tavi with its
// shell integration on against bare_launch_window (the same and the instance
// service's hidden window), and the hand-off of a second taviw to a running
// IDE against a taviw that takes the same configuration and arguments and
// ends without a hand-off, both to the handing taviw's end and to the moment
// the IDE's runCommand has the file. The programs run one after another, interleaved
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
#include "bench_installation.h"
#include "bench_paths.h"
#include "bench_report.h"
#include "machine_state.h"
#include "timed_runs.h"
#include "win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const ideWindowClass = "taviW";
const char* const ideMainClass = "ferrant/ideimpl/IdeMain";
const char* const compilerMainClass = "ferrant/kaln/Main";
const double launchGoal = 1.05;
const double handOffGoalMs = 50.0;
const double toCommandGoalMs = 20.0;

struct Options {
    std::string work = "bench-work";
    // A program timed against itself scatters by about 1.5% over 41 rounds
    // here, by under 1% over 101: enough to judge a goal of 5%.
    int rounds = 101;
    int warmup = 3;
    bool launch = true;
    bool handOff = true;
    bool detail = false;
    std::vector<std::string> commandLines; // --time: these instead of the measurements
    std::string output;                    // --output: their standard output goes here
};

// The two measurements.

// kaln against the floor of every launch; tavi, with its shell integration on
// as users run it, against the floor that also keeps the instance service's
// hidden window. The file type key is there, as after the first launch.
void measureLaunches(const Installation& at, const Options& options) {
    defineFileTypeKey();
    std::string jvm = quoted(at.jvm) + " ";
    // The floors list the library folders that the configurations add.
    std::string folders;
    for (const std::string& folder : libraryFolderPaths(at))
        folders += " " + quoted(folder);
    std::string compilerArgs = "-d classes Hello.java";
    std::vector<Program> programs = {
        program("bare", at.bin + "\\bare_launch.exe", jvm + compilerMainClass + folders,
                at.projects),
        program("kaln", at.bin + "\\kaln.exe", compilerArgs, at.projects),
        program("bare+window", at.bin + "\\bare_launch_window.exe", jvm + ideMainClass + folders,
                at.projects),
        program("tavi", at.shellBin + "\\tavi.exe", "", at.projects),
    };
    std::string phases = at.root + "\\phases-kaln.txt";
    std::string floorPhases = at.root + "\\phases-bare.txt";
    if (options.detail) {
        programs.push_back(program("bare+user32", at.bin + "\\bare_launch_user32.exe",
                                   jvm + ideMainClass + folders, at.projects));
        programs.push_back(program("bare+user32+shlwapi+advapi32",
                                   at.bin + "\\bare_launch_imports.exe",
                                   jvm + ideMainClass + folders, at.projects));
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
                                   jvm + compilerMainClass + folders, at.projects));
        programs.back().output = floorPhases;
        DeleteFileA(phases.c_str());
        DeleteFileA(floorPhases.c_str());
    }

    printf("Launches: %d rounds after %d warm-up rounds, interleaved; wall ms, start to exit\n",
           options.rounds, options.warmup);
    runInterleaved(programs, options.warmup, options.rounds, [](const Program&) {});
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
    printDifference(programs, "kaln", "bare+user32+shlwapi+advapi32", "kaln: everything else");
    printDifference(programs, "tavi", "tavi, no shell integration", "tavi: shell integration");
    printDifference(programs, "tavi", "bare+window", "tavi: everything else");
    printPhases(floorPhases, phases);
}

HWND ideWindow() {
    return FindWindowA(ideWindowClass, nullptr);
}

// The IDE's own launcher, which keeps serving hand-offs until the stop file
// appears.
// Its stand-in VM records each event with the time, on the clock of nowMs().
void startIde(const Installation& at, const std::string& record) {
    machine.stopFile = at.root + "\\stop-ide";
    DeleteFileA(machine.stopFile.c_str());
    DeleteFileA(record.c_str());
    Program ide = program("ide", at.shellBin + "\\taviw.exe", "", at.projects);
    ide.environment =
        "TAVI_STANDIN=destroy-until=" + machine.stopFile + ";record=" + record + ";record-times=1";
    machine.ide = start(ide);
    for (DWORD waited = 0; !ideWindow(); waited += 20) {
        if (WaitForSingleObject(machine.ide, 20) == WAIT_OBJECT_0)
            fail("the IDE's taviw.exe ended at once");
        if (waited > 30000)
            fail("the IDE's taviw.exe shows no DDE window after 30 s");
    }
}

// The moment the running IDE's runCommand had the file, from the IDE's record
// past seen, which moves on past it. The handing launcher ends only after
// the IDE's answer, which follows runCommand: the line is there.
double commandReachedMs(const std::string& record, size_t& seen) {
    std::string text = fileBytes(record);
    double at = -1;
    size_t line = seen;
    for (size_t end; (end = text.find('\n', line)) != std::string::npos; line = end + 1) {
        std::string event = text.substr(line, end - line);
        size_t stamp = event.rfind("\tt=");
        if (event.find("\tCallStaticVoidMethod\t") != std::string::npos &&
            event.find("\trunCommand\t") != std::string::npos &&
            event.find("Hello.java") != std::string::npos && stamp != std::string::npos)
            at = atof(event.c_str() + stamp + 3);
    }
    seen = line;
    if (at < 0)
        fail("the running IDE's record shows no runCommand with Hello.java after a hand-off");
    return at;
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
    std::string ideRecord = at.root + "\\ide-record.txt";
    startIde(at, ideRecord);
    size_t recordSeen = 0;
    std::vector<double> toCommand; // every round's, the warm-up's too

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
    runInterleaved(programs, options.warmup, options.rounds, [&](const Program& p) {
        if (exists(strayRecord))
            fail(p.name + " found no running IDE and started a VM of its own");
        if (p.name == handOff)
            toCommand.push_back(commandReachedMs(ideRecord, recordSeen) - p.startedMs);
        if (WaitForSingleObject(machine.ide, 0) == WAIT_OBJECT_0)
            fail("the IDE ended during the hand-off runs");
    });
    Program reached = programs[0];
    reached.name = "taviw Hello.java, to runCommand";
    reached.times.assign(toCommand.end() - reached.times.size(), toCommand.end());
    programs.insert(programs.begin() + 1, reached);
    printTable(programs);
    printDifference(programs, handOff, floor, "the hand-off adds", true, handOffGoalMs);
    printDifference(programs, reached.name, floor, "the hand-off to runCommand adds", true,
                    toCommandGoalMs);
    if (options.detail)
        printDifference(programs, handOff, "taviw -multi Hello.java",
                        "the search and conversation add");
    stopIde();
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
    runInterleaved(programs, options.warmup, options.rounds, [](const Program&) {});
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

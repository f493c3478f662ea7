#include "bench_report.h"

#include "bench_files.h"
#include "machine_state.h"
#include "program_imports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const Program& named(const std::vector<Program>& programs, const std::string& name) {
    for (const Program& p : programs)
        if (p.name == name)
            return p;
    fail("no program " + name);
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

} // namespace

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

void printDifference(const std::vector<Program>& programs, const std::string& measured,
                     const std::string& floor, const char* what, bool withGoal, double goalMs) {
    const Program& m = named(programs, measured);
    const Program& f = named(programs, floor);
    double difference = median(m.times) - median(f.times);
    std::vector<double> perRound;
    for (size_t i = 0; i < m.times.size() && i < f.times.size(); ++i)
        perRound.push_back(m.times[i] - f.times[i]);
    printf("  %-36s %+7.1f ms", what, difference);
    if (withGoal)
        printf("   goal <= %+.0f ms: %-7s", goalMs, difference <= goalMs ? "met" : "NOT MET");
    printf("   (rounds' median %+.1f; %s - %s)\n", median(perRound), measured.c_str(),
           floor.c_str());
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

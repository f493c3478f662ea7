// Step times inside one process, printed as one line of "step=ms" pairs for
// the breakdown of launch_bench --detail. The first pair, start, is the time
// from the process's creation to the line's start: the loader, the imports
// and the C run time's start.
#pragma once

#include "win.h"

#include <cstdio>
#include <string>

inline double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * double(counter.QuadPart) / double(frequency.QuadPart);
}

inline double sinceCreationMs() {
    FILETIME created, exited, kernel, user, now;
    GetSystemTimePreciseAsFileTime(&now);
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return double(ticks(now) - ticks(created)) / 10000.0;
}

struct PhaseLine {
    std::string text;
    double last = 0;
};

inline void addPhase(PhaseLine& line, const char* name, double ms) {
    char pair[64];
    snprintf(pair, sizeof pair, "%s%s=%.2f", line.text.empty() ? "" : " ", name, ms);
    line.text += pair;
}

inline void startPhases(PhaseLine& line) {
    addPhase(line, "start", sinceCreationMs());
    line.last = nowMs();
}

// The time since the previous step ended.
inline void endPhase(PhaseLine& line, const char* name) {
    addPhase(line, name, nowMs() - line.last);
    line.last = nowMs();
}

inline void printPhases(const PhaseLine& line) {
    printf("%s\n", line.text.c_str());
    fflush(stdout);
}

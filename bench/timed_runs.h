// Timed runs of programs: each from just before CreateProcess to its end,
// the rounds interleaved.
#pragma once

#include "win.h"

#include <string>
#include <vector>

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
    double startedMs = 0; // the last run's start on nowMs()'s clock
};

Program program(const std::string& name, const std::string& executable,
                const std::string& arguments, const std::string& directory);
// Starts the program; its standard streams go to NUL (or its output file).
HANDLE start(const Program& p);
// One run, timed; the bench fails on an exit code other than 0 unless the
// program may have one.
double timeRun(Program& p);
double median(std::vector<double> times);

// check runs after every run, untimed; it fails the bench when a run did not
// do what it is there for. Every other round runs the programs in reverse
// order: a floor and the program measured against it stay neighbours, and
// each goes first as often as the other.
template <typename Check>
void runInterleaved(std::vector<Program>& programs, int warmup, int rounds, Check check) {
    for (int round = 0; round < warmup + rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program& p = programs[round % 2 ? programs.size() - 1 - i : i];
            double ms = timeRun(p);
            check(p);
            if (round >= warmup)
                p.times.push_back(ms);
        }
    }
}

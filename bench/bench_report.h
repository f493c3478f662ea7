// What the benchmarks print: the table of the programs' times, ratios and
// differences against a floor, the steps inside a process and the host.
#pragma once

#include "timed_runs.h"

#include <string>
#include <vector>

void printTable(const std::vector<Program>& programs);
// The median of the ratios within a round, which a slow phase of the machine
// affects less, decides the goal; the ratio of the medians stands beside it.
// A goal of 0 is none.
void printRatio(const std::vector<Program>& programs, const std::string& measured,
                const std::string& floor, double goal);
// As printRatio, with the difference of the medians and the median of the
// rounds' differences; a goal in ms when withGoal.
void printDifference(const std::vector<Program>& programs, const std::string& measured,
                     const std::string& floor, const char* what, bool withGoal = false,
                     double goalMs = 0);
// The floor's steps beside kaln's, from the files of their "step=ms" lines.
void printPhases(const std::string& floorPath, const std::string& kalnPath);
// The figures depend on the machine's other work: say what it was.
void printHost();

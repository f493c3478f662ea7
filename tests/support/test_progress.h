// Progress of a long test for the one who runs the suite: ctest shows a
// test's output only at its end, so the test program keeps a line about the
// test that runs in a file of TAVI_PROGRESS_DIR (a Unix folder, set by
// scripts/test.sh), which the script shows while the suite is silent.
#pragma once

#include <string>

// The test program's main: the test that starts, and its end.
void progressTestStarted(const std::string& name);
void progressTestEnded();
// A long test says how far it is ("400 of 1000 hand-offs").
void reportProgress(const std::string& what);

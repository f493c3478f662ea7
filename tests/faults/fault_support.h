// What the fault tests share with each other and with the fault builds'
// injection: how a killed process ends, where kaln keeps a Java home, and
// the runs of the fault builds.
#pragma once

#include <string>
#include <vector>

// The exit code of a process that a "kill:" rule ended.
const unsigned killedExitCode = 86;

// HKCU's value where kaln keeps the Java home when no file can take it.
const char* const javaHomeKey = "Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation";

// Declared only: the fault builds include this header for the two above.
struct Desktop;
struct ProgramRun;

// The launcher of the installation replaced by its fault build.
void useFaultBuild(const Desktop& desktop, const std::string& program);

// A run of the installation's launcher told which call fails through TAVI_FAULT.
ProgramRun faultRun(const Desktop& desktop, const std::string& program,
                    const std::vector<std::string>& args, const std::string& fault);

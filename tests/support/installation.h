// Installations for the system tests: the launchers copied into a bin
// directory of a fresh test directory, beside a fixture SDK.
#pragma once

#include <string>
#include <vector>

struct FixtureSdk {
    std::string jvmCfg = "-client KNOWN\n"; // its text
    bool i386Cfg = true;                    // jre\lib\i386\jvm.cfg, else jre\lib\jvm.cfg
    std::vector<std::string> vmDirectories = {"client"}; // each gets a jvm.dll
};

// dir\jre\bin\java.exe, the jvm.cfg, jre\bin\<vm>\jvm.dll and lib\tools.jar.
void makeFixtureSdk(const std::string& dir, const FixtureSdk& sdk = FixtureSdk());

struct Installation {
    std::string root; // the test's directory
    std::string bin;  // root\bin
    std::string jdk;  // root\jdk, a valid Java home
};

// A fresh test directory with bin and a fixture SDK in jdk.
Installation makeInstallation(const FixtureSdk& sdk = FixtureSdk());

// Copies a launcher (taviw.exe or tavi.exe) into the installation's bin under
// the given name and returns its path.
std::string installLauncher(const Installation& installation, const std::string& program,
                            const std::string& name = "");

struct ProgramRun;

// A run of that copy, started from the installation's root.
ProgramRun launcherRun(const Installation& installation, const std::string& program,
                       const std::vector<std::string>& args, const std::string& name = "");

// Installations for the system tests: the launchers copied into a bin
// directory of a fresh test directory, beside a fixture SDK.
#pragma once

#include <string>
#include <vector>

struct FixtureSdk {
    std::string jvmCfg = "-client KNOWN\n"; // its text
    // jre\lib\<the build's architecture>\jvm.cfg (i386 or amd64), else
    // jre\lib\jvm.cfg
    bool archCfg = true;
    // Each gets the stand-in VM as jvm.dll, with a standin.ini beside it.
    std::vector<std::string> vmDirectories = {"client"};
    std::string settings; // more standin.ini lines, "key=value\n" each
    // jvm-dependent.dll as each jvm.dll, and standin_runtime.dll in the
    // directory above (found only when the launcher makes it a DLL directory).
    bool dependentVm = false;
    // The J2SE layout: jre\bin\java.exe, the jvm.cfg in jre\lib, the VMs in
    // jre\bin and lib\tools.jar.
    bool j2se = true;
    // The layout of JDK 9 and later: bin\java.exe, lib\jvm.cfg and the VMs in
    // bin, no jre\, tools.jar or dt.jar.
    bool jdk9 = false;
};

// The build's own jvm.cfg below a J2SE home: \jre\lib\i386\jvm.cfg or
// \jre\lib\amd64\jvm.cfg.
std::string archJvmCfg();

// The test bench's builds of the stand-in VM: jvm.dll, jvm-dependent.dll,
// jre-bin\standin_runtime.dll, decoy\standin_runtime.dll, standin_driver.exe.
std::string standinDirectory();

// The layouts' files in dir (see FixtureSdk). The stand-in VMs append their
// record to vm-record.txt in dir's parent (the installation's record for its
// jdk).
void makeFixtureSdk(const std::string& dir, const FixtureSdk& sdk = FixtureSdk());

struct Installation {
    std::string root;   // the test's directory
    std::string bin;    // root\bin
    std::string jdk;    // root\jdk, a valid Java home
    std::string record; // root\vm-record.txt, the stand-in VM's record (vm_record.h)
};

// A fresh test directory with bin and a fixture SDK in jdk.
Installation makeInstallation(const FixtureSdk& sdk = FixtureSdk());

// Copies a launcher (taviw.exe or tavi.exe) into the installation's bin under
// the given name and returns its path.
std::string installLauncher(const Installation& installation, const std::string& program,
                            const std::string& name = "");

// PATH reaches the VM as the library path; a fixed one keeps it readable.
extern const char* const fixedPath;

// The launchers' message box title when the configuration sets none.
extern const char* const defaultTitle;

// What -verbose writes: each option given to the VM, then the VM's path.
std::string verboseLines(const std::vector<std::string>& options, const std::string& vm);

// The output without the -verbose lines that tell how the Java home and the
// VM were found (each Java home candidate, the jvm.cfg read, the VM chosen),
// for the tests of the other lines.
std::string withoutDiscoveryLines(const std::string& out);

struct ProgramRun;

// The first argument of every launcher run below: launchers in the shared
// prefix run without shell integration, so that none hands its files to
// another test's IDE or registers file types there. The tests of the shell
// integration run their launchers in a prefix of their own.
extern const char* const quietShell;

// A run of that copy, started from the installation's root, with quietShell
// before the arguments.
ProgramRun launcherRun(const Installation& installation, const std::string& program,
                       const std::vector<std::string>& args, const std::string& name = "");

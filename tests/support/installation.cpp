#include "installation.h"

#include "architecture.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// A fixture without its VM would let a launcher test fail for the wrong reason.
void installStandin(const std::string& from, const std::string& to) {
    // A failed copy marks the test as failed but does not stop it, so the remaining fixture files
    // are still written.
    if (!copyFile(standinDirectory() + "\\" + from, to))
        ADD_FAILURE() << "cannot copy the stand-in VM's " << from << " from " << standinDirectory()
                      << " (build the target standin_vm)";
}

} // namespace

std::string standinDirectory() {
    return binDirectory() + "\\standin";
}

std::string archJvmCfg() {
    return std::string("\\jre\\lib\\") + launcherArchitecture.jvmCfgDirectory + "\\jvm.cfg";
}

namespace {

// java.exe and jvm.cfg where given, the stand-in VMs in the directories of
// vmDirectory (jre\bin or bin).
void makeRuntime(const std::string& dir, const FixtureSdk& sdk, const std::string& javaExe,
                 const std::string& jvmCfg, const std::string& vmDirectory) {
    writeFile(dir + javaExe, "MZ");
    writeFile(dir + jvmCfg, sdk.jvmCfg);
    // The record goes beside dir, not inside it: for root\jdk it is root\vm-record.txt, the path
    // makeInstallation stores.
    std::string ini = "record=" + parentOf(dir) + "\\vm-record.txt\r\n";
    for (const std::string& vm : sdk.vmDirectories) {
        std::string vmDir = dir + vmDirectory + "\\" + vm;
        // Either build is installed under the name jvm.dll; only the source file differs.
        installStandin(sdk.dependentVm ? "jvm-dependent.dll" : "jvm.dll", vmDir + "\\jvm.dll");
        writeFile(vmDir + "\\standin.ini", ini + sdk.settings);
    }
    if (sdk.dependentVm)
        installStandin("jre-bin\\standin_runtime.dll", dir + vmDirectory + "\\standin_runtime.dll");
}

} // namespace

// The layouts are independent: with both flags set, both sets of files go into the same dir.
void makeFixtureSdk(const std::string& dir, const FixtureSdk& sdk) {
    if (sdk.j2se) {
        makeRuntime(dir, sdk, "\\jre\\bin\\java.exe",
                    sdk.archCfg ? archJvmCfg() : "\\jre\\lib\\jvm.cfg", "\\jre\\bin");
        writeFile(dir + "\\lib\\tools.jar", "PK");
    }
    if (sdk.jdk9)
        makeRuntime(dir, sdk, "\\bin\\java.exe", "\\lib\\jvm.cfg", "\\bin");
    // Makes dir exist even when neither layout has written a file into it.
    makeDirectories(dir);
}

Installation makeInstallation(const FixtureSdk& sdk) {
    Installation installation;
    installation.root = freshTestDirectory();
    installation.bin = installation.root + "\\bin";
    installation.jdk = installation.root + "\\jdk";
    installation.record = installation.root + "\\vm-record.txt";
    makeDirectories(installation.bin);
    makeFixtureSdk(installation.jdk, sdk);
    return installation;
}

const char* const quietShell = "-J-Dno.shell.integration=true";

const char* const fixedPath = R"(C:\windows\system32;C:\windows)";

const char* const defaultTitle = "Ferrant Tavrin X7";

std::string withoutDiscoveryLines(const std::string& out) {
    const char* prefixes[] = {"Java home candidate ", "jvm.cfg read from ", "VM chosen: "};
    std::string kept;
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        end = end == std::string::npos ? out.size() : end + 1;
        std::string line = out.substr(start, end - start);
        bool discovery = false;
        for (const char* prefix : prefixes)
            discovery = discovery || line.rfind(prefix, 0) == 0;
        if (!discovery)
            kept += line;
        start = end;
    }
    return kept;
}

// Keeps the order of the options, since the result is one text: a single option -Xmx64m gives "JNI
// Option: -Xmx64m", a newline, then the line with the VM's path.
std::string verboseLines(const std::vector<std::string>& options, const std::string& vm) {
    std::string lines;
    for (const std::string& option : options)
        lines += "JNI Option: " + option + "\n";
    return lines + "JVM path is " + vm + "\n";
}

ProgramRun launcherRun(const Installation& installation, const std::string& program,
                       const std::vector<std::string>& args, const std::string& name) {
    ProgramRun run;
    run.program = installLauncher(installation, program, name);
    run.workDir = installation.root;
    run.vmRecord = installation.record;
    run.args = {quietShell};
    // The caller's arguments follow quietShell in their given order.
    run.args.insert(run.args.end(), args.begin(), args.end());
    return run;
}

std::string installLauncher(const Installation& installation, const std::string& program,
                            const std::string& name) {
    // An empty name keeps the program's own file name; another name lets several copies of one
    // launcher stand side by side in bin.
    std::string target = installation.bin + "\\" + (name.empty() ? program : name);
    copyFile(binDirectory() + "\\" + program, target);
    return target;
}

#include "installation.h"

#include "test_support.h"

void makeFixtureSdk(const std::string& dir, const FixtureSdk& sdk) {
    writeFile(dir + "\\jre\\bin\\java.exe", "MZ");
    writeFile(dir + (sdk.i386Cfg ? "\\jre\\lib\\i386\\jvm.cfg" : "\\jre\\lib\\jvm.cfg"),
              sdk.jvmCfg);
    for (const std::string& vm : sdk.vmDirectories)
        writeFile(dir + "\\jre\\bin\\" + vm + "\\jvm.dll", "MZ");
    writeFile(dir + "\\lib\\tools.jar", "PK");
}

Installation makeInstallation(const FixtureSdk& sdk) {
    Installation installation;
    installation.root = freshTestDirectory();
    installation.bin = installation.root + "\\bin";
    installation.jdk = installation.root + "\\jdk";
    makeDirectories(installation.bin);
    makeFixtureSdk(installation.jdk, sdk);
    return installation;
}

ProgramRun launcherRun(const Installation& installation, const std::string& program,
                       const std::vector<std::string>& args, const std::string& name) {
    ProgramRun run;
    run.program = installLauncher(installation, program, name);
    run.workDir = installation.root;
    run.args = args;
    return run;
}

std::string installLauncher(const Installation& installation, const std::string& program,
                            const std::string& name) {
    std::string target = installation.bin + "\\" + (name.empty() ? program : name);
    copyFile(binDirectory() + "\\" + program, target);
    return target;
}

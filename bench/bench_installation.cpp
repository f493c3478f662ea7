#include "bench_installation.h"

#include "bench_files.h"
#include "bench_paths.h"
#include "machine_state.h"

#include <cstdio>

namespace {

const char* const libraryFolders[] = {"core", "extensions", "patches"};
const int archivesPerFolder = 200;

void install(const Installation& at, const std::string& program, const std::string& directory,
             const std::string& name = "") {
    std::string from = at.builtBin + "\\" + program;
    std::string to = directory + "\\" + (name.empty() ? program : name);
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
        fail("cannot copy " + from + " to " + to + " (build the target run-bench)");
}

// The archives are empty: only their names are read. Folders from an earlier
// run are used again.
void makeArchives(const std::string& lib) {
    for (const char* folder : libraryFolders) {
        std::string dir = lib + "\\" + folder;
        std::string marker = dir + "\\.complete";
        if (exists(marker))
            continue;
        makeDirectories(dir);
        for (int i = 1; i <= archivesPerFolder; ++i) {
            char name[64];
            snprintf(name, sizeof name, "\\%s-module-%03d.jar", folder, i);
            writeText(dir + name, "PK\x03\x04");
        }
        writeText(marker, "");
    }
    for (const char* file :
         {"tavi-loader.jar", "tavi.jar", "tavi-help.jar", "kaln.jar", "ext\\xmlparser.jar",
          "ext\\javacc.jar", "ext\\jdbc-driver.jar", "ext\\regexp.jar", "update\\installer.jar"}) {
        std::string path = lib + "\\" + file;
        makeDirectories(path.substr(0, path.find_last_of('\\')));
        writeText(path, "PK\x03\x04");
    }
}

void makeSdk(const Installation& at) {
    for (const std::string& dir :
         {std::string("\\jre\\bin\\client"), jvmCfgDirectory(), std::string("\\lib")})
        makeDirectories(at.jdk + dir);
    writeText(at.jdk + "\\jre\\bin\\java.exe", "MZ");
    writeText(at.jdk + jvmCfgDirectory() + "\\jvm.cfg",
              "-client KNOWN\n-server KNOWN\n-hotspot ALIASED_TO -client\n-classic WARN\n"
              "-native ERROR\n-green ERROR\n");
    writeText(at.jdk + "\\lib\\tools.jar", "PK\x03\x04");
    install(at, "standin\\jvm.dll", at.jdk + "\\jre\\bin\\client", "jvm.dll");
    // Nothing printed, nothing recorded: output to a pipe is slow under Wine.
    writeText(at.jdk + "\\jre\\bin\\client\\standin.ini", "# a quiet stand-in for timing\r\n");
}

// About 30 directives, as an installed IDE's tavi.conf has them.
std::string ideConfiguration(const Installation& at, bool shellIntegration) {
    std::string text = "# Tavrin IDE launcher configuration\r\n"
                       "SetJavaHome " +
                       at.jdk +
                       "\r\n"
                       "SetJavaVM client\r\n"
                       "SetMainClass ferrant.ideimpl.IdeMain\r\n"
                       "SetUserHomeVariable USERPROFILE\r\n"
                       "\r\n"
                       "# memory and start-up\r\n"
                       "AddVMOption -Xmx640m\r\n"
                       "AddVMOption -Xms128m\r\n"
                       "AddVMOption -XX:MaxPermSize=160m\r\n"
                       "AddVMOption -Xverify:none\r\n"
                       "AddVMOption -Dsun.java2d.noddraw=true\r\n"
                       "AddVMOption -Dsun.awt.keepWorkingSetOnMinimize=true\r\n"
                       "AddVMOption -Dide.product=Tavrin\r\n"
                       "AddVMOption -Dide.extension.search.path=../extensions\r\n"
                       "AddVMOption -Dfile.encoding=Cp1252\r\n";
    if (!shellIntegration)
        text += "AddVMOption -Dno.shell.integration=true\r\n";
    text += "\r\n"
            "# class path\r\n"
            "AddJavaLibFile ../lib/tavi.jar\r\n"
            "AddJavaLibFile ../lib/tavi-help.jar\r\n"
            "AddJavaLibFile ../lib/ext/xmlparser.jar\r\n"
            "AddJavaLibFile ../lib/ext/javacc.jar\r\n"
            "AddJavaLibFile ../lib/ext/jdbc-driver.jar\r\n"
            "AddJavaLibPath ../lib/core\r\n"
            "AddJavaLibPath ../lib/extensions\r\n"
            "AddJavaLibPath ../lib/patches\r\n"
            "\r\n"
            "# native code\r\n"
            "AddNativeCodePath ../bin/native\r\n"
            "AddNativeCodePath ../lib/native\r\n"
            "\r\n"
            "RegisterEnvVar USERNAME\r\n"
            "RegisterEnvVar COMPUTERNAME\r\n"
            "RegisterEnvVar TAVI_OPTIONS\r\n"
            "RegisterEnvVar ProgramFiles\r\n"
            "SetUpdateMainClass ferrant.ideimpl.update.Installer\r\n"
            "SetUpdateClassPath ../lib/update/installer.jar:../lib/tavi.jar\r\n";
    return text;
}

// The compiler's kaln.conf: the same libraries and a compiler's options.
std::string compilerConfiguration(const Installation& at) {
    return "# Kaln compiler configuration\r\n"
           "SetJavaHome " +
           at.jdk +
           "\r\n"
           "SetJavaVM client\r\n"
           "SetMainClass ferrant.kaln.Main\r\n"
           "SetUserHomeVariable USERPROFILE\r\n"
           "\r\n"
           "AddVMOption -Xmx384m\r\n"
           "AddVMOption -Xms32m\r\n"
           "AddVMOption -Xss2m\r\n"
           "AddVMOption -Xverify:none\r\n"
           "AddVMOption -Dkaln.batch=true\r\n"
           "AddVMOption -Dkaln.encoding=Cp1252\r\n"
           "AddVMOption -Dkaln.warnings=deprecation,unchecked\r\n"
           "AddVMOption -Dfile.encoding=Cp1252\r\n"
           "AddVMOption -Djava.awt.headless=true\r\n"
           "AddVMOption -Dide.product=Tavrin\r\n"
           "\r\n"
           "AddJavaLibFile ../lib/kaln.jar\r\n"
           "AddJavaLibFile ../lib/tavi.jar\r\n"
           "AddJavaLibFile ../lib/ext/xmlparser.jar\r\n"
           "AddJavaLibFile ../lib/ext/javacc.jar\r\n"
           "AddJavaLibFile ../lib/ext/regexp.jar\r\n"
           "AddJavaLibPath ../lib/core\r\n"
           "AddJavaLibPath ../lib/extensions\r\n"
           "AddJavaLibPath ../lib/patches\r\n"
           "\r\n"
           "AddNativeCodePath ../bin/native\r\n"
           "AddNativeCodePath ../lib/native\r\n"
           "RegisterEnvVar USERNAME\r\n"
           "RegisterEnvVar KALN_OPTIONS\r\n"
           "RegisterEnvVar CLASSPATH\r\n"
           "RegisterEnvVar ProgramFiles\r\n";
}

std::string withoutLibraryPaths(const std::string& configuration) {
    std::string kept;
    for (size_t begin = 0; begin < configuration.size();) {
        size_t end = configuration.find('\n', begin);
        end = end == std::string::npos ? configuration.size() : end + 1;
        if (configuration.compare(begin, 14, "AddJavaLibPath") != 0)
            kept += configuration.substr(begin, end - begin);
        begin = end;
    }
    return kept;
}

} // namespace

Installation makeInstallation(const std::string& work) {
    Installation at;
    at.builtBin = ownDirectory();
    at.root = work + "\\install";
    at.bin = at.root + "\\bin";
    at.shellBin = at.root + "\\shell-bin";
    at.listlessBin = at.root + "\\listless-bin";
    at.jdk = at.root + "\\jdk";
    at.jvm = at.jdk + "\\jre\\bin\\client\\jvm.dll";
    at.projects = at.root + "\\projects";
    for (const std::string& dir :
         {at.bin, at.bin + "\\native", at.shellBin, at.listlessBin, at.projects + "\\classes"})
        makeDirectories(dir);
    makeArchives(at.root + "\\lib");
    makeSdk(at);
    writeText(at.projects + "\\Hello.java", "class Hello {}\r\n");

    for (const char* program : {"tavi.exe", "kaln.exe", "bare_launch.exe", "bare_launch_user32.exe",
                                "bare_launch_window.exe", "bare_launch_imports.exe",
                                "bare_launch_phases.exe", "launch_phases.exe"})
        install(at, program, at.bin);
    writeText(at.bin + "\\tavi.conf", ideConfiguration(at, false));
    writeText(at.bin + "\\kaln.conf", compilerConfiguration(at));
    install(at, "tavi.exe", at.shellBin);
    install(at, "taviw.exe", at.shellBin);
    writeText(at.shellBin + "\\tavi.conf", ideConfiguration(at, true));
    install(at, "tavi.exe", at.listlessBin);
    install(at, "kaln.exe", at.listlessBin);
    writeText(at.listlessBin + "\\tavi.conf", withoutLibraryPaths(ideConfiguration(at, true)));
    writeText(at.listlessBin + "\\kaln.conf", withoutLibraryPaths(compilerConfiguration(at)));
    return at;
}

std::vector<std::string> libraryFolderPaths(const Installation& at) {
    std::vector<std::string> folders;
    for (const char* folder : libraryFolders)
        folders.push_back(at.root + "\\lib\\" + folder);
    return folders;
}

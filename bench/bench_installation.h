// The launch benchmark's installation: an IDE tree with the launchers, their
// configurations, three library folders of 200 archives each and an SDK with
// the stand-in VM.
#pragma once

#include <string>
#include <vector>

struct Installation {
    std::string builtBin; // where the build put the programs
    std::string root;
    std::string bin;         // kaln.exe, the bare launches; tavi.exe without shell integration
    std::string shellBin;    // tavi.exe and taviw.exe with shell integration, as users run them
    std::string listlessBin; // tavi.exe (shell integration on) and kaln.exe without
                             // AddJavaLibPath, for --detail
    std::string jdk;
    std::string jvm;      // jdk\jre\bin\client\jvm.dll
    std::string projects; // the directory every program starts in
};

// Makes the installation under work, with the programs of the bench's build.
Installation makeInstallation(const std::string& work);
// The library folders that the configurations add with AddJavaLibPath.
std::vector<std::string> libraryFolderPaths(const Installation& at);

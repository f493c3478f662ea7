// The Java homes the machine has beside the configured ones: JAVA_HOME, the
// keys of the JDK installers, the java.exe on PATH. Each is judged as the
// launcher would load it, and the best one is offered to the user.
#pragma once

#include <cstdint>

struct JavaHomeCandidate {
    char* home;
    char* source;    // where it was found: "JAVA_HOME", "PATH", a registry key
    char* version;   // "" when unknown
    char* rejection; // why it does not count; none when it does
};

struct JavaHomeCandidates {
    JavaHomeCandidate* items = nullptr;
    int32_t count = 0;
};

// Appends a candidate that is not judged yet (rejection none).
JavaHomeCandidate& addJavaHomeCandidate(JavaHomeCandidates& list, const char* home,
                                        const char* source, const char* version);
void freeJavaHomeCandidates(JavaHomeCandidates& list);

// Why home is no Java home of either layout; none when it is one. The caller
// frees it.
char* javaHomeLayoutRejection(const char* home);

// The same, and further why a launcher of the machine type launcher cannot
// load its VM library: none present for the VMs its jvm.cfg lists, or a
// library of another machine type.
char* javaHomeRejection(const char* home, uint16_t launcher);

// Negative, zero or positive as version a is older than, as new as or newer
// than b. Versions are compared by their numbers in order, "1.8.0_301" as
// 8.0.301; an unknown ("") version is older than any other.
int compareJavaVersions(const char* a, const char* b);

// The index of the best candidate that counts: the first from JAVA_HOME,
// else the newest version (the first found of equal ones); -1 when none
// counts.
int32_t bestJavaHomeCandidate(const JavaHomeCandidates& list);

// Appends and judges the machine's Java homes, in this order: JAVA_HOME, the
// installers' registry keys (the machine's, then the user's), the java.exe
// found on PATH. A home already
// listed is not listed again.
void findMachineJavaHomes(JavaHomeCandidates& list, uint16_t launcher);

// The JAVA_VERSION of the home's release file, as JDK 9 and later write it;
// "" when it has none. The caller frees it.
char* releaseFileVersion(const char* home);

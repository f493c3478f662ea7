#include "messages.h"

#include "process_end.h"
#include "process_flags.h"
#include "user_interface.h"

#include <cstdio>
#include <cstdlib>

// Each option is padded to 25 columns so the descriptions line up.
const char* const helpText = "Commands: \n"
                             "\n"
                             "-verbose                 Show JNI options\n"
                             "-fvm                     Use FVM client as the Java VM\n"
                             "-client                  Use Client as the Java VM\n"
                             "-server                  Use Hotspot Server as the Java VM\n"
                             "--<directive>=<value>    Override a directive from the "
                             "configuration file\n"
                             "-J<flag>                 Pass <flag> directly to the runtime system\n"
                             "-conf[igure] <file.conf> Use the specified configuration file\n"
                             "-multi                   Start a new instance\n"
                             "-migrate                 Migrate user settings from a previous "
                             "installation\n";

namespace {

void writeHelp() {
    printf("%s\n\n", programTitle());
    printf("%s\n", helpText);
}

} // namespace

// The windowed launcher shows the help in a box unless -nomsgbox was given;
// then only a console of its own receives it. The console launchers always
// write it to standard output.
void showHelp() {
    if (!windowedLauncher)
        writeHelp();
    else if (!noMessageBoxes())
        showMessageBox(helpText, programTitle(), BoxIcon::information);
    else if (consoleAllocated)
        writeHelp();
    endProcess(0);
}

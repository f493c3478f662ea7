// Process-wide values shared by the launchers' parts.
#pragma once

// "-nomsgbox" has been seen. Ask noMessageBoxes() whether a box may be shown.
extern bool noMessageBox;
// The launcher created its own console ("-console").
extern bool consoleAllocated;
// The user pressed Browse in the Java home prompt.
extern bool browsedForJava;
// Copies of the non-empty arguments, ended by a null entry; none when not
// recorded or already released.
extern char** savedArgs;
// Set by the windowed entry point before anything else runs.
extern bool windowedLauncher;

// The launch runs unattended: TAVI_NOMSGBOX is "1" in its environment. Build
// tools and services set it where they cannot write the command line; such a
// launch shows no box and no prompt.
bool unattendedRun();

// Messages and the help go to the console, never to a box: "-nomsgbox" has
// been seen, or the launch runs unattended (from the first message on).
bool noMessageBoxes();

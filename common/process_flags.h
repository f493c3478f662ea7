// Process-wide values shared by the launchers' parts.
#pragma once

// Messages go to standard output instead of a message box ("-nomsgbox").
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

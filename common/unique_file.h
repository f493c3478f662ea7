// New files for what the launchers write: the rewrite's work file and the
// argument log.
#pragma once

#include <cstdio>

// A file created for writing at "<stem>", else at "<stem>1" up to
// "<stem>99", the first name that nothing had: no file or link already there
// is opened, so nothing is written through a link planted at one of the
// names. *path receives the name used. None, and *path none, when every name
// was taken or the file could not be created.
FILE* createUniqueFile(const char* stem, const char* mode, char** path);

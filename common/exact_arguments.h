// Arguments that the ANSI code page cannot hold.
#pragma once

// Ends the launch with its message when an argument has no exact form in the
// ANSI code page. The system gives the program a best-fit ANSI command line,
// in which a look-alike becomes the real character (U+FF02, a fullwidth
// quotation mark that file names may hold, becomes '"'), and the C run time
// then splits that line: a downloaded file's name could become options.
void requireExactArguments();

// Every end of a launcher that is not a return from main goes through here:
// the C library's exit, which flushes the standard streams.
#pragma once

[[noreturn]] void endProcess(int exitCode);

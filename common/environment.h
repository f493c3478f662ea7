#pragma once

// The value of an environment variable of the process, or none when it is
// not set. The caller frees it.
char* environmentValue(const char* name);

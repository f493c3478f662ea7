// The C library's file calls behind the launchers' file work: reading the
// configuration and jvm.cfg, rewriting a configuration, the argument log.
// They go through this table so that a test build of the launchers can make
// a chosen call fail, or stop the process at it; the programs themselves
// never change it.
#pragma once

#include <cstddef>
#include <cstdio>

struct FileCalls {
    FILE* (*open)(const char* path, const char* mode);
    FILE* (*createNew)(const char* path, const char* mode); // createNewFile
    size_t (*read)(void* buffer, size_t size, size_t count, FILE* file);
    int (*readChar)(FILE* file);
    size_t (*write)(const void* bytes, size_t size, size_t count, FILE* file);
    int (*failed)(FILE* file); // the stream's error flag
    int (*close)(FILE* file);
    int (*remove)(const char* path);
};

extern FileCalls fileCalls;

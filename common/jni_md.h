// The machine-dependent part of the JNI header for the launchers' targets.
// 32-bit Windows: JNI functions use the stdcall convention. 64-bit Windows
// has one calling convention, so JNICALL names none. On both, jint is a
// 32-bit long (long stays 32 bits on Win64) and jlong a 64-bit integer;
// pointers and handles are the only things whose size follows the target.
// A host build of the portable code gets the plain forms.
#pragma once

#ifdef _WIN32
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#ifdef _WIN64
#define JNICALL
#else
#define JNICALL __stdcall
#endif
typedef long jint;
typedef __int64 jlong;
#else
#define JNIEXPORT __attribute__((visibility("default")))
#define JNIIMPORT
#define JNICALL
typedef int jint;
typedef long long jlong;
#endif

typedef signed char jbyte;

#ifdef __cplusplus
// The JNI specification fixes these sizes for every target.
static_assert(sizeof(jint) == 4 && sizeof(jlong) == 8 && sizeof(jbyte) == 1,
              "jint is 32 bits, jlong 64 bits and jbyte 8 bits");
#endif

// The machine-dependent part of the JNI header for the launchers' target,
// 32-bit Windows: JNI functions use the stdcall convention, jint is a 32-bit
// long. A host build of the portable code gets the plain forms.
#pragma once

#ifdef _WIN32
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall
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

// Java strings of the launchers' texts.
#pragma once

#include <jni.h>

// The Java string of an ANSI text, exact for every character of the system's
// ANSI code page: its UTF-16 through that code page, made with NewString.
// NewStringUTF would read the ANSI bytes as modified UTF-8. None when the
// text cannot be converted or the VM cannot make the string (an exception
// is then pending).
jstring newJavaString(JNIEnv* env, const char* t);

/*
 * Widens the text into a temporary buffer, builds the Java string from it and frees the buffer
 * either way.
 */
#include "java_string.h"

#include "wide_text.h"

#include <cstdlib>
#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(jchar), "a UTF-16 unit is a jchar");

jstring newJavaString(JNIEnv* env, const char* t) {
    wchar_t* wide = wideText(t);
    if (!wide)
        return nullptr;
    jstring string = env->NewString(reinterpret_cast<const jchar*>(wide), jsize(wcslen(wide)));
    free(wide);
    return string;
}

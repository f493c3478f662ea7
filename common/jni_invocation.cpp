#include "jni_invocation.h"

#include "allocation.h"
#include "directives.h"
#include "event.h"
#include "java_string.h"
#include "messages.h"
#include "text.h"
#include "vm_catalogue.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const mainMethodSignature = "([Ljava/lang/String;)V";

// Update mode runs the update installer on a plain class path; the normal
// mode runs the IDE through its own class loader, whose archive lies in the
// lib directory beside the executable's (the current directory).
void appendModeOptions(LaunchConfig& config, bool updateMode) {
    if (updateMode) {
        append(config.vmOptions, concatStrings("-Djava.class.path=", config.updateClassPath));
        return;
    }
    append(config.vmOptions, concatStrings("-Djava.class.path=..\\lib\\tavi-loader.jar"));
    append(config.vmOptions, concatStrings("-Dtavi.class.path=", config.classPath.text));
    append(config.vmOptions,
           concatStrings("-Djava.system.class.loader=ferrant.ideimpl.IdeClassLoader"));
}

// Without an update installer there is no class to run; say which directive
// is missing rather than looking up an empty name.
const char* mainClassName(LaunchConfig& config, bool updateMode) {
    if (!updateMode)
        return mainClassOrDefault(config);
    if (isNullOrEmpty(config.updateMainClass)) {
        fprintf(stderr, "ERROR: No update main class: SetUpdateMainClass is not set\n");
        fatalError(msgMainClassNotFound, "(none: SetUpdateMainClass is not set)");
    }
    return config.updateMainClass;
}

[[noreturn]] void outOfMemory() {
    fprintf(stderr, "ERROR: Out of memory\n");
    fatalError(msgOutOfMemory, "");
}

} // namespace

JavaVMOption* buildVmOptions(const StringArray& options, bool verbose) {
    size_t count = options.count > 0 ? size_t(options.count) : 0;
    JavaVMOption* array = static_cast<JavaVMOption*>(allocateMemory(count * sizeof *array));
    for (size_t i = 0; i < count; ++i) {
        array[i].optionString = options.data[i];
        array[i].extraInfo = nullptr;
        if (verbose)
            printf("JNI Option: %s\n", options.data[i]);
    }
    return array;
}

JavaVMInitArgs vmInitArgs(JavaVMOption* options, int32_t count) {
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_2;
    args.nOptions = count;
    args.options = options;
    args.ignoreUnrecognized = JNI_TRUE;
    return args;
}

int callMainMethod(JNIEnv* env, const char* className, StringArray& appArgs) {
    jclass mainClass = env->FindClass(className);
    if (!mainClass) {
        fprintf(stderr, "ERROR: Can't find %s\n", className);
        fatalError(msgMainClassNotFound, className);
    }
    jmethodID main = env->GetStaticMethodID(mainClass, "main", mainMethodSignature);
    if (!main) {
        fprintf(stderr, "ERROR: Can't find Prog.main\n");
        fatalError(msgMainClassNotFound, className);
    }
    // After a failed call an exception is pending, and the next one may not
    // be made.
    jstring initial = env->NewStringUTF("");
    jclass stringClass = initial ? env->FindClass("java/lang/String") : nullptr;
    jobjectArray args =
        stringClass ? env->NewObjectArray(appArgs.count, stringClass, initial) : nullptr;
    if (!args)
        outOfMemory();
    for (int32_t i = 0; i < appArgs.count; ++i) {
        jstring arg = newJavaString(env, at(appArgs, i));
        if (!arg)
            outOfMemory();
        env->SetObjectArrayElement(args, i, arg);
        // The array holds it; a long argument list must not use up the
        // thread's local references.
        env->DeleteLocalRef(arg);
    }
    env->CallStaticVoidMethod(mainClass, main, args);
    if (!env->ExceptionCheck())
        return 0;
    // As a Java launcher does: the stack trace on standard error, exit code 1.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return 1;
}

int invokeMainClass(LauncherState& state, LaunchConfig& config, bool updateMode) {
    appendModeOptions(config, updateMode);
    JavaVMOption* options = buildVmOptions(config.vmOptions, config.verbose);
    JavaVMInitArgs args = vmInitArgs(options, config.vmOptions.count);

    if (!javaHomeValid(config.javaHome))
        fatalError(msgNoSdk, config.javaHome);
    char* libraryPath = chooseVmLibrary(config);
    if (!libraryPath)
        fatalError(msgNoJavaVm, "");
    writeJavaLayoutLine(config);
    VmLibrary library;
    if (!loadVmLibrary(libraryPath, config.verbose, library))
        fatalError(msgVmLaunch, libraryPath);

    JNIEnv* env = nullptr;
    if (library.createJavaVm(&state.javaVm, reinterpret_cast<void**>(&env), &args) < 0)
        fatalError(msgVmCreate, libraryPath);
    int exitCode = callMainMethod(env, mainClassName(config, updateMode), config.appArgs);

    // The DDE thread may use the VM from now on, while this thread waits in
    // DestroyJavaVM for the Java program's last non-daemon thread.
    signalEvent(state.mainReturned);
    state.javaVm->DestroyJavaVM();
    free(options);
    free(libraryPath);
    return exitCode;
}

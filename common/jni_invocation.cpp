#include "jni_invocation.h"

#include "allocation.h"
#include "directives.h"
#include "event.h"
#include "java_string.h"
#include "messages.h"
#include "process_paths.h"
#include "text.h"
#include "vm_catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The value of the last option that begins with name (the one the VM
// keeps), or "" without one. Borrowed from options.
const char* lastOptionValue(const StringArray& options, const char* name) {
    const char* value = "";
    for (int32_t i = 0; i < options.count; ++i)
        if (startsWith(options.data[i], name))
            value = options.data[i] + strlen(name);
    return value;
}

[[noreturn]] void refuseMainClass(const char* className, const StringArray& vmOptions) {
    char* dotted = copyReplacingChar(className, '/', '.');
    const char* ideClassPath = lastOptionValue(vmOptions, "-Dtavi.class.path=");
    MessageDetail details[] = {
        {detailMainClass, dotted, nullptr},
        {detailClassPath, lastOptionValue(vmOptions, "-Djava.class.path="), nullptr},
        {detailIdeClassPath, ideClassPath, nullptr},
    };
    reportMessage(msgMainClassNotFound, className, true, details, *ideClassPath ? 3 : 2);
    abort(); // not reached: reportMessage has ended the process
}

[[noreturn]] void outOfMemory() {
    fprintf(stderr, "ERROR: Out of memory\n");
    fatalError(msgOutOfMemory, "");
}

} // namespace

// A relative Java home is named as the full path it was read at.
void refuseNoVm(const LaunchConfig& config) {
    char* tried = fullPathName(config.javaHome);
    fatalError(msgNoJavaVm, "",
               {MessageDetail{detailJavaHomeTried, tried ? tried : config.javaHome, nullptr}});
}

// Error 126 is the one a user can act on: the library is there (it was
// looked for), so a library it needs is missing from where it is looked for.
void refuseVmLibrary(const char* path, const VmLibrary& library) {
    const unsigned long moduleNotFound = 126;
    if (library.loadError != moduleNotFound)
        fatalError(msgVmLaunch, path);
    char* full = fullPathName(path);
    char* folder = full ? removeFileSpec(full) : nullptr;
    fatalError(msgVmLaunch, path,
               {MessageDetail{detailLibraryMissing, nullptr, nullptr},
                MessageDetail{detailLibraryFolder, folder ? folder : path, nullptr}});
}

void refuseVmCreation(const char* path) {
    fatalError(msgVmCreate, path, {MessageDetail{detailVerboseOptions, nullptr, nullptr}});
}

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

int callMainMethod(JNIEnv* env, const char* className, StringArray& appArgs,
                   const StringArray& vmOptions) {
    jclass mainClass = env->FindClass(className);
    if (!mainClass) {
        fprintf(stderr, "ERROR: Can't find %s\n", className);
        refuseMainClass(className, vmOptions);
    }
    jmethodID main = env->GetStaticMethodID(mainClass, "main", mainMethodSignature);
    if (!main) {
        fprintf(stderr, "ERROR: Can't find Prog.main\n");
        refuseMainClass(className, vmOptions);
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
        refuseNoVm(config);
    writeJavaLayoutLine(config);
    VmLibrary library;
    if (!loadVmLibrary(libraryPath, config.verbose, library))
        refuseVmLibrary(libraryPath, library);

    JNIEnv* env = nullptr;
    if (library.createJavaVm(&state.javaVm, reinterpret_cast<void**>(&env), &args) < 0)
        refuseVmCreation(libraryPath);
    int exitCode =
        callMainMethod(env, mainClassName(config, updateMode), config.appArgs, config.vmOptions);

    // The DDE thread may use the VM from now on, while this thread waits in
    // DestroyJavaVM for the Java program's last non-daemon thread.
    signalEvent(state.mainReturned);
    state.javaVm->DestroyJavaVM();
    free(options);
    free(libraryPath);
    return exitCode;
}

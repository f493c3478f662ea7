// The test bench's driver of the stand-in VM: loads a jvm.dll by its path and
// makes the calls a launcher makes, so that the stand-in can be tried and
// tested on its own.
//
// standin_driver [-dlldir DIR] [-defaults] [-option TEXT]... [-ignore]
//                [-class NAME] [-command CLASS METHOD TEXT] [-daemon] [-stay]
//                [-release FILE] [-unchecked] [-keep-refs | -delete-twice]
//                [-env-slot N | -vm-slot N]
//                DLL [ARG]...
//
// It creates the VM, calls NAME.main(String[]) (class "Main" by default) with
// the ARGs, and destroys the VM. An ARG is made as a launcher makes it: its
// ANSI text as UTF-16 (NewString); "utf:HEX" gives those bytes to NewStringUTF
// instead, and "utf16:HEX" those UTF-16 units (four digits each) to NewString.
// A Java exception out of main is described and cleared, and the driver ends
// with exit code 1 after DestroyJavaVM. -unchecked looks at no failure and no
// exception: the calls go on as if each had succeeded, and after main
// java/lang/String is looked up once more. -keep-refs keeps each ARG's local
// reference after the array holds it; -delete-twice deletes it twice.
//
// -command starts a thread, after main, that attaches itself (as a daemon
// with -daemon) and calls CLASS.METHOD(String) while the main thread waits in
// DestroyJavaVM; it detaches (unless -stay), then creates FILE (-release).
// The driver ends after DestroyJavaVM without waiting for a daemon thread.
// -env-slot and -vm-slot call that slot of the function table after the
// creation.
#include <jni.h>

#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using CreateVm = jint(JNICALL*)(JavaVM**, void**, void*);
using DefaultArgs = jint(JNICALL*)(void*);
using AnySlot = void(JNICALL*)(void*);

// Exit codes: where the run stopped.
enum Stop {
    LoadFails = 2,
    ExportMissing,
    CreateFails,
    ClassMissing,
    MethodMissing,
    ArrayFails,
    StringFails,
    CommandFails,
    BadUsage
};

[[noreturn]] void stop(Stop code, const std::string& message) {
    fprintf(stderr, "standin_driver: %s\n", message.c_str());
    exit(code);
}

// The ANSI text as UTF-16, as the launchers make their strings.
jstring javaString(JNIEnv* env, const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::vector<wchar_t> wide(size_t(length) + 1);
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), jsize(length));
}

std::string bytesOf(const std::string& hex, size_t digits) {
    std::string bytes;
    for (size_t i = 0; i + digits <= hex.size(); i += digits) {
        unsigned long value = strtoul(hex.substr(i, digits).c_str(), nullptr, 16);
        for (size_t byte = 0; byte < digits / 2; ++byte)
            bytes += char(value >> (8 * byte)); // little-endian, as jchar lies in memory
    }
    return bytes;
}

// An argument of main in one of the three forms.
jstring argumentString(JNIEnv* env, const std::string& arg) {
    if (arg.rfind("utf:", 0) == 0)
        return env->NewStringUTF(bytesOf(arg.substr(4), 2).c_str());
    if (arg.rfind("utf16:", 0) == 0) {
        std::string units = bytesOf(arg.substr(6), 4);
        return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                              jsize(units.size() / 2));
    }
    return javaString(env, arg);
}

struct Command {
    JavaVM* vm = nullptr;
    std::string className, method, text, release;
    bool daemon = false, stay = false;
    HANDLE attached = nullptr;   // signalled once the thread is attached
    HANDLE destroying = nullptr; // signalled as the main thread calls DestroyJavaVM
    bool failed = false;
};

DWORD WINAPI runCommand(void* context) {
    auto* command = static_cast<Command*>(context);
    JNIEnv* env = nullptr;
    void** penv = reinterpret_cast<void**>(&env);
    jint result = command->daemon ? command->vm->AttachCurrentThreadAsDaemon(penv, nullptr)
                                  : command->vm->AttachCurrentThread(penv, nullptr);
    SetEvent(command->attached);
    if (result != JNI_OK) {
        command->failed = true;
        return 1;
    }
    // As a launcher's DDE thread, it calls in while the main thread waits.
    WaitForSingleObject(command->destroying, 10000);
    jclass cls = env->FindClass(command->className.c_str());
    jmethodID method =
        cls ? env->GetStaticMethodID(cls, command->method.c_str(), "(Ljava/lang/String;)V")
            : nullptr;
    jstring text = method ? javaString(env, command->text) : nullptr;
    if (text)
        env->CallStaticVoidMethod(cls, method, text);
    command->failed = !text;
    if (env->ExceptionCheck())
        env->ExceptionDescribe();
    if (!command->stay)
        command->vm->DetachCurrentThread();
    if (!command->release.empty()) {
        HANDLE file = CreateFileA(command->release.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
    }
    return 0;
}

FARPROC exported(HMODULE library, const char* name) {
    FARPROC function = GetProcAddress(library, name);
    if (!function)
        stop(ExportMissing, std::string("no export ") + name);
    return function;
}

} // namespace

int main(int argc, char** argv) {
    std::string dllDirectory, className = "Main";
    bool defaults = false, ignore = false, unchecked = false, keepRefs = false, deleteTwice = false;
    std::vector<std::string> options;
    Command command;
    int envSlot = -1, vmSlot = -1;
    int at = 1;
    auto value = [&](int i) {
        if (at + i >= argc)
            stop(BadUsage, std::string(argv[at]) + " needs a value");
        return std::string(argv[at + i]);
    };
    for (; at < argc && argv[at][0] == '-'; ++at) {
        std::string flag = argv[at];
        if (flag == "-dlldir")
            dllDirectory = value(1), ++at;
        else if (flag == "-defaults")
            defaults = true;
        else if (flag == "-option")
            options.push_back(value(1)), ++at;
        else if (flag == "-ignore")
            ignore = true;
        else if (flag == "-class")
            className = value(1), ++at;
        else if (flag == "-command")
            command.className = value(1), command.method = value(2), command.text = value(3),
            at += 3;
        else if (flag == "-daemon")
            command.daemon = true;
        else if (flag == "-stay")
            command.stay = true;
        else if (flag == "-unchecked")
            unchecked = true;
        else if (flag == "-keep-refs")
            keepRefs = true;
        else if (flag == "-delete-twice")
            deleteTwice = true;
        else if (flag == "-release")
            command.release = value(1), ++at;
        else if (flag == "-env-slot")
            envSlot = atoi(value(1).c_str()), ++at;
        else if (flag == "-vm-slot")
            vmSlot = atoi(value(1).c_str()), ++at;
        else
            stop(BadUsage, "unknown flag " + flag);
    }
    if (at >= argc)
        stop(BadUsage, "no DLL");
    std::string dll = argv[at++];

    if (!dllDirectory.empty())
        SetDllDirectoryA(dllDirectory.c_str());
    HMODULE library = LoadLibraryA(dll.c_str());
    if (!library)
        stop(LoadFails, "cannot load " + dll + " (error " + std::to_string(GetLastError()) + ")");
    auto create =
        reinterpret_cast<CreateVm>(reinterpret_cast<void*>(exported(library, "JNI_CreateJavaVM")));
    auto defaultArgs = reinterpret_cast<DefaultArgs>(
        reinterpret_cast<void*>(exported(library, "JNI_GetDefaultJavaVMInitArgs")));
    exported(library, "JNI_GetCreatedJavaVMs");

    std::vector<JavaVMOption> vmOptions;
    for (std::string& option : options)
        vmOptions.push_back(JavaVMOption{&option[0], nullptr});
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_2;
    args.nOptions = jint(vmOptions.size());
    args.options = vmOptions.empty() ? nullptr : vmOptions.data();
    args.ignoreUnrecognized = ignore ? JNI_TRUE : JNI_FALSE;
    if (defaults)
        defaultArgs(&args);
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint created = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (created < 0)
        stop(CreateFails, "JNI_CreateJavaVM returned " + std::to_string(created));

    // The stubs never return.
    if (envSlot >= 0)
        reinterpret_cast<AnySlot>(reinterpret_cast<void* const*>(env->functions)[envSlot])(env);
    if (vmSlot >= 0)
        reinterpret_cast<AnySlot>(reinterpret_cast<void* const*>(vm->functions)[vmSlot])(vm);

    // Without -unchecked a failure stops the driver, as it stops a launcher.
    auto check = [&](bool failed, Stop code, const std::string& message) {
        if (failed && !unchecked)
            stop(code, message);
    };
    jclass mainClass = env->FindClass(className.c_str());
    check(!mainClass, ClassMissing, "no class " + className);
    jmethodID mainMethod = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    check(!mainMethod, MethodMissing, "no main in " + className);
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray mainArgs = env->NewObjectArray(jsize(argc - at), stringClass, nullptr);
    check(!mainArgs, ArrayFails, "no String[]");
    for (int i = at; i < argc; ++i) {
        jstring arg = argumentString(env, argv[i]);
        check(!arg, StringFails, std::string("no String for ") + argv[i]);
        env->SetObjectArrayElement(mainArgs, jsize(i - at), arg);
        if (!keepRefs)
            env->DeleteLocalRef(arg);
        if (deleteTwice)
            env->DeleteLocalRef(arg);
    }
    env->CallStaticVoidMethod(mainClass, mainMethod, mainArgs);
    int exitCode = 0;
    if (unchecked) {
        env->FindClass("java/lang/String");
    } else if (env->ExceptionCheck()) {
        env->DeleteLocalRef(env->ExceptionOccurred());
        env->ExceptionDescribe();
        env->ExceptionClear();
        exitCode = 1;
    }

    HANDLE thread = nullptr;
    if (!command.className.empty()) {
        command.vm = vm;
        command.attached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        command.destroying = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, runCommand, &command, 0, nullptr);
        // DestroyJavaVM waits only for threads attached by then.
        if (WaitForSingleObject(command.attached, 10000) != WAIT_OBJECT_0)
            stop(CommandFails, "the command thread did not attach within 10 s");
    }
    if (thread)
        SetEvent(command.destroying);
    vm->DestroyJavaVM();
    // Nobody waits for a daemon: the process ends under it.
    if (thread && !command.daemon) {
        if (WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0)
            stop(CommandFails, "the command thread did not end within 10 s");
        if (command.failed)
            stop(CommandFails, "the command thread failed");
    }
    return exitCode;
}

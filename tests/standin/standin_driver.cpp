// The test bench's driver of the stand-in VM: loads a jvm.dll by its path and
// makes the calls a launcher makes, so that the stand-in can be tried and
// tested on its own.
//
// standin_driver [-dlldir DIR] [-defaults] [-option TEXT]... [-ignore]
//                [-class NAME] [-command CLASS METHOD TEXT] [-release FILE]
//                [-env-slot N | -vm-slot N] DLL [ARG]...
//
// It creates the VM, calls NAME.main(String[]) (class "Main" by default) with
// the ARGs, and destroys the VM. -command starts a thread, after main, that
// attaches itself and calls CLASS.METHOD(String) while the main thread waits
// in DestroyJavaVM; it then creates FILE (-release). -env-slot and -vm-slot
// call that slot of the function table after the creation.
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

struct Command {
    JavaVM* vm = nullptr;
    std::string className, method, text, release;
    bool failed = false;
};

DWORD WINAPI runCommand(void* context) {
    auto* command = static_cast<Command*>(context);
    JNIEnv* env = nullptr;
    if (command->vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        command->failed = true;
        return 1;
    }
    jclass cls = env->FindClass(command->className.c_str());
    jmethodID method =
        cls ? env->GetStaticMethodID(cls, command->method.c_str(), "(Ljava/lang/String;)V")
            : nullptr;
    jstring text = method ? env->NewStringUTF(command->text.c_str()) : nullptr;
    if (text)
        env->CallStaticVoidMethod(cls, method, text);
    command->failed = !text;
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
    bool defaults = false, ignore = false;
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

    jclass mainClass = env->FindClass(className.c_str());
    if (!mainClass)
        stop(ClassMissing, "no class " + className);
    jmethodID mainMethod = env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V");
    if (!mainMethod)
        stop(MethodMissing, "no main in " + className);
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray mainArgs = env->NewObjectArray(jsize(argc - at), stringClass, nullptr);
    if (!mainArgs)
        stop(ArrayFails, "no String[]");
    for (int i = at; i < argc; ++i) {
        jstring arg = env->NewStringUTF(argv[i]);
        if (!arg)
            stop(StringFails, std::string("no String for ") + argv[i]);
        env->SetObjectArrayElement(mainArgs, jsize(i - at), arg);
        env->DeleteLocalRef(arg);
    }
    env->CallStaticVoidMethod(mainClass, mainMethod, mainArgs);
    env->ExceptionCheck();

    HANDLE thread = nullptr;
    if (!command.className.empty()) {
        command.vm = vm;
        thread = CreateThread(nullptr, 0, runCommand, &command, 0, nullptr);
    }
    vm->DestroyJavaVM();
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        if (command.failed)
            stop(CommandFails, "the command thread failed");
    }
    return 0;
}

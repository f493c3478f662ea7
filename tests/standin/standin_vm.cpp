// The stand-in VM of the test bench: a jvm.dll written against the JNI
// invocation interface that records what a launcher asks of it. It runs no Java.
#define _JNI_IMPLEMENTATION_
#include <jni.h>

#include "java_text.h"
#include "slot_names.h"
#include "standin_support.h"
#include "win.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#ifdef STANDIN_DEPENDENT_VM
// A load-time import, as a real VM imports the C run time kept in jre\bin.
extern "C" __declspec(dllimport) const char* standinRuntimeName();
#endif

namespace {

// ---------------------------------------------------------------------------
// The function tables: every slot a stub that names itself, unless implemented.

#define STANDIN_ENV_OFFSET(slot) offsetof(JNINativeInterface_, slot),
#define STANDIN_VM_OFFSET(slot) offsetof(JNIInvokeInterface_, slot),
#define STANDIN_NAME(slot) #slot,

// Each slot list is expanded once to offsets and once to names, so index i means the same slot in
// both arrays, in the table and in the stubs.
constexpr size_t envOffsets[] = {STANDIN_ENV_SLOTS(STANDIN_ENV_OFFSET)};
constexpr size_t vmOffsets[] = {STANDIN_VM_SLOTS(STANDIN_VM_OFFSET)};
const char* const envSlotNames[] = {STANDIN_ENV_SLOTS(STANDIN_NAME)};
const char* const vmSlotNames[] = {STANDIN_VM_SLOTS(STANDIN_NAME)};

// True when slot i lies i pointers from the start and the last slot ends the table. With 8-byte
// pointers slot 3 must be at offset 24. A slot that is left out, doubled or out of order stops the
// build; otherwise a stub would report the name of another slot.
template <size_t N>
constexpr bool oneSlotAfterAnother(const size_t (&offsets)[N], size_t tableSize) {
    for (size_t i = 0; i < N; ++i)
        if (offsets[i] != i * sizeof(void*))
            return false;
    // The offsets alone would accept a list that stops early; the size rules that out.
    return N * sizeof(void*) == tableSize;
}
static_assert(oneSlotAfterAnother(envOffsets, sizeof(JNINativeInterface_)),
              "slot_names.h must list every JNIEnv slot of jni.h, in order");
static_assert(oneSlotAfterAnother(vmOffsets, sizeof(JNIInvokeInterface_)),
              "slot_names.h must list every JavaVM slot of jni.h, in order");

// Never returns, so its calling convention's stack clean-up never matters.
template <size_t Slot> [[noreturn]] void JNICALL envStub() {
    // The slot number is a template argument, so a stub can name itself without knowing the
    // signature or the arguments of the call that reached it.
    failLoudly(std::string("stand-in VM: JNIEnv function ") + envSlotNames[Slot] +
                   " is not implemented\n",
               {"unimplemented", envSlotNames[Slot]});
}

template <size_t Slot> [[noreturn]] void JNICALL vmStub() {
    failLoudly(std::string("stand-in VM: JavaVM function ") + vmSlotNames[Slot] +
                   " is not implemented\n",
               {"unimplemented", vmSlotNames[Slot]});
}

template <size_t... Slots> JNINativeInterface_ stubbedEnvTable(std::index_sequence<Slots...>) {
    // The pack expands to one stub for each index, in table order: envStub<0> for slot 0,
    // envStub<1> for slot 1.
    void* slots[] = {reinterpret_cast<void*>(&envStub<Slots>)...};
    static_assert(sizeof slots == sizeof(JNINativeInterface_), "one stub a slot");
    JNINativeInterface_ table;
    // The table's members are function pointers of many different types, so the addresses are
    // copied as bytes. The size check above makes sure that they fill the table exactly.
    memcpy(&table, slots, sizeof table);
    return table;
}

template <size_t... Slots> JNIInvokeInterface_ stubbedVmTable(std::index_sequence<Slots...>) {
    void* slots[] = {reinterpret_cast<void*>(&vmStub<Slots>)...};
    static_assert(sizeof slots == sizeof(JNIInvokeInterface_), "one stub a slot");
    JNIInvokeInterface_ table;
    memcpy(&table, slots, sizeof table);
    return table;
}

// ---------------------------------------------------------------------------
// Objects: small heap objects that are never freed, marked so that a handle
// that is none of them is caught.

const unsigned long objectMark = 0x4F4D5653;

enum class Kind { Class, String, Array, Method, Throwable };
// Indexed by the value of Kind in checked(), so a new kind needs its name at the same place here.
const char* const kindNames[] = {"class", "String", "array", "method id", "throwable"};

// There are no virtual functions: the kind field alone says which derived struct a pointer may be
// cast to. Each derived struct passes its ownKind to this constructor, which keeps the two in
// agreement.
struct Object {
    explicit Object(Kind k) : kind(k) {}
    // Must be tested before kind is used, because kind means nothing in memory that holds no
    // Object.
    unsigned long mark = objectMark;
    Kind kind;
};

struct ClassObject : Object {
    static const Kind ownKind = Kind::Class;
    explicit ClassObject(std::string n) : Object(ownKind), name(std::move(n)) {}
    std::string name; // slash form
};

struct StringObject : Object {
    static const Kind ownKind = Kind::String;
    explicit StringObject(std::u16string u) : Object(ownKind), units(std::move(u)) {}
    std::u16string units;
};

// The elements are plain pointers, may be null, and may be shared between places and arrays. This
// relies on objects never being freed.
struct ArrayObject : Object {
    static const Kind ownKind = Kind::Array;
    ArrayObject(std::string c, std::vector<Object*> e)
        : Object(ownKind), elementClass(std::move(c)), elements(std::move(e)) {}
    std::string elementClass;
    std::vector<Object*> elements;
};

// Keeps the class by its name and not by its handle, so callStatic() accepts the method id with
// any handle of a class of that name.
struct MethodObject : Object {
    static const Kind ownKind = Kind::Method;
    MethodObject(std::string c, std::string n, std::string s)
        : Object(ownKind), className(std::move(c)), name(std::move(n)), signature(std::move(s)) {}
    std::string className, name, signature;
};

struct ThrowableObject : Object {
    static const Kind ownKind = Kind::Throwable;
    ThrowableObject(std::string c, std::string m, std::vector<std::string> f)
        : Object(ownKind), className(std::move(c)), message(std::move(m)), frames(std::move(f)) {}
    std::string className;           // dot form, as Java prints it
    std::string message;             // empty: none
    std::vector<std::string> frames; // "a.B.m(stand-in VM)", innermost first
};

// Without a message the colon goes too: "a.B" alone, or "a.B: text" with one.
std::string throwableText(const ThrowableObject& throwable) {
    return throwable.message.empty() ? throwable.className
                                     : throwable.className + ": " + throwable.message;
}

// Takes an Object*, so a pointer to a derived struct is converted to its base before the cast.
// anyObject() reads the handle as an Object* and needs that same address.
template <class Handle> Handle handleOf(Object* object) {
    return reinterpret_cast<Handle>(object);
}

// A real VM would crash or throw; the stand-in names the fault instead.
[[noreturn]] void misuse(const char* function, const std::string& problem) {
    failLoudly("stand-in VM: " + std::string(function) + ": " + problem + "\n",
               {"misuse", function, problem});
}

// Accepts an object of any kind. misuse() does not return, so a caller gets either a marked object
// or, where it allowed one, a null; that null is all it still has to test for.
Object* anyObject(const char* function, const void* handle, const std::string& what,
                  bool nullAllowed) {
    if (!handle) {
        if (!nullAllowed)
            misuse(function, what + " is null");
        return nullptr;
    }
    auto* object = static_cast<Object*>(const_cast<void*>(handle));
    if (object->mark != objectMark)
        misuse(function, what + " is no object of the stand-in VM");
    return object;
}

// Adds a test of the kind to anyObject(), which is what makes the static_cast at the end valid. A
// jstring passed as a class ends the process with "the class is a String, not a class".
template <class T>
T* checked(const char* function, const void* handle, const std::string& what,
           bool nullAllowed = false) {
    Object* object = anyObject(function, handle, what, nullAllowed);
    if (object && object->kind != T::ownKind)
        misuse(function, what + " is a " + kindNames[int(object->kind)] + ", not a " +
                             kindNames[int(T::ownKind)]);
    return static_cast<T*>(object);
}

std::string textOf(const Object* object) {
    // Arguments and array elements may be null, so null has a text of its own.
    if (!object)
        return "null";
    switch (object->kind) {
    case Kind::String:
        return recordedText(static_cast<const StringObject*>(object)->units);
    case Kind::Class:
        return "class " + static_cast<const ClassObject*>(object)->name;
    case Kind::Array: {
        auto* array = static_cast<const ArrayObject*>(object);
        // Shows the class and the length, as in "java/lang/String[2]", and does not follow the
        // elements, so an array that contains itself causes no endless recursion.
        return array->elementClass + "[" + std::to_string(array->elements.size()) + "]";
    }
    case Kind::Throwable:
        return throwableText(*static_cast<const ThrowableObject*>(object));
    case Kind::Method:
        break;
    }
    return "method id " + static_cast<const MethodObject*>(object)->name;
}

// The printed lines are for a console in the ANSI code page.
std::string consoleText(const std::u16string& units) {
    // wchar_t has 16 bits on Windows, so the units are copied one to one and a surrogate pair
    // stays a pair.
    std::wstring wide(units.begin(), units.end());
    // The first call measures and the second converts. An empty string gives length 0, just as a
    // failure does, and both end as empty text.
    int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &text[0], length, nullptr,
                            nullptr);
    return text;
}

// Differs from textOf() for strings only: the record takes recordedText(), the console the ANSI
// code page.
std::string printedText(const Object* object) {
    if (object && object->kind == Kind::String)
        return consoleText(static_cast<const StringObject*>(object)->units);
    return textOf(object);
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The flag separates two groups of callers: JNI_GetDefaultJavaVMInitArgs and GetEnv accept version
// 1.1, while creating the VM and attaching a thread do not.
bool supportedVersion(jint version, bool withVersion11) {
    switch (version) {
    case JNI_VERSION_1_1:
        return withVersion11;
    case JNI_VERSION_1_2:
    case JNI_VERSION_1_4:
    case JNI_VERSION_1_6:
    case JNI_VERSION_1_8:
        return true;
    }
    // From 9 on, the major version stands in the upper 16 bits and the lower 16 are zero.
    // 0x000A0000 is 10 and passes; 0x000A0001 has a minor part and 0x00160000 is 22, so both are
    // refused.
    return (version & 0xFFFF) == 0 && (version >> 16) >= 9 && (version >> 16) <= 21;
}

std::string versionText(jint version) {
    long major = version >> 16, minor = version & 0xFFFF;
    // 0x00010008 becomes "1.8" and 0x00090000 becomes "9". A major version of 1 keeps its minor
    // part even when that is zero.
    if (major == 1 || minor != 0)
        return std::to_string(major) + "." + std::to_string(minor);
    return std::to_string(major);
}

// ---------------------------------------------------------------------------
// The VM and its threads. Everything here is guarded by StateLock, but for a
// thread's pending exception, which only its own thread touches.

// A JNIEnv belongs to one thread; the stand-in keeps the owner to catch an
// env used on another thread.
struct ThreadEnv {
    JNIEnv env;
    DWORD tid;
    std::string name; // as stack traces name the thread
    const char* attachedBy;
    bool daemon;
    ThrowableObject* pending = nullptr;
    // The live local references of the thread's one native frame, each
    // object with how many it has; they end with the thread's attachment.
    std::map<const Object*, long> localReferences;
    long liveLocalReferences = 0;
};

// What a thread may hold without EnsureLocalCapacity or PushLocalFrame, which
// the stand-in does not offer; a VM that checks JNI reports a frame past it.
const long localCapacity = 16;

// Declared ahead because attachThisThread() and enter() need the addresses, while the tables can
// be filled only after the functions they point to.
extern const JNINativeInterface_ envTable;
extern const JNIInvokeInterface_ vmTable;

JavaVM theVm;
bool vmExists = false;
// Keyed by thread id. Removing an entry does not free its ThreadEnv, so enter() can still read an
// env that a thread kept after DestroyJavaVM.
std::map<DWORD, ThreadEnv*> attached;
long stringCalls = 0;
long unnamedThreads = 0;

// The caller must hold StateLock, since other threads add and remove entries of the map.
ThreadEnv* attachedEnv() {
    auto found = attached.find(GetCurrentThreadId());
    return found == attached.end() ? nullptr : found->second;
}

// A thread attached already keeps its env, its name and its kind.
ThreadEnv* attachThisThread(const char* how, bool daemon, const char* name) {
    ThreadEnv* env = attachedEnv();
    if (!env) {
        std::string threadName = name ? name : "Thread-" + std::to_string(unnamedThreads++);
        env = new ThreadEnv{
            {&envTable}, GetCurrentThreadId(), threadName, how, daemon, nullptr, {}, 0};
        attached[env->tid] = env;
    }
    return env;
}

// The exception, release and delete functions: the only ones the JNI
// specification allows while an exception is pending.
bool allowedWhilePending(const std::string& function) {
    static const char* const allowed[] = {"ExceptionOccurred",     "ExceptionDescribe",
                                          "ExceptionClear",        "ExceptionCheck",
                                          "ReleaseStringChars",    "ReleaseStringUTFChars",
                                          "ReleaseStringCritical", "ReleasePrimitiveArrayCritical",
                                          "DeleteLocalRef",        "DeleteGlobalRef",
                                          "DeleteWeakGlobalRef",   "MonitorExit",
                                          "PushLocalFrame",        "PopLocalFrame"};
    for (const char* name : allowed)
        if (function == name)
            return true;
    // Covers the array releases by pattern instead of by type: ReleaseIntArrayElements fits,
    // GetIntArrayElements fails at the prefix. The size is tested before compare() because the
    // subtraction would wrap for a shorter name.
    const std::string suffix = "ArrayElements";
    return function.rfind("Release", 0) == 0 && function.size() > suffix.size() &&
           function.compare(function.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A real VM stops a daemon thread that calls in after DestroyJavaVM until
// the process ends.
[[noreturn]] void blockForEver(const char* function) {
    // Must be called without StateLock. A thread that slept here holding it would stop the other
    // threads at their next record().
    record({"blocked", function});
    say(std::string(function) + ": blocked, the VM is destroyed");
    for (;;)
        Sleep(INFINITE);
}

// Opens the JNIEnv functions and returns the calling thread's ThreadEnv. The order of the tests
// matters: the table address has to show that the pointer is an env of this VM before the cast,
// and before the thread id or the pending exception is read.
ThreadEnv* enter(JNIEnv* env, const char* function) {
    if (!env || env->functions != &envTable)
        misuse(function, "the JNIEnv is not one of the stand-in VM");
    auto* thread = reinterpret_cast<ThreadEnv*>(env);
    if (thread->tid != GetCurrentThreadId())
        misuse(function, "the JNIEnv of thread " + std::to_string(thread->tid) +
                             " is used on thread " + std::to_string(GetCurrentThreadId()));
    bool exists = false;
    {
        // The flag is copied in a scope of its own, so that the lock is free again before
        // blockForEver() can be reached.
        StateLock lock;
        exists = vmExists;
    }
    if (!exists && thread->daemon)
        blockForEver(function);
    // A daemon thread has been blocked above, so this is a non-daemon thread, for which a call
    // after DestroyJavaVM ends the process.
    if (!exists)
        misuse(function, "the VM is destroyed");
    if (thread->pending && !allowedWhilePending(function))
        misuse(function, "called while " + throwableText(*thread->pending) +
                             " is pending; only the exception, release and delete functions "
                             "may be called then");
    return thread;
}

// Compares the address alone. Whether the VM still exists is left to the callers, because GetEnv
// and the attach functions answer that with a result code.
void enter(JavaVM* vm, const char* function) {
    if (vm != &theVm)
        misuse(function, "the JavaVM is not the stand-in VM");
}

// Pending on the calling thread, as a real VM leaves it after a failed call.
void raise(ThreadEnv* thread, const std::string& className, const std::string& message,
           std::vector<std::string> frames = {}) {
    // enter() has turned away callers that had an exception pending, so none is replaced here. The
    // object outlives its pending state, and a handle from ExceptionOccurred can still be used
    // after ExceptionClear.
    thread->pending = new ThrowableObject(className, message, std::move(frames));
}

void outOfMemory(ThreadEnv* thread) {
    raise(thread, "java.lang.OutOfMemoryError", "Java heap space");
}

// A new local reference to object, which function returns.
template <class Handle>
Handle localReference(ThreadEnv* thread, const char* function, Object* object) {
    if (!object)
        return nullptr;
    if (thread->liveLocalReferences >= localCapacity)
        misuse(function, "a local reference past the " + std::to_string(localCapacity) +
                             " that a thread may hold without EnsureLocalCapacity or "
                             "PushLocalFrame; DeleteLocalRef frees them");
    ++thread->liveLocalReferences;
    ++thread->localReferences[object];
    return handleOf<Handle>(object);
}

// ---------------------------------------------------------------------------
// JNIEnv functions.

jint JNICALL getVersion(JNIEnv* env) {
    enter(env, "GetVersion");
    // A fixed answer, which does not follow the version the launcher asked for at creation.
    return JNI_VERSION_1_8;
}

jclass JNICALL findClass(JNIEnv* env, const char* name) {
    ThreadEnv* thread = enter(env, "FindClass");
    if (!name)
        misuse("FindClass", "the name is null");
    bool missing = listed(settings().missingClasses, name);
    record({"FindClass", name, missing ? "missing" : "found"});
    if (missing)
        raise(thread, "java.lang.NoClassDefFoundError", name);
    return missing ? nullptr : localReference<jclass>(thread, "FindClass", new ClassObject(name));
}

jmethodID JNICALL getStaticMethodID(JNIEnv* env, jclass clazz, const char* name,
                                    const char* signature) {
    const char* function = "GetStaticMethodID";
    ThreadEnv* thread = enter(env, function);
    auto* cls = checked<ClassObject>(function, clazz, "the class");
    if (!name || !signature)
        misuse(function, "the name or the signature is null");
    // The setting holds bare method names: with "main" listed, main is missing in every class and
    // for every signature.
    bool missing = listed(settings().missingMethods, name);
    record({function, cls->name, name, signature, missing ? "missing" : "found"});
    if (missing)
        raise(thread, "java.lang.NoSuchMethodError", name);
    return missing ? nullptr : handleOf<jmethodID>(new MethodObject(cls->name, name, signature));
}

// Both ways of making a string count alike for string-fails.
bool nextStringFails() {
    // The caller holds StateLock. Counting starts at 1, so string-fails=2 fails the second call
    // and no other, and the default of 0 matches none.
    long call = ++stringCalls;
    return call == settings().stringFails;
}

jstring JNICALL newStringUTF(JNIEnv* env, const char* utf) {
    const char* function = "NewStringUTF";
    ThreadEnv* thread = enter(env, function);
    if (!utf)
        misuse(function, "the text is null");
    Utf8Reading reading = readModifiedUtf8(utf);
    if (!reading.wellFormed)
        misuse(function, "the text is not modified UTF-8 at byte " +
                             std::to_string(reading.offset) + ": " + reading.reason);
    // Held across the record so that the record's order is the count's.
    StateLock lock;
    bool fails = nextStringFails();
    record({function, std::to_string(stringCalls), utf, fails ? "null" : "ok"});
    if (fails)
        outOfMemory(thread);
    return fails ? nullptr
                 : localReference<jstring>(thread, function, new StringObject(reading.units));
}

jstring JNICALL newString(JNIEnv* env, const jchar* unicode, jsize length) {
    const char* function = "NewString";
    ThreadEnv* thread = enter(env, function);
    if (length < 0)
        misuse(function, "the length " + std::to_string(length) + " is negative");
    if (!unicode && length > 0)
        misuse(function, "the characters are null");
    std::u16string units(reinterpret_cast<const char16_t*>(unicode), size_t(length));
    StateLock lock;
    bool fails = nextStringFails();
    record({function, std::to_string(stringCalls), std::to_string(length), recordedText(units),
            fails ? "null" : "ok"});
    if (fails)
        outOfMemory(thread);
    return fails ? nullptr : localReference<jstring>(thread, function, new StringObject(units));
}

jobjectArray JNICALL newObjectArray(JNIEnv* env, jsize length, jclass elementClass,
                                    jobject initial) {
    const char* function = "NewObjectArray";
    ThreadEnv* thread = enter(env, function);
    auto* cls = checked<ClassObject>(function, elementClass, "the element class");
    if (length < 0)
        misuse(function, "the length " + std::to_string(length) + " is negative");
    Object* first = anyObject(function, initial, "the initial element", true);
    bool fails = settings().arrayFails;
    record({function, std::to_string(length), cls->name, textOf(first), fails ? "null" : "ok"});
    if (fails) {
        outOfMemory(thread);
        return nullptr;
    }
    return localReference<jobjectArray>(
        thread, function, new ArrayObject(cls->name, std::vector<Object*>(length, first)));
}

// Returns the array, not the element, once the array and the index have been checked, so that both
// the getter and the setter can index it. For an array of 2 the indexes 0 and 1 pass, while -1 and
// 2 end the process.
ArrayObject* elementOf(const char* function, jobjectArray array, jsize index) {
    auto* a = checked<ArrayObject>(function, array, "the array");
    if (index < 0 || size_t(index) >= a->elements.size())
        misuse(function, "index " + std::to_string(index) + " is outside an array of " +
                             std::to_string(a->elements.size()));
    return a;
}

void JNICALL setObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
    const char* function = "SetObjectArrayElement";
    enter(env, function);
    ArrayObject* a = elementOf(function, array, index);
    Object* element = anyObject(function, value, "the element", true);
    record({function, std::to_string(index), textOf(element)});
    a->elements[index] = element;
}

jobject JNICALL getObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index) {
    const char* function = "GetObjectArrayElement";
    ThreadEnv* thread = enter(env, function);
    return localReference<jobject>(thread, function,
                                   elementOf(function, array, index)->elements[index]);
}

jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
    enter(env, "GetArrayLength");
    return jsize(checked<ArrayObject>("GetArrayLength", array, "the array")->elements.size());
}

// The shapes of argument list that callStatic() can read; parameterOf() ends the process for
// others.
enum class Parameter { None, String, StringArray };

Parameter parameterOf(const char* function, const MethodObject& method) {
    const std::string& signature = method.signature;
    // In "([Ljava/lang/String;)V" the closing bracket is at index 20. The text from there must be
    // exactly ")V", and the 19 characters between the brackets select StringArray. "()V" leaves
    // nothing between them and gives None.
    size_t close = signature.find(')');
    if (signature.empty() || signature[0] != '(' || close == std::string::npos ||
        signature.substr(close) != ")V")
        misuse(function, method.name + signature + " is not a void method");
    std::string parameters = signature.substr(1, close - 1);
    if (parameters.empty())
        return Parameter::None;
    if (parameters == "Ljava/lang/String;")
        return Parameter::String;
    if (parameters == "[Ljava/lang/String;")
        return Parameter::StringArray;
    // Does not return, so the function needs no value after it.
    misuse(function, "the stand-in VM calls no method taking " + parameters);
}

std::string dotted(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

// "<exception class>[: <message>]" of a setting, thrown out of cls.method.
void throwOutOf(ThreadEnv* thread, const std::string& thrown, const std::string& cls,
                const std::string& method) {
    // Only the first colon splits: "java/lang/IllegalStateException: a: b" gives the class
    // java.lang.IllegalStateException and the message "a: b". Without a colon, substr() takes the
    // whole text as the class and the message stays empty.
    size_t colon = thrown.find(':');
    std::string className = dotted(thrown.substr(0, colon));
    std::string message;
    if (colon != std::string::npos)
        message = thrown.substr(colon + 1);
    // Takes off leading spaces. If the message holds nothing else, the search gives npos and all
    // of it is erased.
    message.erase(0, message.find_first_not_of(' '));
    raise(thread, className, message, {dotted(cls) + "." + method + "(stand-in VM)"});
}

// The three forms of CallStaticVoidMethod: readArgument gives the one
// argument, read only when the signature has one.
template <class ReadArgument>
void callStatic(JNIEnv* env, jclass clazz, jmethodID methodID, ReadArgument readArgument) {
    // The three forms report under this one name, so the record does not show which of them the
    // launcher used.
    const char* function = "CallStaticVoidMethod";
    ThreadEnv* thread = enter(env, function);
    auto* cls = checked<ClassObject>(function, clazz, "the class");
    auto* method = checked<MethodObject>(function, methodID, "the method id");
    if (method->className != cls->name)
        misuse(function, "the method id of " + method->className + "." + method->name +
                             " is used with class " + cls->name);
    Parameter parameter = parameterOf(function, *method);
    bool isMain = method->name == "main";
    std::string callee = isMain ? "main class " + cls->name + ", main"
                                : "static call " + cls->name + "." + method->name;
    // The event and the printed lines are built side by side and sent only after the argument has
    // been checked, so a misuse leaves no half-described call.
    std::vector<std::string> event = {function, cls->name, method->name, method->signature};
    std::vector<std::string> lines;
    // readArgument must not run in this case: the launcher passes nothing, and va_arg on an
    // argument that was not passed is undefined.
    if (parameter == Parameter::None) {
        lines.push_back(callee + "()");
    } else if (Object* argument = anyObject(function, readArgument(), "the argument", true);
               !argument) {
        // Takes the place of the type, so a null argument differs from a String with the text
        // "null", which gives the two fields "String" and "null".
        event.push_back("null");
        lines.push_back(callee + "(null)");
    } else if (parameter == Parameter::String) {
        auto* text = checked<StringObject>(function, argument, "the String argument");
        event.push_back("String");
        event.push_back(textOf(text));
        lines.push_back(callee + "(String \"" + printedText(text) + "\")");
    } else {
        auto* array = checked<ArrayObject>(function, argument, "the String[] argument");
        std::string type = "String[" + std::to_string(array->elements.size()) + "]";
        event.push_back(type);
        lines.push_back(callee + "(" + type + "):");
        for (size_t i = 0; i < array->elements.size(); ++i) {
            // Goes through textOf() and not through checked(), so a null or an object of another
            // kind among the elements is shown and does not end the process.
            event.push_back(textOf(array->elements[i]));
            lines.push_back("  args[" + std::to_string(i) +
                            "] = " + printedText(array->elements[i]));
        }
    }
    // Comes before the behaviour is applied, because an exit below would leave no later chance.
    record(event);
    for (const std::string& line : lines)
        say(line);

    // Holds the defaults: no sleep, no exit and no exception.
    static const CallBehaviour ordinary;
    // With main-behaviour-class=a/B the main of a/B follows the main settings and the main of c/D
    // is ordinary; when it is empty, main follows them in any class. Other methods follow the
    // command settings, whatever their class.
    const std::string& only = settings().mainBehaviourClass;
    const CallBehaviour& behaviour = !isMain                             ? settings().command
                                     : only.empty() || only == cls->name ? settings().main
                                                                         : ordinary;
    std::string who = isMain ? "main" : cls->name + "." + method->name;
    // The order decides when several settings are given: the sleep comes before an exit or an
    // exception, and an exit leaves the exception unthrown.
    if (behaviour.sleepMs > 0)
        Sleep(DWORD(behaviour.sleepMs));
    if (behaviour.exits) {
        record({"exit", std::to_string(behaviour.exitCode)});
        say(who + " ends the process with exit code " + std::to_string(behaviour.exitCode));
        endProcess(behaviour.exitCode);
    }
    if (!behaviour.throws.empty()) {
        throwOutOf(thread, behaviour.throws, cls->name, method->name);
        // Read back from the pending exception, so the record and the console show the class in
        // dot form and not as the setting spelled it.
        std::string thrown = throwableText(*thread->pending);
        record({"threw", cls->name, method->name, thrown});
        say(who + " threw " + thrown);
        // The C++ call returns normally here; the launcher learns of the exception only by asking,
        // for example through ExceptionCheck.
        return;
    }
    record({"returned", cls->name, method->name});
    say(who + " returned");
}

void JNICALL callStaticVoidMethodV(JNIEnv* env, jclass clazz, jmethodID methodID, va_list args) {
    // va_arg moves the list on, so callStatic() may ask for the argument once at most. A String
    // and an array both arrive as a jobject and are told apart by checked().
    callStatic(env, clazz, methodID, [&] { return va_arg(args, jobject); });
}

void JNICALL callStaticVoidMethod(JNIEnv* env, jclass clazz, jmethodID methodID, ...) {
    va_list args;
    va_start(args, methodID);
    // The callee has read from the list, so nothing but va_end may be done with it afterwards.
    callStaticVoidMethodV(env, clazz, methodID, args);
    va_end(args);
}

void JNICALL callStaticVoidMethodA(JNIEnv* env, jclass clazz, jmethodID methodID,
                                   const jvalue* args) {
    // The null test sits inside the lambda, so a null array is accepted for a method without
    // parameters.
    callStatic(env, clazz, methodID, [&] {
        if (!args)
            misuse("CallStaticVoidMethodA", "the argument array is null");
        return args[0].l;
    });
}

std::string pendingText(const ThreadEnv* thread) {
    return thread->pending ? throwableText(*thread->pending) : "none";
}

jboolean JNICALL exceptionCheck(JNIEnv* env) {
    ThreadEnv* thread = enter(env, "ExceptionCheck");
    record({"ExceptionCheck", pendingText(thread)});
    return thread->pending ? JNI_TRUE : JNI_FALSE;
}

jthrowable JNICALL exceptionOccurred(JNIEnv* env) {
    ThreadEnv* thread = enter(env, "ExceptionOccurred");
    record({"ExceptionOccurred", pendingText(thread)});
    return localReference<jthrowable>(thread, "ExceptionOccurred", thread->pending);
}

void JNICALL exceptionClear(JNIEnv* env) {
    ThreadEnv* thread = enter(env, "ExceptionClear");
    record({"ExceptionClear", pendingText(thread)});
    thread->pending = nullptr;
}

// Prints the stack trace as a Java VM does, and clears the exception.
void JNICALL exceptionDescribe(JNIEnv* env) {
    ThreadEnv* thread = enter(env, "ExceptionDescribe");
    // Recorded before the test below, so a call with nothing pending shows too, with "none" as its
    // text.
    record({"ExceptionDescribe", thread->name, pendingText(thread)});
    if (!thread->pending)
        return;
    std::string trace =
        "Exception in thread \"" + thread->name + "\" " + throwableText(*thread->pending) + "\n";
    for (const std::string& frame : thread->pending->frames)
        trace += "\tat " + frame + "\n";
    thread->pending = nullptr;
    // Taken for the output alone; the pending exception belongs to this thread and needs no lock.
    StateLock lock;
    fputs(trace.c_str(), stderr);
    fflush(stderr);
}

void JNICALL deleteLocalRef(JNIEnv* env, jobject reference) {
    ThreadEnv* thread = enter(env, "DeleteLocalRef");
    const Object* object = anyObject("DeleteLocalRef", reference, "the reference", true);
    if (!object)
        return;
    auto found = thread->localReferences.find(object);
    if (found == thread->localReferences.end())
        misuse("DeleteLocalRef", "the reference is no live local reference of this thread");
    if (--found->second == 0)
        thread->localReferences.erase(found);
    --thread->liveLocalReferences;
}

// ---------------------------------------------------------------------------
// JavaVM functions.

std::string threadText(const ThreadEnv* thread) {
    return thread->name + " " + thread->attachedBy;
}

// The attached non-daemon threads but the caller.
std::vector<const ThreadEnv*> otherNonDaemonThreads() {
    // The pointers are collected under the lock and used after it. They stay valid if a thread
    // detaches in between, because its ThreadEnv is not deleted.
    StateLock lock;
    std::vector<const ThreadEnv*> threads;
    for (const auto& entry : attached)
        if (!entry.second->daemon && entry.first != GetCurrentThreadId())
            threads.push_back(entry.second);
    return threads;
}

// As a real VM, DestroyJavaVM returns only when the caller is the last
// non-daemon thread; a thread that never detaches ends the wait at the limit,
// named, instead of a silent hang.
void awaitOtherNonDaemonThreads() {
    std::vector<const ThreadEnv*> waitedFor = otherNonDaemonThreads();
    // With nobody to wait for, no "waiting" event is recorded.
    if (waitedFor.empty())
        return;
    std::vector<std::string> event = {"waiting"};
    for (const ThreadEnv* thread : waitedFor)
        event.push_back(threadText(thread));
    record(event);
    say("DestroyJavaVM: waiting for the attached non-daemon threads");
    long limit = settings().threadWaitLimitMs;
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<const ThreadEnv*> still = otherNonDaemonThreads();
        // Tested before the limit, so a thread that detached during the last sleep still counts as
        // gone in time.
        if (still.empty())
            return;
        // The unsigned difference survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 it is
        // 0x20, which is 32 ms.
        if (long(GetTickCount() - start) >= limit) {
            std::string names;
            for (const ThreadEnv* thread : still)
                names += (names.empty() ? "" : ", ") + std::string("\"") + thread->name +
                         "\" (thread " + std::to_string(thread->tid) + ", " + thread->attachedBy +
                         ")";
            misuse("DestroyJavaVM", "waited " + std::to_string(limit) +
                                        " ms for the non-daemon thread " + names +
                                        ", never detached; a real VM waits for ever");
        }
        // Sleeps without the lock, because DetachCurrentThread needs it to take its thread out of
        // the map.
        Sleep(10);
    }
}

// Records the call, sits out the configured waits, waits for the attached threads and only then
// changes the state. vmExists stays true during the waits, so other threads can finish their JNI
// calls and detach. The first lock is therefore released before any waiting starts.
jint JNICALL destroyJavaVM(JavaVM* vm) {
    enter(vm, "DestroyJavaVM");
    {
        StateLock lock;
        if (!vmExists)
            misuse("DestroyJavaVM", "the VM is destroyed already");
    }
    record({"DestroyJavaVM"});
    const StandinSettings& s = settings();
    bool waits = s.destroyWaitMs > 0 || !s.destroyUntil.empty();
    say(waits ? "DestroyJavaVM: waiting for the non-daemon threads" : "DestroyJavaVM");
    // The Java program's own threads.
    if (s.destroyWaitMs > 0)
        Sleep(DWORD(s.destroyWaitMs));
    // Looks for the file every 20 ms, for 300000 / 20 = 15000 rounds or about five minutes. After
    // that the function goes on even if the file has not appeared.
    if (!s.destroyUntil.empty())
        for (DWORD waited = 0; waited < 300000 && !pathExists(s.destroyUntil); waited += 20)
            Sleep(20);
    awaitOtherNonDaemonThreads();
    record({"destroyed"});
    say("destroyed");
    StateLock lock;
    // From here on enter() stops callers, and JNI_CreateJavaVM no longer finds a VM in its way.
    vmExists = false;
    // Empties the map but keeps the ThreadEnv objects: a daemon thread that calls in later needs
    // its own, so that enter() can see that it is a daemon and block it.
    attached.clear();
    return JNI_OK;
}

// Does the work of both attach functions. The name in function serves as the event's name and also
// stays with a new thread as its attachedBy text.
jint attach(JavaVM* vm, void** penv, void* args, const char* function, bool daemon) {
    enter(vm, function);
    if (!penv)
        misuse(function, "penv is null");
    auto* attachArgs = static_cast<JavaVMAttachArgs*>(args);
    StateLock lock;
    jint result = JNI_OK;
    *penv = nullptr;
    // Both failures leave *penv null: JNI_ERR without a VM, JNI_EVERSION for a version that is not
    // supported. Null args skip the version test, and a new thread then gets a generated name.
    if (!vmExists)
        result = JNI_ERR;
    else if (attachArgs && !supportedVersion(attachArgs->version, false))
        result = JNI_EVERSION;
    else
        *penv = &attachThisThread(function, daemon, attachArgs ? attachArgs->name : nullptr)->env;
    // StateLock is still held and record() enters it again, so the events stand in the order in
    // which the threads attached.
    record({function, std::to_string(result)});
    return result;
}

jint JNICALL attachCurrentThread(JavaVM* vm, void** penv, void* args) {
    return attach(vm, penv, args, "AttachCurrentThread", false);
}

jint JNICALL attachCurrentThreadAsDaemon(JavaVM* vm, void** penv, void* args) {
    return attach(vm, penv, args, "AttachCurrentThreadAsDaemon", true);
}

jint JNICALL detachCurrentThread(JavaVM* vm) {
    enter(vm, "DetachCurrentThread");
    StateLock lock;
    // Does nothing for a thread that is not attached, and the result is JNI_OK then as well. For a
    // non-daemon thread this is what lets a waiting DestroyJavaVM go on.
    attached.erase(GetCurrentThreadId());
    record({"DetachCurrentThread"});
    return JNI_OK;
}

jint JNICALL getEnv(JavaVM* vm, void** penv, jint version) {
    enter(vm, "GetEnv");
    if (!penv)
        misuse("GetEnv", "penv is null");
    StateLock lock;
    jint result = JNI_OK;
    // Without a VM no thread counts as attached.
    ThreadEnv* env = vmExists ? attachedEnv() : nullptr;
    // The version is tested first, so an unsupported one gives JNI_EVERSION even on a thread that
    // is not attached.
    if (!supportedVersion(version, true))
        result = JNI_EVERSION;
    else if (!env)
        result = JNI_EDETACHED;
    *penv = result == JNI_OK ? &env->env : nullptr;
    record({"GetEnv", hex8(version), std::to_string(result)});
    return result;
}

JNINativeInterface_ makeEnvTable() {
    // The stubs must fill the table first, since they cover every slot; the assignments then
    // replace some of them. A newly written function needs its line here, or its slot goes on
    // ending the process.
    JNINativeInterface_ t = stubbedEnvTable(std::make_index_sequence<std::size(envSlotNames)>());
    t.GetVersion = getVersion;
    t.FindClass = findClass;
    t.GetStaticMethodID = getStaticMethodID;
    t.NewString = newString;
    t.NewStringUTF = newStringUTF;
    t.NewObjectArray = newObjectArray;
    t.SetObjectArrayElement = setObjectArrayElement;
    t.GetObjectArrayElement = getObjectArrayElement;
    t.GetArrayLength = getArrayLength;
    t.CallStaticVoidMethod = callStaticVoidMethod;
    t.CallStaticVoidMethodV = callStaticVoidMethodV;
    t.CallStaticVoidMethodA = callStaticVoidMethodA;
    t.ExceptionCheck = exceptionCheck;
    t.ExceptionOccurred = exceptionOccurred;
    t.ExceptionClear = exceptionClear;
    t.ExceptionDescribe = exceptionDescribe;
    t.DeleteLocalRef = deleteLocalRef;
    return t;
}

JNIInvokeInterface_ makeVmTable() {
    JNIInvokeInterface_ t = stubbedVmTable(std::make_index_sequence<std::size(vmSlotNames)>());
    t.DestroyJavaVM = destroyJavaVM;
    t.AttachCurrentThread = attachCurrentThread;
    t.DetachCurrentThread = detachCurrentThread;
    t.GetEnv = getEnv;
    t.AttachCurrentThreadAsDaemon = attachCurrentThreadAsDaemon;
    return t;
}

// Filled while the DLL's static objects are set up, before a launcher can call an export. The
// address of this table is also how enter() recognises an env.
const JNINativeInterface_ envTable = makeEnvTable();
const JNIInvokeInterface_ vmTable = makeVmTable();

} // namespace

// ---------------------------------------------------------------------------
// The exports.

jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    if (!args)
        misuse("JNI_GetDefaultJavaVMInitArgs", "the argument is null");
    // Reads the version and writes nothing back into the structure.
    jint version = static_cast<JavaVMInitArgs*>(args)->version;
    record({"GetDefaultJavaVMInitArgs", hex8(version)});
    return supportedVersion(version, true) ? JNI_OK : JNI_EVERSION;
}

namespace {

std::string inheritance(DWORD standardHandle) {
    DWORD flags = 0;
    // Also fails when the process has no such standard handle, which is then reported as "none".
    if (!GetHandleInformation(GetStdHandle(standardHandle), &flags))
        return "none";
    return flags & HANDLE_FLAG_INHERIT ? "inheritable" : "private";
}

// Starts the command line as a Java program starts a tool whose output it
// discards: every inheritable handle passes, its standard handles are the
// null device. Not waited for. Its process id, or "failed <error>".
std::string startChild(std::string commandLine) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE nul =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION info = {};
    BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &info);
    DWORD error = GetLastError();
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started)
        return "failed " + std::to_string(error);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return std::to_string(info.dwProcessId);
}

} // namespace

jint JNICALL JNI_CreateJavaVM(JavaVM** pvm, void** penv, void* args) {
    const char* function = "JNI_CreateJavaVM";
    if (!pvm || !penv || !args)
        misuse(function, "pvm, penv or args is null");
    const auto* init = static_cast<const JavaVMInitArgs*>(args);
    if (init->nOptions < 0 || (init->nOptions > 0 && !init->options))
        misuse(function, "nOptions is " + std::to_string(init->nOptions) + " and options " +
                             (init->options ? "set" : "null"));
    const StandinSettings& s = settings();
    StateLock lock;
    jint result = JNI_OK;
    if (s.createResultSet)
        result = jint(s.createResult);
    else if (vmExists)
        result = JNI_EEXIST;
    else if (!supportedVersion(init->version, false))
        result = JNI_EVERSION;
    // The number as it came: a flag left uninitialised shows here.
    record({function, hex8(init->version), std::to_string(init->nOptions),
            std::to_string(int(init->ignoreUnrecognized)), std::to_string(result)});
    for (jint i = 0; i < init->nOptions; ++i) {
        const JavaVMOption& option = init->options[i];
        if (!option.optionString)
            misuse(function, "option " + std::to_string(i) + " has no text");
        record(
            {"option", std::to_string(i), option.optionString, option.extraInfo ? "set" : "null"});
    }
    // A VM takes user.dir from the directory current at its creation.
    std::vector<char> directory(32768);
    DWORD length = GetCurrentDirectoryA(DWORD(directory.size()), directory.data());
    record({"currentDirectory",
            std::string(directory.data(), length < directory.size() ? length : 0)});
    // How the process was started: the launchers start themselves again.
    record({"commandLine", GetCommandLineA()});
    // Which of an SDK's libraries the launcher chose.
    if (s.recordLibrary)
        record({"library", modulePath()});
    if (!s.loadLibrary.empty())
        record({"loadLibrary", s.loadLibrary, libraryLoadedFrom(s.loadLibrary)});
    // A child started with inherited handles writes where its parent does
    // only through handles that may be inherited.
    if (s.recordHandles)
        record({"standardHandles", inheritance(STD_OUTPUT_HANDLE), inheritance(STD_ERROR_HANDLE)});
    // A program that the IDE's Java side starts, and that outlives it.
    if (!s.startChild.empty())
        record({"startedChild", startChild(s.startChild)});
#ifdef STANDIN_DEPENDENT_VM
    std::string runtime = standinRuntimeName();
    record({"runtime", runtime});
#endif
    *pvm = nullptr;
    *penv = nullptr;
    if (result < 0) {
        say("JNI_CreateJavaVM fails with " + std::to_string(result));
        return result;
    }
    theVm.functions = &vmTable;
    vmExists = true;
    *pvm = &theVm;
    *penv = &attachThisThread("JNI_CreateJavaVM", false, "main")->env;
    say("created: JNI version " + versionText(init->version) + ", " +
        std::to_string(init->nOptions) +
        " options, ignoreUnrecognized=" + (init->ignoreUnrecognized ? "yes" : "no"));
    for (jint i = 0; i < init->nOptions; ++i)
        say("  option[" + std::to_string(i) + "] = " + init->options[i].optionString);
#ifdef STANDIN_DEPENDENT_VM
    say("C run time: " + runtime);
#endif
    return result;
}

jint JNICALL JNI_GetCreatedJavaVMs(JavaVM** vms, jsize size, jsize* count) {
    StateLock lock;
    jsize created = vmExists ? 1 : 0;
    // The array is written only if there is a VM and room for it. The count does not depend on the
    // size, so a launcher may ask with a size of 0 first.
    if (created && vms && size > 0)
        vms[0] = &theVm;
    if (count)
        *count = created;
    record({"GetCreatedJavaVMs", std::to_string(created)});
    return JNI_OK;
}

// The record of the stand-in VM (tests/standin): one event a line, written by
// every process that loaded it, read back for the tests.
#pragma once

#include <string>
#include <vector>

// A Java string's text in a field (an argument of a call, an array element,
// what NewString got) is the UTF-8 of its UTF-16, with a lone surrogate in
// the three-byte form of its code point; what NewStringUTF got is its bytes.
struct VmEvent {
    unsigned long pid = 0, tid = 0;
    std::string name;
    std::vector<std::string> fields; // unescaped
};

// A recorded Java string's UTF-16, every unit as the VM held it.
std::wstring javaStringOf(const std::string& recorded);
std::vector<std::wstring> javaStrings(const std::vector<std::string>& recorded);

// The events in the order written; none for a missing file.
std::vector<VmEvent> readVmRecord(const std::string& path);

// "name field field...", for messages and table rows.
std::string eventText(const VmEvent& event);
std::vector<std::string> eventTexts(const std::vector<VmEvent>& events);

// The events of one process; whether it created a VM.
std::vector<VmEvent> eventsOf(const std::vector<VmEvent>& events, unsigned long pid);
bool createdVm(const std::vector<VmEvent>& events, unsigned long pid);

const VmEvent* firstEvent(const std::vector<VmEvent>& events, const std::string& name);
std::vector<const VmEvent*> eventsNamed(const std::vector<VmEvent>& events,
                                        const std::string& name);

// The option strings given to JNI_CreateJavaVM, in order.
std::vector<std::string> vmOptions(const std::vector<VmEvent>& events);

// The first CallStaticVoidMethod of that method, or nullptr.
const VmEvent* staticCall(const std::vector<VmEvent>& events, const std::string& method);

// A call's arguments: the elements of its String[], or its one String.
std::vector<std::string> callArguments(const VmEvent& call);

// The arguments of the first call of main; none when main was not called.
std::vector<std::string> vmMainArguments(const std::vector<VmEvent>& events);

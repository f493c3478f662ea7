#include "dde_hand_off.h"

#include "dde_command.h"
#include "dde_window.h"
#include "event.h"
#include "process_paths.h"
#include "scoped_handle.h"

#include <dde.h>

#include <cstdlib>

namespace {

const UINT searchTimeoutMs = 3000;
const UINT closingTimeoutMs = 3000;
const UINT_PTR closingTimer = 0;
// A running IDE answers a command once it has run it, and holds it until
// its main has returned: an IDE that is still starting answers late.
const DWORD answerLimitMs = 120000;
// Without a handle on the partner's process, how often its window is looked at.
const DWORD partnerWindowCheckMs = 1000;
const UINT_PTR commandTaken = 0x8000; // DDEACK's fAck

// Where the hand-off stands: the commands are posted and their answers
// awaited, or every one was taken and the conversation is ending.
enum class Stage { none, awaiting, closing };

// One command posted to the partner: its block, and the argument it names.
struct SentCommand {
    HGLOBAL block;
    int argument;
    bool answered;
    bool taken;
};

// Used by the DDE thread alone.
bool searched = false;
bool searchInProgress = false;
Stage stage = Stage::none;
HWND handOffPartner = nullptr;
ScopedHandle partnerProcess;
ATOM searchApplication = 0;
ATOM searchTopic = 0;
SentCommand* sent = nullptr;
int sentCount = 0;
// A file argument that the partner did not get: its full path could not be
// made or its command not posted.
bool notPosted = false;
// The partner refused a command, or ended the conversation before it
// answered every one.
bool partnerRefused = false;
bool partnerEnded = false;
// The instance window was destroyed while the answers were awaited.
bool quitDuringWait = false;

char noArgument[] = "";

// False when the command could not be posted.
bool postCommand(HWND window, const char* fullPath, int argument) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, openCommandSize(fullPath));
    if (!block)
        return false;
    char* text = static_cast<char*>(GlobalLock(block));
    if (!text) {
        GlobalFree(block);
        return false;
    }
    writeOpenCommand(text, fullPath);
    GlobalUnlock(block);
    LPARAM packed = PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block));
    if (!PostMessageA(handOffPartner, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(window), packed)) {
        GlobalFree(block);
        FreeDDElParam(WM_DDE_EXECUTE, packed);
        return false;
    }
    sent[sentCount++] = SentCommand{block, argument, false, false};
    return true;
}

// One command per file argument, made absolute against the directory the
// user started from. False when not one could be posted (the partner's
// window is gone), so that another launcher or the launch itself takes the
// files.
bool postFiles(HWND window, LauncherState& state) {
    free(sent);
    sent = static_cast<SentCommand*>(calloc(size_t(state.argc), sizeof *sent));
    sentCount = 0;
    notPosted = !sent;
    if (!sent)
        return false;
    changeDirectory(state.startingDir);
    for (int i = 1; i < state.argc; ++i) {
        const char* arg = state.argv[i];
        if (!isFileArgument(arg))
            continue;
        char* fullPath = fullPathName(arg);
        if (!fullPath || !postCommand(window, fullPath, i))
            notPosted = true;
        SetForegroundWindow(handOffPartner);
        free(fullPath);
    }
    changeDirectory(state.exeDir);
    return sentCount > 0 || !notPosted;
}

// The answers are awaited while the partner's process lives: one that ends
// first will answer nothing, whatever becomes of its window.
void watchPartnerProcess(HWND partner) {
    DWORD pid = 0;
    GetWindowThreadProcessId(partner, &pid);
    partnerProcess.reset(pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr);
}

void handOff(HWND window, HWND partner) {
    LauncherState& state = stateOf(window);
    state.handedOff = true;
    handOffPartner = partner;
    watchPartnerProcess(partner);
    if (!postFiles(window, state)) {
        PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
        state.handedOff = false;
        handOffPartner = nullptr;
        partnerProcess.reset();
        return;
    }
    stage = Stage::awaiting;
}

// The first running launcher that answers gets the files; later ones are
// sent away.
void acknowledgeInitiate(HWND window, HWND server, LPARAM lParam) {
    ATOM application = LOWORD(lParam);
    ATOM topic = HIWORD(lParam);
    if (stateOf(window).handedOff)
        PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    else if (matches(application, searchApplication) && matches(topic, searchTopic))
        handOff(window, server);
    // The answering launcher added these atoms for us.
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
}

int unansweredCommands() {
    int count = 0;
    for (int i = 0; i < sentCount; ++i)
        if (!sent[i].answered)
            ++count;
    return count;
}

// The command's block comes back with its answer, also one that comes after
// the launch gave up waiting. A sent acknowledgement carries a value of the
// sender's choosing, and a block not ours is no business of ours: neither is
// freed nor counts as an answer.
void acknowledgeCommand(HWND from, LPARAM lParam) {
    if (!handOffPartner || from != handOffPartner || InSendMessage())
        return;
    UINT_PTR status = 0;
    UINT_PTR block = 0;
    if (!UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block))
        return;
    for (int i = 0; i < sentCount; ++i) {
        SentCommand& command = sent[i];
        if (!command.answered && command.block == reinterpret_cast<HGLOBAL>(block)) {
            GlobalFree(command.block);
            command.answered = true;
            command.taken = (status & commandTaken) != 0;
            if (!command.taken)
                partnerRefused = true;
            break;
        }
    }
    FreeDDElParam(WM_DDE_ACK, lParam);
}

// Runs the messages that are there; false once the quit message came.
bool runWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

bool answersPending() {
    return !partnerRefused && !partnerEnded && !quitDuringWait && unansweredCommands() > 0;
}

// Runs the thread's messages until every command has its answer, the
// partner refuses one or ends the conversation, its process ends, or the
// limit passes. The answers a partner posted before it ended still count.
void awaitAnswers() {
    DWORD start = GetTickCount();
    while (answersPending()) {
        if (!runWaitingMessages()) {
            quitDuringWait = true;
            return;
        }
        DWORD elapsed = GetTickCount() - start;
        if (!answersPending() || elapsed >= answerLimitMs)
            return;
        DWORD wait = answerLimitMs - elapsed;
        HANDLE process = partnerProcess.get();
        DWORD count = partnerProcess.valid() ? 1 : 0;
        if (!count && wait > partnerWindowCheckMs)
            wait = partnerWindowCheckMs;
        DWORD woke =
            MsgWaitForMultipleObjectsEx(count, &process, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_FAILED || (count && woke == WAIT_OBJECT_0) ||
            (!count && !IsWindow(handOffPartner))) {
            quitDuringWait = !runWaitingMessages();
            return;
        }
    }
}

// The files the partner took are no longer the launch's own.
void dropTakenFiles(LauncherState& state) {
    for (int i = 0; i < sentCount; ++i)
        if (sent[i].taken)
            state.argv[sent[i].argument] = noArgument;
}

// Every file reached the partner: the conversation ends, and the launcher
// with it. Otherwise the launch goes on with the files the partner did not
// take, and the instance window serves as a launcher's that found nobody.
void concludeHandOff(HWND window, LauncherState& state) {
    awaitAnswers();
    bool allTaken = !notPosted && !partnerRefused && !partnerEnded && !quitDuringWait &&
                    unansweredCommands() == 0;
    if (allTaken) {
        // The partner answers the terminate; the timer ends a partner that does not.
        if (PostMessageA(handOffPartner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0)) {
            stage = Stage::closing;
            SetTimer(window, closingTimer, closingTimeoutMs, nullptr);
        } else {
            DestroyWindow(window);
        }
        return;
    }
    if (!partnerEnded && IsWindow(handOffPartner))
        PostMessageA(handOffPartner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    dropTakenFiles(state);
    stage = Stage::none;
    partnerProcess.reset();
    state.handedOff = false;
    signalEvent(state.searchDone);
}

} // namespace

// Every top-level window gets the initiate, each at most 3000 ms, hung ones
// skipped; running launchers answer during the broadcast. A window that
// answers may close the instance window meanwhile: the record is taken
// before, never read through the window after.
void search(HWND window) {
    if (searched)
        return;
    searched = true;
    LauncherState& state = stateOf(window);
    searchApplication = GlobalAddAtomA(applicationName);
    searchTopic = GlobalAddAtomA(topicName);
    searchInProgress = true;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                        MAKELPARAM(searchApplication, searchTopic), SMTO_ABORTIFHUNG,
                        searchTimeoutMs, &ignored);
    searchInProgress = false;
    GlobalDeleteAtom(searchApplication);
    GlobalDeleteAtom(searchTopic);
    if (stage == Stage::awaiting)
        concludeHandOff(window, state);
    else
        signalEvent(state.searchDone);
}

bool searching() {
    return searchInProgress;
}

// During the broadcast the partner's conversation window has already
// answered its initiate: what else it sends is about commands, never an
// answer to send it away for, nor atoms to delete.
void acknowledgeToHandOff(HWND window, HWND from, LPARAM lParam) {
    if (searchInProgress && !(handOffPartner && from == handOffPartner))
        acknowledgeInitiate(window, from, lParam);
    else
        acknowledgeCommand(from, lParam);
}

// Only a posted terminate ends a conversation; one sent inside a message of
// ours (the broadcast) is no partner's last word.
void terminateToHandOff(HWND window, HWND from) {
    if (!handOffPartner || from != handOffPartner || InSendMessage())
        return;
    if (stage == Stage::closing)
        DestroyWindow(window);
    else if (stage == Stage::awaiting)
        partnerEnded = true;
}

void timerToHandOff(HWND window, WPARAM timer) {
    if (stage == Stage::closing && timer == closingTimer)
        DestroyWindow(window);
}

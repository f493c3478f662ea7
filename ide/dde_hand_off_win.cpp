#include "dde_hand_off.h"

#include "dde_command.h"
#include "dde_window.h"
#include "event.h"
#include "process_paths.h"

#include <dde.h>

#include <cstdlib>

namespace {

const UINT searchTimeoutMs = 3000;
const UINT closingTimeoutMs = 3000;
const UINT_PTR closingTimer = 0;

// Used by the DDE thread alone.
bool searchInProgress = false;
HWND handOffPartner = nullptr;
ATOM searchApplication = 0;
ATOM searchTopic = 0;
// After the hand-off: the terminate is posted and the timer runs.
bool closing = false;
// The partner's window was gone: the window closes once the broadcast is
// over, not inside it, where later answers still arrive.
bool closeAfterSearch = false;

// The command blocks posted to the partner and not yet acknowledged: only
// these are freed, whatever block an acknowledgement names.
HGLOBAL* sentBlocks = nullptr;
int sentCount = 0;

// False when the command could not be posted.
bool postCommand(HWND window, const char* fullPath) {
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
    if (sentBlocks)
        sentBlocks[sentCount++] = block;
    return true;
}

// One command per file argument, made absolute against the directory the
// user started from. True when the partner got them; false when not one
// could be posted to it (its window is gone), so that another launcher or
// the launch itself takes the files.
bool postFiles(HWND window, LauncherState& state) {
    free(sentBlocks);
    sentBlocks = static_cast<HGLOBAL*>(calloc(size_t(state.argc), sizeof *sentBlocks));
    sentCount = 0;
    int posted = 0;
    int failed = 0;
    changeDirectory(state.startingDir);
    for (int i = 1; i < state.argc; ++i) {
        const char* arg = state.argv[i];
        if (!isFileArgument(arg))
            continue;
        char* fullPath = fullPathName(arg);
        if (!fullPath)
            continue;
        if (postCommand(window, fullPath))
            ++posted;
        else
            ++failed;
        SetForegroundWindow(handOffPartner);
        free(fullPath);
    }
    changeDirectory(state.exeDir);
    return posted > 0 || failed == 0;
}

void handOff(HWND window, HWND partner) {
    LauncherState& state = stateOf(window);
    state.handedOff = true;
    handOffPartner = partner;
    if (!postFiles(window, state)) {
        PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
        state.handedOff = false;
        handOffPartner = nullptr;
        return;
    }
    // The partner answers the terminate; the timer ends a partner that does not.
    if (PostMessageA(handOffPartner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0)) {
        closing = true;
        SetTimer(window, closingTimer, closingTimeoutMs, nullptr);
    } else {
        closeAfterSearch = true;
    }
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

// The command's block comes back with its acknowledgement. A sent
// acknowledgement carries a value of the sender's choosing, and a block not
// ours is no business of ours: neither is freed.
void acknowledgeCommand(HWND from, LPARAM lParam) {
    if (!closing || from != handOffPartner || InSendMessage())
        return;
    UINT_PTR status = 0;
    UINT_PTR block = 0;
    if (!UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block))
        return;
    for (int i = 0; i < sentCount; ++i) {
        if (sentBlocks[i] == reinterpret_cast<HGLOBAL>(block)) {
            GlobalFree(sentBlocks[i]);
            sentBlocks[i] = sentBlocks[--sentCount];
            break;
        }
    }
    FreeDDElParam(WM_DDE_ACK, lParam);
}

} // namespace

// Every top-level window gets the initiate, each at most 3000 ms, hung ones
// skipped; running launchers answer during the broadcast.
void search(HWND window) {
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
    if (closeAfterSearch)
        DestroyWindow(window);
    else if (!stateOf(window).handedOff)
        signalEvent(stateOf(window).searchDone);
}

bool searching() {
    return searchInProgress;
}

void acknowledgeToHandOff(HWND window, HWND from, LPARAM lParam) {
    if (searchInProgress)
        acknowledgeInitiate(window, from, lParam);
    else
        acknowledgeCommand(from, lParam);
}

void terminateToHandOff(HWND window, HWND from) {
    if (closing && from == handOffPartner)
        DestroyWindow(window);
}

void timerToHandOff(HWND window, WPARAM timer) {
    if (closing && timer == closingTimer)
        DestroyWindow(window);
}

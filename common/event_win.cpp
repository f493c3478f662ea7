#include "event.h"

#include "win.h"

void* createManualResetEvent() {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

void signalEvent(void* event) {
    SetEvent(event);
}

void closeEvent(void* event) {
    if (event)
        CloseHandle(event);
}

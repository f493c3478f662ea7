/*
 * Backs the events with Win32 handles that start unsignalled and stay signalled once set.
 */
#include "event.h"

#include "system_calls.h"
#include "win.h"

void* createManualResetEvent() {
    return systemCalls.createEvent(nullptr, TRUE, FALSE, nullptr);
}

void signalEvent(void* event) {
    SetEvent(event);
}

void closeEvent(void* event) {
    if (event)
        CloseHandle(event);
}

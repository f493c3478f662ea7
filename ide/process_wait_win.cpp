#include "launcher.h"

#include "scoped_handle.h"
#include "win.h"

void waitForProcess(long processId, unsigned long timeoutMs) {
    // Waiting needs no more than the right to synchronise, which the user
    // also holds for processes they cannot otherwise control.
    ScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId)));
    if (process.valid())
        WaitForSingleObject(process.get(), timeoutMs);
}

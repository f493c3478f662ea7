// The manual-reset events that the launcher's two threads meet at.
#pragma once

void* createManualResetEvent();
void signalEvent(void* event);
void closeEvent(void* event);

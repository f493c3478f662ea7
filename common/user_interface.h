// The few user-interface services that the portable parts need.
#pragma once

enum class BoxIcon { error, information };

// A modal message box with no owner and an OK button; returns when closed.
void showMessageBox(const char* text, const char* caption, BoxIcon icon);

// Releases the console the launcher allocated.
void releaseConsole();

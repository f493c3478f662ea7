// The system's own words for an error code.
#pragma once

// The text of the system's message table for error, in the default user
// language with inserts ignored, as an owned text; none when it has none.
char* systemMessageText(unsigned long error);

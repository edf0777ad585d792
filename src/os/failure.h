// A failure handed back to the caller, who shows it: on the screen the message as it stands, in batch
// mode with the path and the system's cause beside it.
#pragma once

#include <string>

struct Failure {
    // The text the user reads; for the screen it is complete as it stands.
    std::string message;
    // The file the failure concerns; empty when none.
    std::string path;
    // The errno the system gave as the cause; 0 when there was none.
    int systemError = 0;
};

// A failure handed back to the caller, who shows it: on the screen the message as it stands, on standard
// error as one line with the path and the system's cause beside it (os/message_line.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace os {

// The cause given for a name that is not a regular file where only one will do; the system has no errno
// for it.
constexpr int notRegularFile = -1;

} // namespace os

struct Failure {
    Failure() = default;
    explicit Failure(std::string message, std::string path = {}, int systemError = 0)
        : message(std::move(message)), path(std::move(path)), systemError(systemError) {}

    // The text the user reads; for the screen it is complete as it stands.
    std::string message;
    // The file the failure concerns; empty when none.
    std::string path;
    // The errno the system gave as the cause, or os::notRegularFile; 0 when there was none.
    int systemError = 0;
    // The message without the path and the cause it holds, for a line that names them apart; empty when the
    // message holds neither.
    std::string shortText;
};

// A failure about `path` whose message is `format` with the path in place of its "%s"; the short text is
// `format` without " %s".
Failure failureNaming(std::string_view format, std::string path, int systemError = 0);

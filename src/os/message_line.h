// The one form of a message on standard error, "brevant: PATH: TEXT: CAUSE", and the escaping of control
// bytes that keeps names read from files and databases from acting on a terminal.
#pragma once

#include "os/failure.h"

#include <string>
#include <string_view>

namespace os {

// `text` with every control byte shown as text: ESC as \e, a newline as \n, the others (C0, DEL and the
// C1 controls in UTF-8) as \xNN. Other bytes, UTF-8 included, stay as they are.
std::string escapeControlBytes(std::string_view text);

// The words for a failure's cause: the system's text for an errno, or "Not a regular file".
std::string causeText(int systemError);

// "brevant: PATH: TEXT: CAUSE" and a newline, with control bytes escaped. PATH is left out when the failure
// names none, CAUSE when the system gave none; TEXT is the short text, or the message with its box layout
// (the centring mark, the trailing newline) dropped.
std::string messageLine(const Failure& failure);

// Writes messageLine(failure) to standard error.
void reportFailure(const Failure& failure);

// The failure of a write to standard output (the listing of references, --help), with its errno.
Failure standardOutputFailure(int systemError);

} // namespace os

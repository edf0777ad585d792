// Failures that name a path.
#include "os/failure.h"

// Only the first "%s" is replaced; "cannot open %s\n" with "a.db" gives the message "cannot open
// a.db\n" and the short text "cannot open". Without "%s", both are the format.
Failure failureNaming(std::string_view format, std::string path, int systemError) {
    Failure failure;
    failure.message = format;
    failure.shortText = format;
    auto at = format.find("%s");
    if (at != std::string_view::npos) {
        failure.message.replace(at, 2, path);
        std::size_t from = at > 0 && format[at - 1] == ' ' ? at - 1 : at;
        failure.shortText.erase(from, at + 2 - from);
    }
    while (!failure.shortText.empty() && failure.shortText.back() == '\n')
        failure.shortText.pop_back();
    failure.path = std::move(path);
    failure.systemError = systemError;
    return failure;
}

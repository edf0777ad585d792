// Error reporting, the fatal out-of-memory exit and the published free-memory figure.
#include "app/services.h"

#include "os/free_memory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

bool diagnosticMode = false;
ScanProgress* scanProgress = nullptr;
LoadProgress* loadProgress = nullptr;
std::int64_t lastFreeHeap = 0;

namespace {

// Message-box texts mark centred lines with a leading character 3; a terminal line has no use for it.
void reportToStandardError(std::string_view text) {
    std::string plain;
    bool lineStart = true;
    for (char c : text) {
        // The character 3 is dropped only at the start of a line: "\3Out\n\3x" becomes "Out\nx",
        // while a 3 in the middle of a line is kept.
        if (!(lineStart && c == '\3')) plain += c;
        lineStart = c == '\n';
    }
    // A newline is added when the text lacks one, so the next report starts on its own line; an
    // empty text prints one blank line.
    if (plain.empty() || plain.back() != '\n') plain += '\n';
    std::fputs(plain.c_str(), stderr);
    std::fflush(stderr);
}

ErrorReporter& reporter() {
    // As a function-local static, the default reporter is built on first use, before any errorBox
    // call can reach it.
    static ErrorReporter current = reportToStandardError;
    return current;
}

ExitHook exitHook;
FreeHeapListener freeHeapListener;
std::optional<std::int64_t> freeHeapOverride;

} // namespace

ErrorReporter setErrorReporter(ErrorReporter replacement) {
    if (!replacement) replacement = reportToStandardError;
    // std::exchange installs the replacement and returns the reporter it replaced, so a caller can
    // put that one back later.
    return std::exchange(reporter(), std::move(replacement));
}

void errorBox(std::string_view text) { reporter()(text); }

void setExitHook(ExitHook hook) { exitHook = std::move(hook); }

void outOfMemoryExit() {
    errorBox("Out of memory");
    // The hook runs after the message and before exit(1).
    if (exitHook) exitHook();
    std::exit(1);
}

// A figure set by a test takes precedence over the operating system's figure until it is cleared.
std::int64_t freeHeap() { return freeHeapOverride ? *freeHeapOverride : os::freeMemory(); }

bool updateFreeHeap() {
    std::int64_t figure = freeHeap();
    // An unchanged figure leaves lastFreeHeap as it is and does not call the listener, so each
    // change is delivered only once.
    if (figure == lastFreeHeap) return false;
    lastFreeHeap = figure;
    if (freeHeapListener) freeHeapListener(figure);
    return true;
}

void setFreeHeapListener(FreeHeapListener listener) { freeHeapListener = std::move(listener); }

void setFreeHeapOverride(std::optional<std::int64_t> figure) { freeHeapOverride = figure; }

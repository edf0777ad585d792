// Program-wide services that every subsystem leans on: error reporting, the fatal out-of-memory exit,
// the diagnostic switch, the progress hooks of long operations and the free-memory figure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Receives every failure text meant for the user. The screen installs a message box; without a screen
// (and in batch mode) the text goes to standard error.
using ErrorReporter = std::function<void(std::string_view text)>;

// Installs a reporter and returns the one it replaces; an empty function restores the standard-error one.
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Shows `text` through the current reporter. A leading character 3 (which centres a line in a message
// box) is dropped from every line when the text goes to standard error.
void errorBox(std::string_view text);

// Called on the way out of outOfMemoryExit, before the process ends; the screen restores the terminal here.
using ExitHook = std::function<void()>;
void setExitHook(ExitHook hook);

// Shows "Out of memory" and ends the program with exit code 1.
[[noreturn]] void outOfMemoryExit();

// Set by "-md": identifier texts carry their reference count and the free-memory figure is refreshed
// more often.
extern bool diagnosticMode;

// Progress displays of the two long operations; null while no dialog is on show.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    // Called for every newline the scanner delivers, with the file's line count so far and the scan
    // counters of the current file.
    virtual void showCounts(std::uint64_t line, std::uint64_t tokens, std::uint64_t references) = 0;
};
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void showPercent(int percent) = 0;
};
extern ScanProgress* scanProgress;
extern LoadProgress* loadProgress;

// The free-memory figure that scanning and loading test against their thresholds; written only by
// updateFreeHeap, and only when the figure changed.
extern std::int64_t lastFreeHeap;

// Available memory plus the free bytes inside the malloc heap (or the figure a test has set).
std::int64_t freeHeap();

// Recomputes the figure and publishes it in lastFreeHeap when it changed, then tells the listener
// (the free-memory indicator redraws itself there). Returns true when the figure changed.
bool updateFreeHeap();

// The screen's free-memory indicator listens here; an empty function removes the listener.
using FreeHeapListener = std::function<void(std::int64_t figure)>;
void setFreeHeapListener(FreeHeapListener listener);

// Tests fix the figure with a value and release it with std::nullopt.
void setFreeHeapOverride(std::optional<std::int64_t> figure);

// What a database window needs from the program that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/free_memory.h"

class BrowserWindow;
struct HelpMode;

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The window received the focus: the program's commands act on it from now on.
    virtual void windowFocused(BrowserWindow& window) = 0;
    // The window is being destroyed; it must not be acted on any more.
    virtual void windowClosing(BrowserWindow& window) = 0;
    // Shows a message in an error box and waits for the user.
    virtual void showError(std::string_view text) = 0;
    // Writes a short text at the left end of the top line (the identifier count of Alt-D).
    virtual void showTopLineText(std::string_view text) = 0;
    // Set by "-md": identifier rows carry their reference counts.
    virtual bool diagnosticMode() const = 0;
    // The free-memory figure that loads check their reserves against.
    virtual os::FreeMemoryGauge& memory() = 0;
    // The help mode every viewer shares.
    virtual HelpMode& helpMode() = 0;
    // Exit Out Ref: gives the terminal back, has the window write its listing, and ends the program.
    virtual void exitOutRef(BrowserWindow& window) = 0;
    // Opens the source `path` at `line` (from 0) in the user's editor, the terminal handed over meanwhile.
    virtual void openInEditor(BrowserWindow& window, const std::string& path, std::uint32_t line) = 0;
};

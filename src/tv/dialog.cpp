// Dialog keys and the ending commands of a modal dialog.
#include "tv/dialog.h"

TDialog::TDialog(const TRect& bounds, std::string_view aTitle) : TWindow(bounds, aTitle, wnNoNumber) {
    // With growMode 0 the dialog keeps its size and position when its owner is resized.
    growMode = 0;
    flags = wfMove | wfClose;
    palette = wpGrayWindow;
}

TPalette& TDialog::getPalette() const {
    // The dialog's 32 entries are the application's entries 32..63.
    static TPalette palette("\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
                            "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F",
                            32);
    return palette;
}

void TDialog::handleEvent(TEvent& event) {
    TWindow::handleEvent(event);
    switch (event.what) {
    case evKeyDown:
        // Esc is reposted as a cmCancel command, so it acts like a Cancel button. The key event
        // itself is cleared.
        if (event.keyDown.keyCode == kbEsc) {
            event.what = evCommand;
            event.message.command = cmCancel;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
        } else if (event.keyDown.keyCode == kbEnter) {
            event.what = evBroadcast;
            event.message.command = cmDefault;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
        }
        break;
    case evCommand:
        switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
            // Only a modal dialog ends here; in a modeless one these commands stay uncleared.
            if (state & sfModal) {
                endModal(event.message.command);
                clearEvent(event);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool TDialog::valid(uint16_t command) {
    // cmCancel is accepted without asking the window, so a dialog can always be cancelled.
    return command == cmCancel || TWindow::valid(command);
}

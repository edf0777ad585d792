// A tiny program on the real terminal driver for the tmux smoke test: a window, a button, a key.
#include <cstdio>

#include "tv/application.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/menus.h"
#include "tv/ncurses_driver.h"
#include "tv/statictext.h"
#include "tv/statusline.h"
#include "tv/window.h"

namespace {

// The command the Press button posts; handleEvent turns it into the "Clicked" note.
constexpr uint16_t cmPressed = 1000;

class Demo : public TApplication {
public:
    // The window is built in the body, after the status line, menu bar and desktop from these
    // factories exist.
    Demo() : TProgInit(&Demo::initStatusLine, &Demo::initMenuBar, &TProgram::initDeskTop) {
        auto* window = new TWindow(TRect(5, 2, 45, 12), "Smoke", 1);
        note = new TStaticText(TRect(2, 2, 38, 3), "Ready");
        window->insert(note);
        window->insert(new TButton(TRect(2, 5, 14, 7), "~P~ress", cmPressed, bfDefault));
        insertWindow(window);
    }

    static TMenuBar* initMenuBar(TRect r) {
        // Cuts the full-screen rectangle down to its top row.
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X"));
    }
    static TStatusLine* initStatusLine(TRect r) {
        // Keeps only the bottom row of the screen.
        r.a.y = r.b.y - 1;
        // The range 0 to 0xFFFF takes in every help context, so Alt-X Exit shows whatever view has
        // the focus.
        return new TStatusLine(r,
                               *new TStatusDef(0, 0xFFFF) + *new TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit));
    }

    void handleEvent(TEvent& event) override {
        // The base class runs first; an event it cleared matches neither branch below.
        TApplication::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmPressed) {
            show("Clicked");
            clearEvent(event);
        } else if (event.what == evKeyDown && event.keyDown.charScan.charCode == 'k') {
            show("Key k");
            clearEvent(event);
        }
    }

private:
    void show(const char* text) {
        note->text = text;
        // Repaints just the note at once rather than waiting for a full redraw.
        note->drawView();
    }
    TStaticText* note;
};

} // namespace

int main() {
    {
        // Kept in its own block, so the application is destroyed before restoreTerminal runs.
        Demo demo;
        demo.run();
    }
    // Standard output stays free for the program's own output once the terminal is given back.
    restoreTerminal();
    std::printf("demo done\n");
    return 0;
}

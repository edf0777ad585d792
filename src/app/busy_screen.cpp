// The screen while a scan or a load runs: frames paced by a clock, input taken between them.
#include "app/busy_screen.h"

#include "tv/program.h"

namespace {

using namespace std::chrono_literals;

constexpr os::Clock::Duration frameInterval = 1000ms / 30;

// Input taken in one frame at most, so that a flood of events cannot hold up the work.
constexpr int eventsPerFrame = 64;

} // namespace

BusyScreen::BusyScreen(TProgram& program, const os::Clock& clock) : program(program), pacer(clock, frameInterval) {}

void BusyScreen::takeInput() {
    // The program's getEvent waits this long for input when none came; here it must not wait at all.
    struct NoWait {
        int saved = TProgram::eventTimeoutMs;
        NoWait() { TProgram::eventTimeoutMs = 0; }
        ~NoWait() { TProgram::eventTimeoutMs = saved; }
    } noWait;
    for (int i = 0; i < eventsPerFrame; ++i) {
        TEvent event;
        program.getEvent(event);
        if (event.what == evNothing) return;
        if (event.what == evKeyDown && (event.keyDown.keyCode == kbEsc || event.keyDown.keyCode == kbCtrlC)) {
            stop = true;
        } else if (event.what == evCommand && event.message.command == cmQuit) {
            // The status line has made a command of Alt-X.
            stop = true;
            quit = true;
        }
    }
}

// The screen while a scan or a load runs inside a command: painted at most about 30 times a second, and
// between paints it takes the input that came.
#pragma once

#include "os/clock.h"

class TProgram;

class BusyScreen {
public:
    BusyScreen(TProgram& program, const os::Clock& clock);

    // True when a frame is due (at most once per 1/30 s of the clock): the caller paints what changed and
    // then calls takeInput().
    bool frameDue() { return pacer.due(); }
    // Shows the screen and takes the input that came meanwhile, without waiting: a resize lays the screen
    // out again; Esc or Ctrl-C asks to stop, Alt-X to stop and end the program; other input is dropped.
    void takeInput();

    bool stopAsked() const { return stop; }
    bool quitAsked() const { return quit; }

private:
    TProgram& program;
    os::Pacer pacer;
    bool stop = false;
    bool quit = false;
};

// The event queue's switches: mouse suspension and timing of clicks.
#include "tv/events.h"

#include "tv/screen.h"
#include "tv/screen_driver.h"

bool TEventQueue::suspended = false;
unsigned TEventQueue::doubleDelay = 400;
unsigned TEventQueue::repeatDelay = 100;

void TEventQueue::suspend() {
    suspended = true;
    if (TScreen::driver) TScreen::driver->setMouseEnabled(false);
}

void TEventQueue::resume() {
    suspended = false;
    if (TScreen::driver) TScreen::driver->setMouseEnabled(true);
}

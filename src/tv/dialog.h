// TDialog: a gray, movable window run modally; Esc cancels and Enter presses the default button.
#pragma once

#include "tv/window.h"

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, std::string_view aTitle);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    bool valid(uint16_t command) override;
};

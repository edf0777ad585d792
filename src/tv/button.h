// TButton: a labelled button that raises its command when pressed by mouse, hot key, Space or Enter.
#pragma once

#include <string>
#include <string_view>

#include "tv/view.h"

enum : uint8_t {
    bfNormal = 0x00,
    bfDefault = 0x01,
    bfLeftJust = 0x02,
    bfBroadcast = 0x04,
    bfGrabFocus = 0x08
};

class TButton : public TView {
public:
    // The title may mark its hot key between '~'.
    TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags);
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;
    // Raises the command: as a command event, or with bfBroadcast as a broadcast to the owner.
    virtual void press();
    // A focused normal button takes the default role from the default button while it has the focus.
    void makeDefault(bool enable);

    std::string title;
    uint16_t command;
    uint8_t flags;
    bool amDefault;

private:
    void drawState(bool down);
    char hotKey() const;
};

// The desktop: the area between menu bar and status line where windows live, over a patterned background.
#pragma once

#include "tv/group.h"

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, TCellChar pattern);
    void draw() override;
    TPalette& getPalette() const override;

    TCellChar pattern;
};

class TDeskTop : public TGroup {
public:
    // CP437 light shade.
    static constexpr TCellChar defaultBkgrnd = 0xB0;

    explicit TDeskTop(const TRect& bounds);
    void handleEvent(TEvent& event) override;
    static TBackground* initBackground(TRect r);

    TBackground* background = nullptr;
};

// A group to stand at the top of a view tree in tests: selected, focused and exposed, with a palette that
// maps index i to attribute i, so a cell's attribute is the index that the view's palette chain reached.
#pragma once

#include <string>

#include "tv/group.h"
#include "tv/palette.h"
#include "tv/screen.h"
#include "tv/screen_driver.h"

class IdentityPaletteGroup : public TGroup {
public:
    explicit IdentityPaletteGroup(const TRect& bounds) : TGroup(bounds) {
        state |= sfActive | sfSelected | sfFocused;
        options |= ofSelectable;
        setState(sfExposed, true);
    }
    TPalette& getPalette() const override {
        static TPalette palette = [] {
            std::string entries;
            for (int i = 1; i < 128; ++i)
                entries.push_back(static_cast<char>(i));
            return TPalette(entries);
        }();
        return palette;
    }
    // Input comes straight from the screen driver.
    void getEvent(TEvent& event) override {
        if (!TScreen::driver || !TScreen::driver->pollEvent(event, 0)) event.what = evNothing;
    }
};

// TLabel: the caption of a dialog control; its hot key or a click on it focuses the control.
#pragma once

#include <string>
#include <string_view>

#include "tv/view.h"

// The text marks its hot letter between '~'. Alt with that letter, or the letter alone when no focused view
// took it (the post-process phase), focuses the link. The label is drawn highlighted while its link has the
// focus.
class TLabel : public TView {
public:
    TLabel(const TRect& bounds, std::string_view aText, TView* aLink);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void shutDown() override;

    std::string text;
    TView* link;
    bool light = false;

private:
    void focusLink(TEvent& event);
};

// The hot letter of a '~' text, upper case, or 0 when it has none.
char hotKey(std::string_view text);

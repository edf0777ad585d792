// The name filter's line below the identifier list: the text typed, with the number of names it matches.
#pragma once

#include "tv/inputline.h"

class IdentifierListBox;

// Edits as any input line and tells the pane of every change of the text. Enter and Esc end the editing
// (keep or clear the filter); the line stays in view, unfocusable, while a filter is kept.
class NameFilterLine : public TInputLine {
public:
    NameFilterLine(const TRect& bounds, IdentifierListBox& pane);

    void handleEvent(TEvent& event) override;
    void setState(uint16_t aState, bool enable) override;

private:
    IdentifierListBox& pane;
};

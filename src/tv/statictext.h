// TStaticText: fixed text, wrapped at word boundaries; a line starting with character 3 is centred.
#pragma once

#include <string>
#include <string_view>

#include "tv/view.h"

class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, std::string_view aText);
    void draw() override;
    TPalette& getPalette() const override;
    virtual std::string getText() const { return text; }

    std::string text;
};

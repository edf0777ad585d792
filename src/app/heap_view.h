// The free-memory indicator at the right end of the status line and the banner line over the menu bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/free_memory.h"
#include "tv/view.h"

// Shows the program's free-memory figure right-aligned in 12 columns, a 13th column blank. The figure is
// the gauge's; this view listens there and redraws only when the figure changed.
class HeapView : public TView {
public:
    HeapView(const TRect& bounds, os::FreeMemoryGauge& gauge);
    ~HeapView() override;

    void draw() override;
    // Takes the figure again; redraws when it changed.
    void update();

    std::int64_t shownFree = 0;
    std::int64_t currentFree = 0;
    std::string freeText;

private:
    void show(std::int64_t figure);

    os::FreeMemoryGauge& gauge;
};

// The 12-character field of a figure: right-aligned; a figure too wide for it is shown whole.
std::string freeFigureText(std::int64_t figure);

// The text drawBanner writes at column 10 of bannerView: 23 characters, ending at column 32.
inline constexpr std::string_view bannerText = "Brevant Cross Reference";
static_assert(bannerText.size() == 23);

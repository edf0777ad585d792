// The free-memory indicator and the banner text.
#include "app/heap_view.h"

#include <cstdio>

namespace {

constexpr std::uint8_t heapColor = 2;
constexpr int freeFieldWidth = 12;

} // namespace

// The %*lld field pads on the left to 12 columns, so 4096 becomes eight blanks and then "4096". A
// figure wider than 12 digits is written whole, and even the longest 64-bit value fits in the
// 32-byte buffer.
std::string freeFigureText(std::int64_t figure) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", freeFieldWidth, static_cast<long long>(figure));
    return text;
}

HeapView::HeapView(const TRect& bounds, os::FreeMemoryGauge& aGauge) : TView(bounds), gauge(aGauge) {
    currentFree = gauge.figure();
    freeText = freeFigureText(currentFree);
    // The gauge calls show with each figure it reports. The destructor sets an empty listener so
    // the gauge stops calling back into this view.
    gauge.setListener([this](std::int64_t figure) { show(figure); });
}

HeapView::~HeapView() {
    gauge.setListener({});
}

void HeapView::draw() {
    TDrawBuffer b;
    uint8_t color = mapColor(heapColor);
    // The whole width is blanked first, so the column past the 12-character field stays blank and
    // no leftover characters remain.
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(0, freeText, color, size.x);
    writeLine(0, 0, size.x, 1, b);
}

void HeapView::update() {
    gauge.refresh();
}

void HeapView::show(std::int64_t figure) {
    currentFree = figure;
    // A figure equal to the one shown last skips both formatting and the redraw.
    if (currentFree == shownFree) return;
    shownFree = currentFree;
    freeText = freeFigureText(shownFree);
    drawView();
}

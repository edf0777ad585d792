// Progress dialogs of scanning and loading: fixed texts and numbers written into the dialog.
#include "app/progress_dialogs.h"

#include "tv/screen.h"

namespace {

// Both dialogs are 49 columns wide; the frame needs room for its corners, the close box and a blank on
// each side of the title.
constexpr std::size_t titleWidth = 37;

// Colour entry 1 of the dialog's palette: its plain background colour.
constexpr std::uint8_t textColor = 1;

// A file's dialog changes its numbers only when the line count has gone this far past the one shown.
constexpr std::uint64_t lineStep = 50;

} // namespace

std::string shortenInMiddle(std::string_view text, std::size_t width) {
    static constexpr std::string_view ellipsis = "...";
    if (text.size() <= width) return std::string(text);
    if (width <= ellipsis.size()) return std::string(text.substr(0, width));
    std::size_t kept = width - ellipsis.size();
    std::size_t head = (kept + 1) / 2;
    std::size_t tail = kept - head;
    std::string shortened(text.substr(0, head));
    shortened += ellipsis;
    shortened += text.substr(text.size() - tail);
    return shortened;
}

std::optional<ScanNumbers> numbersShownAtEnd(const ScannedFile& file) {
    std::optional<ScanCounts> shown;
    std::uint64_t shownLine = 0;
    file.forEachNewLine([&](const ScanCounts& counts) {
        if (shownLine + lineStep - 1 >= counts.line) return;
        shownLine = counts.line;
        shown = counts;
    });
    if (!shown) return std::nullopt;
    const DatabaseTotals& before = file.before;
    return ScanNumbers{*shown,
                       {shown->line + before.lines, before.identifiers + shown->tokens,
                        shown->references + before.references}};
}

ScanProgressDialog::ScanProgressDialog(std::string_view fileName)
    : TDialog(TRect(15, 5, 64, 15), shortenInMiddle(fileName, titleWidth)) {}

void ScanProgressDialog::draw() {
    TDialog::draw();
    showLabels();
    if (shown) showNumbers(*shown);
}

void ScanProgressDialog::showLabels() {
    writeStr(4, 4, "Number of Lines: ", textColor);
    writeStr(4, 5, "Number of Tokens: ", textColor);
    writeStr(4, 6, "Number of References: ", textColor);
    writeStr(30, 2, "File     Total", textColor);
}

void ScanProgressDialog::showFile(std::string_view fileName, const std::optional<ScanNumbers>& numbers) {
    title = shortenInMiddle(fileName, titleWidth);
    shown = numbers;
    drawView();
}

void ScanProgressDialog::showNumbers(const ScanNumbers& numbers) {
    writeStr(30, 4, std::to_string(numbers.file.line), textColor);
    writeStr(30, 5, std::to_string(numbers.file.tokens), textColor);
    writeStr(30, 6, std::to_string(numbers.file.references), textColor);
    writeStr(40, 4, std::to_string(numbers.total.lines), textColor);
    writeStr(40, 5, std::to_string(numbers.total.identifiers), textColor);
    writeStr(40, 6, std::to_string(numbers.total.references), textColor);
}

LoadProgressDialog::LoadProgressDialog(std::string_view title)
    : TDialog(TRect(15, 4, 64, 12), shortenInMiddle(title, titleWidth)) {}

void LoadProgressDialog::draw() {
    TDialog::draw();
    showCaption();
    if (shownPercent) showPercent();
}

void LoadProgressDialog::showCaption() {
    writeStr(20, 4, "percent completed.", textColor);
}

void LoadProgressDialog::percentRead(int percent) {
    shownPercent = percent;
    showPercent();
    TScreen::flush();
}

void LoadProgressDialog::showPercent() {
    writeStr(14, 4, std::to_string(*shownPercent), textColor);
}

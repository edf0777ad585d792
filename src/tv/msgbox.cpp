// Message boxes built from a dialog, a static text and buttons.
#include "tv/msgbox.h"

#include <cstring>
#include <vector>

#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/statictext.h"

uint16_t messageBoxRect(const TRect& r, std::string_view msg, uint16_t aOptions) {
    static constexpr const char* titles[] = {"Warning", "Error", "Information", "Confirm"};
    static constexpr struct {
        uint16_t flag;
        const char* text;
        uint16_t command;
    } buttons[] = {
        {mfYesButton, "~Y~es", cmYes},
        {mfNoButton, "~N~o", cmNo},
        {mfOKButton, "O~K~", cmOK},
        {mfCancelButton, "Cancel", cmCancel},
    };
    TDeskTop* deskTop = TProgram::deskTop;
    // Without a desktop nothing is built, and the caller gets cmCancel.
    if (!deskTop) return cmCancel;
    // The low two bits pick the title: 0 Warning, 1 Error, 2 Information, 3 Confirmation.
    auto* dialog = new TDialog(r, titles[aOptions & 0x3]);
    dialog->insert(new TStaticText(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), msg));

    std::vector<TButton*> made;
    int x = 0;
    // Buttons are 10 wide and 12 apart, always in the order Yes, No, OK, Cancel; the first one
    // made is the default.
    for (const auto& b : buttons) {
        if (!(aOptions & b.flag)) continue;
        made.push_back(new TButton(TRect(x, dialog->size.y - 3, x + 10, dialog->size.y - 1), b.text,
                                   b.command, made.empty() ? bfDefault : bfNormal));
        x += 12;
    }
    // The row of buttons is centred.
    int shift = (dialog->size.x - (x - 2)) / 2;
    for (TButton* b : made) {
        b->origin.x += shift;
        dialog->insert(b);
    }
    dialog->selectNext(false);
    dialog->options |= ofCentered;
    uint16_t result = deskTop->execView(dialog);
    // The dialog ran modally, so it is deleted here once its result is known.
    delete dialog;
    return result;
}

uint16_t messageBox(std::string_view msg, uint16_t aOptions) {
    TRect r(0, 0, 40, 9);
    return messageBoxRect(r, msg, aOptions);
}

char* newStr(const char* s) {
    if (!s) return nullptr;
    // The terminating zero is counted and copied along with the text.
    size_t n = std::strlen(s) + 1;
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}

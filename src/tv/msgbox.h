// Message boxes: a small modal dialog with a text and standard buttons; and newStr.
#pragma once

#include <cstdint>
#include <string_view>

#include "tv/geometry.h"

// clang-format off
enum : uint16_t {
    mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002, mfConfirmation = 0x0003,
    mfYesButton = 0x0100, mfNoButton = 0x0200, mfOKButton = 0x0400, mfCancelButton = 0x0800,
    mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton, mfOKCancel = mfOKButton | mfCancelButton,
};
// clang-format on

// Shows msg (a leading character 3 centres a line) in a box titled by the kind of message in aOptions, with
// the buttons it names, modal in the desktop; returns cmOK, cmYes, cmNo or cmCancel (also when the box cannot
// be shown).
uint16_t messageBox(std::string_view msg, uint16_t aOptions);
uint16_t messageBoxRect(const TRect& r, std::string_view msg, uint16_t aOptions);

// A heap copy of s that the caller frees with delete[]; null for a null s.
char* newStr(const char* s);

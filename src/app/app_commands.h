// The program's own command numbers, in one table beside the framework's standard ones (tv/commands.h).
#pragma once

#include <cstdint>

// Numbers below 256 can be disabled by the framework; this program never disables its own, so even
// those stay available with no window open.
// clang-format off
enum : std::uint16_t {
    cmSave             = 80,   // File Save, F2: saveFile without forced dialog
    cmSaveAs           = 81,   // File Save as: saveFile with forced dialog
    cmNewDatabase      = 204,  // File New, F4
    cmVideoMode        = 205,  // system menu: VGA mode
    cmDatabaseChanged  = 208,  // sent to the desktop after a scan or load that succeeded
    cmSaveDatabase     = 209,  // sent to the desktop; infoPtr: the file name to write
    cmOpenDatabase     = 210,  // File Open XRef DataBase, F3
    cmFindIdentifier   = 211,  // broadcast by the viewer; infoPtr: a heap copy of a word, freed by the receiver
    cmAbout            = 212,  // system menu: About
    cmExitOutRef       = 214,  // File Exit Out Ref: listing to standard output, then exit 0
    cmFindAndRemember  = 215,  // as cmFindIdentifier, and the position goes into the history
    cmAddSource        = 1001, // Misc Add New Source to XRef DataBase, F8
    cmChangeDirectory  = 1005, // File Change dir
};
// clang-format on

// History lists of the file dialogs: every file dialog shares one, the change-directory dialog has its own.
inline constexpr int fileNameHistory = 100;
inline constexpr int directoryHistory = 1005;

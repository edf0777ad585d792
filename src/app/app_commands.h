// The application's command numbers, beside the framework's standard ones (tv/commands.h). The commands
// a database window takes stand in browser/browser_window.h (208, 209, 214), the viewer's word queries in
// viewer/file_viewer.h (211, 215).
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
    cmOpenDatabase     = 210,  // File Open XRef DataBase, F3
    cmAbout            = 212,  // system menu: About
    cmAddSource        = 1001, // Misc Add New Source to XRef DataBase, F8
    cmUpdate           = 1002, // Misc Update, F9: rescan what changed of the current database's sources
    cmChangeDirectory  = 1005, // File Change dir
};
// clang-format on

// History lists of the file dialogs: every file dialog shares one, the change-directory dialog has its own.
inline constexpr int fileNameHistory = 100;
inline constexpr int directoryHistory = 1005;

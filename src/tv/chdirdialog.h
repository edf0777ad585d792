// TChDirDialog: change the process's current directory by name or from a directory tree.
#pragma once

#include <string>

#include "tv/dialog.h"
#include "tv/listbox.h"

class TInputLine;

enum : uint16_t { cdNormal = 0x0000, cdNoLoadDir = 0x0001, cdHelpButton = 0x0002 };

// The path from the root down to a directory, then the directory's subdirectories, drawn as a tree.
// Owns its collection. Enter or a double click broadcasts cmListItemSelected to the dialog.
class TDirListBox : public TListBox {
public:
    TDirListBox(const TRect& bounds, TScrollBar* aScrollBar);
    ~TDirListBox() override;

    std::string getText(ccIndex item, int maxLen) override;
    void handleEvent(TEvent& event) override;
    // Lists dir and focuses its row.
    void newDirectory(const std::string& dir);
    // The directory of an item.
    std::string pathOf(ccIndex item) const;

    std::string directory;
};

class TChDirDialog : public TDialog {
public:
    TChDirDialog(uint16_t aOptions, int histId);

    void handleEvent(TEvent& event) override;
    // On OK: changes the current directory to the one named, or refuses with a message.
    bool valid(uint16_t command) override;

    TInputLine* dirInput;
    TDirListBox* dirList;

private:
    void showDirectory(const std::string& dir);
    std::string startDirectory;
};

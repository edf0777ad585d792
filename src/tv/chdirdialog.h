// TChDirDialog: change the process's current directory by name or from a directory tree.
#pragma once

#include <string>
#include <vector>

#include "tv/dialog.h"
#include "tv/listbox.h"

class TInputLine;

enum : uint16_t { cdNormal = 0x0000, cdNoLoadDir = 0x0001, cdHelpButton = 0x0002 };

// The rows of a directory tree: the text drawn and the directory each stands for.
class TDirListModel : public TListModel {
public:
    struct Line {
        std::string text;
        std::string path;
    };
    ccIndex itemCount() const override { return static_cast<ccIndex>(lines.size()); }
    std::string itemText(ccIndex item, int) const override { return lines[static_cast<size_t>(item)].text; }

    std::vector<Line> lines;
};

// The path from the root down to a directory, then the directory's subdirectories, drawn as a tree.
// Enter or a double click broadcasts cmListItemSelected to the dialog.
class TDirListBox : public TListBox {
public:
    TDirListBox(const TRect& bounds, TScrollBar* aScrollBar);

    void handleEvent(TEvent& event) override;
    // Lists dir and focuses its row.
    void newDirectory(const std::string& dir);
    // The directory of an item.
    std::string pathOf(ccIndex item) const;

    std::string directory;

private:
    TDirListModel tree;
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

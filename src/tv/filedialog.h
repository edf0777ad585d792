// TFileDialog: choose a file by name, wildcard or from a directory listing; the result is a full path.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tv/collections.h"
#include "tv/dialog.h"
#include "tv/sortedlistbox.h"

class TInputLine;
struct DirEntry;

// Commands of the file dialogs. They stay inside the dialog (or end it), so their numbers only need to
// differ from the framework's own.
enum : uint16_t {
    cmFileOpen = 1101,
    cmFileReplace = 1102,
    cmFileClear = 1103,
    cmFileInit = 1104,
    cmChangeDir = 1105,
    cmRevert = 1106,
    // Broadcasts of the file list to its dialog (info: the DirEntry).
    cmFileFocused = 1107,
    cmFileDoubleClicked = 1108,
};

// Buttons and behaviour of a TFileDialog.
enum : uint16_t {
    fdOKButton = 0x0001,
    fdOpenButton = 0x0002,
    fdReplaceButton = 0x0004,
    fdClearButton = 0x0008,
    fdHelpButton = 0x0010,
    fdNoLoadDir = 0x0100,
};

// DirEntry items in the order of readDirectory: directories ("..") first, then files, each by name.
class TFileCollection : public TSortedCollection {
public:
    TFileCollection() : TSortedCollection(16, 16) {}
    ~TFileCollection() override;
    int compare(const void* key1, const void* key2) const override;
    DirEntry* entry(ccIndex index) const { return static_cast<DirEntry*>(at(index)); }

protected:
    void freeItem(void* item) override;
};

// The entries of a directory listing as a list shows them: directories with a trailing "/"; typed text is
// looked up among the file names.
class TFileListModel : public TSortedListModel {
public:
    ccIndex itemCount() const override;
    std::string itemText(ccIndex item, int maxLen) const override;
    ccIndex firstNotLess(std::string_view text) const override;

    std::unique_ptr<TFileCollection> files;
};

// The directory listing of a file dialog, in two columns. Typed letters search the file names.
class TFileList : public TSortedListBox {
public:
    TFileList(const TRect& bounds, TScrollBar* aScrollBar);

    void focusItem(ccIndex item) override;
    void selectItem(ccIndex item) override;
    // On receiving the focus the list offers its focused entry too, so that Enter acts on what is shown.
    void setState(uint16_t aState, bool enable) override;
    void readDirectory(const std::string& directory, const std::string& wildCard);
    TFileCollection* files() const { return listing.files.get(); }

private:
    TFileListModel listing;
};

// The directory and wildcard shown, and the name, size and time of the focused entry.
class TFileInfoPane : public TView {
public:
    explicit TFileInfoPane(const TRect& bounds);
    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    std::string directory;
    std::string wildCard;
    std::string focusedName;
};

class TFileDialog : public TDialog {
public:
    // aWildCard may carry a directory ("src/*.c"); without one the current directory is listed.
    TFileDialog(std::string_view aWildCard, std::string_view aTitle, std::string_view inputName,
                uint16_t aOptions, int histId);

    void handleEvent(TEvent& event) override;
    // Accepting a name that holds a wildcard changes the filter, one that names a directory enters it;
    // both keep the dialog open. A name in a directory that does not exist is refused with a message.
    bool valid(uint16_t command) override;
    // The full path of the name in the input line.
    std::string getFileName() const;

    TInputLine* fileName;
    TFileList* fileList;
    TFileInfoPane* infoPane;
    std::string wildCard;
    std::string directory;

private:
    void changeDirectory(const std::string& aDirectory, const std::string& aWildCard);
};

// TFileDialog with its file list and info pane.
#include "tv/filedialog.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "os/source_names.h"
#include "tv/button.h"
#include "tv/dir_entries.h"
#include "tv/history.h"
#include "tv/inputline.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/scrollbar.h"

namespace fs = std::filesystem;

namespace {

// Paths on Linux have no fixed limit; this bounds what a user can type.
constexpr int maxPathInput = 4096;

// Falls back to "/" when the working directory cannot be read, so the dialog always has a
// directory to start from.
std::string currentDirectory() {
    std::error_code error;
    fs::path cwd = fs::current_path(error);
    return error ? std::string("/") : cwd.string();
}

// The error_code overload makes a missing path or a permission failure come back as false instead
// of throwing.
bool isDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

// ---- TFileCollection

TFileCollection::~TFileCollection() {
    shutDown();
}

void TFileCollection::freeItem(void* item) {
    // Every item was allocated with new DirEntry in TFileList::readDirectory.
    delete static_cast<DirEntry*>(item);
}

int TFileCollection::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const DirEntry*>(key1);
    const auto* b = static_cast<const DirEntry*>(key2);
    // Directories rank before files; within a group ".." comes first, then names compare byte by
    // byte. For example "..", "src" (directories) and "a.c" (a file) sort as "..", "src", "a.c".
    if (a->isDirectory != b->isDirectory) return a->isDirectory ? -1 : 1;
    if ((a->name == "..") != (b->name == "..")) return a->name == ".." ? -1 : 1;
    return a->name.compare(b->name);
}

// ---- TFileList

ccIndex TFileListModel::itemCount() const {
    // There is no collection until a directory has been read, for instance under fdNoLoadDir.
    return files ? files->getCount() : 0;
}

std::string TFileListModel::itemText(ccIndex item, int) const {
    // An index outside the listing yields an empty string.
    if (!files || item < 0 || item >= files->getCount()) return {};
    const DirEntry* entry = files->entry(item);
    return entry->isDirectory ? entry->name + "/" : entry->name;
}

ccIndex TFileListModel::firstNotLess(std::string_view text) const {
    if (!files) return 0;
    // The key is marked as a file, so compare ranks it after every directory and typed text can
    // only land among the files.
    DirEntry key;
    key.name = text;
    key.isDirectory = false;
    ccIndex index = files->getCount();
    files->search(&key, index);
    return index;
}

TFileList::TFileList(const TRect& bounds, TScrollBar* aScrollBar) : TSortedListBox(bounds, 2, aScrollBar) {}

// Each focus change is broadcast to the owning dialog, whose group broadcast reaches the info pane
// as well as the dialog's own handleEvent.
void TFileList::focusItem(ccIndex item) {
    TSortedListBox::focusItem(item);
    if (files() && item >= 0 && item < files()->getCount())
        message(owner, evBroadcast, cmFileFocused, files()->entry(item));
}

void TFileList::setState(uint16_t aState, bool enable) {
    TSortedListBox::setState(aState, enable);
    if (aState == sfFocused && enable && files() && focused < files()->getCount())
        message(owner, evBroadcast, cmFileFocused, files()->entry(focused));
}

// The base selectItem is not called; choosing an item only raises cmFileDoubleClicked, which the
// dialog turns into cmFileOpen.
void TFileList::selectItem(ccIndex item) {
    if (files() && item >= 0 && item < files()->getCount())
        message(owner, evBroadcast, cmFileDoubleClicked, files()->entry(item));
}

void TFileList::readDirectory(const std::string& directory, const std::string& wildCard) {
    // Entries are appended at the end in the order ::readDirectory yields them. The old collection
    // is freed when the new one replaces it, before newList is called.
    auto fresh = std::make_unique<TFileCollection>();
    for (DirEntry& entry : ::readDirectory(directory, wildCard))
        fresh->atInsert(fresh->getCount(), new DirEntry(std::move(entry)));
    listing.files = std::move(fresh);
    newList(&listing);
}

// ---- TFileInfoPane

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {
    // TGroup::doHandleEvent filters on eventMask, so without this bit the cmFileFocused broadcasts
    // would never arrive.
    eventMask |= evBroadcast;
}

TPalette& TFileInfoPane::getPalette() const {
    static TPalette palette("\x1E", 1);
    return palette;
}

void TFileInfoPane::draw() {
    const uint8_t color = mapColor(1);
    TDrawBuffer b;
    // A long path keeps its end, where the names that matter are.
    std::string path = fullPath(directory, wildCard);
    // One blank column is kept at each side. With size.x 47 the room is 45, and a path 60 cells
    // wide has its first 15 cells skipped.
    const int room = size.x - 2;
    const int excess = strwidth(path) - room;
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(1, path, color, room, excess > 0 ? excess : 0);
    writeLine(0, 0, size.x, 1, b);

    b.moveChar(0, ' ', color, size.x);
    // The second line stays blank when nothing is focused or stat fails.
    struct stat info {};
    if (!focusedName.empty() && ::stat(fullPath(directory, focusedName).c_str(), &info) == 0) {
        char when[32] = "";
        std::tm local{};
        const std::time_t mtime = info.st_mtime;
        // If localtime_r fails, when stays empty and no time is shown.
        if (localtime_r(&mtime, &local)) std::strftime(when, sizeof when, "%b %d, %Y  %H:%M", &local);
        const std::string sizeText = S_ISDIR(info.st_mode) ? "Directory" : std::to_string(info.st_size);
        // Fields are laid out from the right: the time ends at column size.x - 2, the size sits
        // two columns before it, and the name gets whatever is left. With size.x 47, a 19-byte
        // time and "1234", the time starts at 27, the size at 21, and the name is cut to 19 cells
        // from column 1.
        const int right = size.x - 1 - static_cast<int>(std::strlen(when));
        const int sizeX = right - 2 - static_cast<int>(sizeText.size());
        b.moveStr(1, focusedName, color, std::max(0, sizeX - 2));
        b.moveStr(std::max(1, sizeX), sizeText, color);
        b.moveStr(std::max(1, right), when, color);
    }
    // The same buffer fills every row below the first.
    writeLine(0, 1, size.x, size.y - 1, b);
}

void TFileInfoPane::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmFileFocused && event.message.infoPtr) {
        focusedName = static_cast<const DirEntry*>(event.message.infoPtr)->name;
        drawView();
    }
}

// ---- TFileDialog

TFileDialog::TFileDialog(std::string_view aWildCard, std::string_view aTitle, std::string_view inputName,
                         uint16_t aOptions, int histId)
    : TDialog(TRect(15, 1, 64, 20), aTitle) {
    options |= ofCentered;

    // maxPathInput bounds what can be typed into the input line.
    fileName = new TInputLine(TRect(3, 3, 31, 4), maxPathInput);
    insert(fileName);
    insert(new TLabel(TRect(2, 2, 3 + cstrlen(inputName), 3), inputName, fileName));
    insert(new THistory(TRect(31, 3, 34, 4), fileName, histId));

    auto* bar = new TScrollBar(TRect(3, 14, 34, 15));
    insert(bar);
    fileList = new TFileList(TRect(3, 6, 34, 14), bar);
    insert(fileList);
    insert(new TLabel(TRect(2, 5, 8, 6), "~F~iles", fileList));

    struct ButtonSpec {
        uint16_t option;
        const char* title;
        uint16_t command;
    } const buttons[] = {
        {fdOpenButton, "~O~pen", cmFileOpen},
        {fdOKButton, "O~K~", cmFileOpen},
        {fdReplaceButton, "~R~eplace", cmFileReplace},
        {fdClearButton, "~C~lear", cmFileClear},
        {0, "Cancel", cmCancel},
        {fdHelpButton, "Help", cmHelp},
    };
    int y = 3;
    bool first = true;
    // Buttons are stacked three rows apart from row 3. An entry with option 0 (Cancel) is always
    // shown, and the first button inserted becomes the default. With fdOKButton | fdHelpButton, OK
    // is at row 3, Cancel at 6 and Help at 9.
    for (const auto& button : buttons) {
        if (button.option != 0 && !(aOptions & button.option)) continue;
        insert(new TButton(TRect(35, y, 46, y + 2), button.title, button.command, first ? bfDefault : bfNormal));
        first = false;
        y += 3;
    }

    infoPane = new TFileInfoPane(TRect(1, 16, 48, 18));
    insert(infoPane);

    const std::string start = fullPath(currentDirectory(), aWildCard.empty() ? "*" : aWildCard);
    const fs::path startPath(start);
    directory = startPath.parent_path().string();
    wildCard = startPath.filename().string();
    infoPane->directory = directory;
    infoPane->wildCard = wildCard;
    // Under fdNoLoadDir the list stays empty until changeDirectory reads a directory.
    if (!(aOptions & fdNoLoadDir)) fileList->readDirectory(directory, wildCard);
    fileName->setText(wildCard);
    selectNext(false);
}

std::string TFileDialog::getFileName() const {
    return fullPath(directory, fileName->text());
}

void TFileDialog::changeDirectory(const std::string& aDirectory, const std::string& aWildCard) {
    directory = aDirectory;
    wildCard = aWildCard;
    infoPane->directory = directory;
    infoPane->wildCard = wildCard;
    // The old focused name is cleared so the pane does not describe an entry of the previous
    // listing.
    infoPane->focusedName.clear();
    fileList->readDirectory(directory, wildCard);
    infoPane->drawView();
    fileName->setText(wildCard);
}

void TFileDialog::handleEvent(TEvent& event) {
    TDialog::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
        case cmFileOpen:
        case cmFileReplace:
        case cmFileClear:
            // endModal sets the group's endState; TGroup::execute then asks valid, which can
            // refuse and keep the dialog running.
            endModal(event.message.command);
            clearEvent(event);
            break;
        default:
            break;
        }
    } else if (event.what == evBroadcast && event.message.infoPtr) {
        const auto* entry = static_cast<const DirEntry*>(event.message.infoPtr);
        // The input line is overwritten only while the file list is the selected view, so text
        // being typed into the input line is left alone.
        if (event.message.command == cmFileFocused && fileList->getState(sfSelected)) {
            // A focused directory offers itself with the filter, so that accepting it enters it.
            fileName->setText(entry->isDirectory ? entry->name + "/" + wildCard : entry->name);
        } else if (event.message.command == cmFileDoubleClicked) {
            fileName->setText(entry->isDirectory ? entry->name + "/" + wildCard : entry->name);
            // The double click is queued as cmFileOpen, so it takes the same endModal and valid
            // path as the Open button; infoPtr is cleared because a command carries no entry.
            event.what = evCommand;
            event.message.command = cmFileOpen;
            event.message.infoPtr = nullptr;
            putEvent(event);
            clearEvent(event);
        }
    }
}

bool TFileDialog::valid(uint16_t command) {
    // These commands skip the name checks.
    if (command == cmValid || command == cmCancel || command == cmFileClear) return TDialog::valid(command);
    const std::string name = getFileName();
    const fs::path path(name);
    const std::string base = path.filename().string();
    // A name without a parent part is checked against "/".
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : "/";
    if (fileName->text().empty() || os::holdsWildcard(base)) {
        if (!isDirectory(parent)) {
            messageBox("No such directory: " + parent, mfError | mfOKButton);
            return false;
        }
        changeDirectory(parent, fileName->text().empty() ? wildCard : base);
        // Returning false makes TGroup::execute go on reading events, so the dialog stays open.
        return false;
    }
    if (isDirectory(name)) {
        // Entering a directory keeps the current filter.
        changeDirectory(name, wildCard);
        return false;
    }
    if (!isDirectory(parent)) {
        messageBox("No such directory: " + parent, mfError | mfOKButton);
        return false;
    }
    // The history keeps full paths, so that a name chosen here is found from any directory.
    fileName->setText(name);
    // The broadcast goes out after the input line holds the full path; the base checks still
    // decide whether the dialog ends.
    message(this, evBroadcast, cmRecordHistory, nullptr);
    return TDialog::valid(command);
}

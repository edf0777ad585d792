// TChDirDialog and its directory tree.
#include "tv/chdirdialog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "tv/button.h"
#include "tv/dir_entries.h"
#include "tv/filedialog.h"
#include "tv/history.h"
#include "tv/inputline.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/scrollbar.h"

namespace fs = std::filesystem;

namespace {

// Falls back to the root when the current directory cannot be read, so callers always get an
// absolute path.
std::string currentDirectory() {
    std::error_code error;
    fs::path cwd = fs::current_path(error);
    return error ? std::string("/") : cwd.string();
}

} // namespace

// ---- TDirListBox

TDirListBox::TDirListBox(const TRect& bounds, TScrollBar* aScrollBar) : TListBox(bounds, 1, aScrollBar) {}

// Any index outside the rows, including -1 for an empty list, gives the listed directory itself.
std::string TDirListBox::pathOf(ccIndex item) const {
    return item >= 0 && item < tree.itemCount() ? tree.lines[static_cast<size_t>(item)].path : directory;
}

void TDirListBox::handleEvent(TEvent& event) {
    // Enter is taken only when the list has rows. Clearing the event stops TDialog from turning
    // the same Enter into a cmDefault broadcast. With an empty list, Enter goes on to TListBox and
    // then to the dialog.
    if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter && range > 0) {
        selectItem(focused);
        clearEvent(event);
        return;
    }
    TListBox::handleEvent(event);
}

void TDirListBox::newDirectory(const std::string& dir) {
    // A relative dir is resolved against "/", not against the process's current directory.
    directory = fullPath("/", dir);
    std::vector<TDirListModel::Line> lines;
    // The ancestors, each a step further in.
    std::string path = "/";
    size_t depth = 0;
    lines.push_back({"/", "/"});
    // Example: for "/usr/lib" the rows are "/", "└─usr" (path /usr, depth 0) and "  └─lib" (path
    // /usr/lib, depth 1). The loop leaves depth at 2, which is the indent of the children.
    for (const auto& part : fs::path(directory).relative_path()) {
        path = fullPath(path, part.string());
        lines.push_back({std::string(depth * 2, ' ') + "└─" + part.string(), path});
        ++depth;
    }
    // The last ancestor row is the directory itself. Its index is taken before the children are
    // appended, so the focus lands on it.
    const auto current = static_cast<ccIndex>(lines.size() - 1);
    std::vector<DirEntry> children = readDirectory(directory, "*");
    // Only subdirectories are kept. ".." is dropped because the ancestor rows already lead upward.
    // Hidden directories never appear, since "*" does not start with '.'.
    std::erase_if(children, [](const DirEntry& e) { return !e.isDirectory || e.name == ".."; });
    for (size_t i = 0; i < children.size(); ++i) {
        // The last child gets the closing corner and the others a tee, so the drawn branch stops
        // at the final subdirectory.
        const char* branch = i + 1 < children.size() ? "├─" : "└─";
        lines.push_back(
            {std::string(depth * 2, ' ') + branch + children[i].name, fullPath(directory, children[i].name)});
    }
    // The rows are replaced before newList, so the list box takes its new range from the new
    // model.
    tree.lines = std::move(lines);
    newList(&tree);
    focusItem(current);
}

// ---- TChDirDialog

TChDirDialog::TChDirDialog(uint16_t aOptions, int histId)
    : TDialog(TRect(16, 2, 64, 20), "Change Directory"), startDirectory(currentDirectory()) {
    options |= ofCentered;

    dirInput = new TInputLine(TRect(3, 3, 30, 4), 4096);
    insert(dirInput);
    insert(new TLabel(TRect(2, 2, 17, 3), "Directory ~n~ame", dirInput));
    insert(new THistory(TRect(30, 3, 33, 4), dirInput, histId));

    auto* bar = new TScrollBar(TRect(32, 6, 33, 16));
    insert(bar);
    dirList = new TDirListBox(TRect(3, 6, 32, 16), bar);
    insert(dirList);
    insert(new TLabel(TRect(2, 5, 17, 6), "Directory ~t~ree", dirList));

    insert(new TButton(TRect(35, 6, 45, 8), "O~K~", cmOK, bfDefault));
    insert(new TButton(TRect(35, 9, 45, 11), "~C~hdir", cmChangeDir, bfNormal));
    insert(new TButton(TRect(35, 12, 45, 14), "~R~evert", cmRevert, bfNormal));
    if (aOptions & cdHelpButton) insert(new TButton(TRect(35, 15, 45, 17), "Help", cmHelp, bfNormal));

    if (!(aOptions & cdNoLoadDir))
        showDirectory(startDirectory);
    else
        dirInput->setText(startDirectory);
    selectNext(false);
}

void TChDirDialog::showDirectory(const std::string& dir) {
    dirInput->setText(dir);
    dirList->newDirectory(dir);
}

void TChDirDialog::handleEvent(TEvent& event) {
    // The base handling runs first. Only events it left uncleared are looked at below.
    TDialog::handleEvent(event);
    const bool chdirCommand = event.what == evCommand && event.message.command == cmChangeDir;
    const bool listChoice = event.what == evBroadcast && event.message.command == cmListItemSelected &&
                            event.message.infoPtr == dirList;
    if (chdirCommand || listChoice) {
        // Chdir and a pick in the tree both only show the focused row's directory. The process's
        // directory changes only on OK, in valid.
        showDirectory(dirList->pathOf(dirList->focused));
        clearEvent(event);
    } else if (event.what == evCommand && event.message.command == cmRevert) {
        // Revert goes back to the directory that was current when the dialog was built.
        showDirectory(startDirectory);
        clearEvent(event);
    }
}

bool TChDirDialog::valid(uint16_t command) {
    // Commands other than OK go to TDialog::valid, which always accepts cmCancel.
    if (command != cmOK) return TDialog::valid(command);
    // The typed text is resolved against the process's current directory, not the tree's. For
    // example, "src" while in /work becomes /work/src.
    const std::string path = fullPath(currentDirectory(), dirInput->text());
    if (::chdir(path.c_str()) != 0) {
        messageBox(std::string("Cannot change to ") + path + ": " + std::strerror(errno),
                   mfError | mfOKButton);
        // Focus returns to the input line, and returning false keeps the dialog open.
        dirInput->select();
        return false;
    }
    // On success the input line shows the absolute path, and the broadcast asks history views to
    // record it.
    dirInput->setText(path);
    message(this, evBroadcast, cmRecordHistory, nullptr);
    return TDialog::valid(command);
}

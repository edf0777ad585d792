// The file commands of XrefApp: open and save databases, add sources, change directory.
#include <optional>
#include <string>

#include "app/progress_dialogs.h"
#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "os/file_status.h"
#include "os/source_names.h"
#include "tv/chdirdialog.h"
#include "tv/desktop.h"
#include "tv/filedialog.h"
#include "tv/msgbox.h"
#include "tv/screen.h"
#include "xref/model.h"
#include "xref/scan_driver.h"

namespace {

// Runs a dialog modally in the desktop and answers its file name, or nothing when it was cancelled.
// The dialog is destroyed either way.
std::optional<std::string> askFileName(TFileDialog* dialog) {
    std::optional<std::string> name;
    if (deskTop->execView(dialog) != cmCancel) name = dialog->getFileName();
    delete dialog;
    return name;
}

TFileDialog* fileDialog(std::string_view wildcard, std::string_view title, std::uint16_t button) {
    return new TFileDialog(wildcard, title, "~N~ame", button, fileNameHistory);
}

} // namespace

namespace {

// Told of every line of the file being scanned: the dialog's numbers, and in diagnostic mode the
// free-memory figure at each line.
class ScanDisplay : public ScanObserver {
public:
    ScanDisplay(ScanProgressDialog& dialog, XrefApp& app) : dialog(dialog), app(app) {}
    void lineScanned(const ScanCounts& file, const XrefDatabase& database) override {
        dialog.lineScanned(file, database);
        if (app.diagnosticMode()) app.heapView->update();
    }

private:
    ScanProgressDialog& dialog;
    XrefApp& app;
};

} // namespace

void XrefApp::openDatabaseFile(const std::string& name) {
    auto* dialog = new LoadProgressDialog("Retrieving " + name);
    BrowserWindow* window = newWindow();
    if (!window) {
        delete dialog;
        return;
    }
    deskTop->insert(dialog);
    dialog->showCaption();
    // The load runs inside this command: show the dialog now, not at the next pass of the event loop.
    TScreen::flush();
    bool loaded = window->retrieveDatabase(name, dialog);
    delete dialog;
    if (loaded) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
}

void XrefApp::openDatabaseDialog() {
    auto* dialog = fileDialog("*.brv", "Retrieve XRef DataBase", fdOpenButton);
    if (validView(dialog)) {
        if (auto name = askFileName(dialog)) openDatabaseFile(*name);
    }
    if (diagnosticMode_ && current_) writeTopLineText(std::to_string(current_->database.identifierCount()));
}

void XrefApp::addSourceFile(const std::string& name) {
    if (!current_) return;
    auto* dialog = new ScanProgressDialog(name);
    if (!validView(dialog)) return;
    deskTop->insert(dialog);
    dialog->showLabels();
    TScreen::flush();
    ScanDisplay display(*dialog, *this);
    auto failure = scanSourceFile(current_->database, name, {&display, &memory_});
    // A failure is shown while the dialog still names the file.
    if (failure && failure->fault == ScanFault::memoryReserve) outOfMemoryExit();
    if (failure) errorBox(failure->message);
    delete dialog;
    if (!failure) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
}

void XrefApp::addSourceDialog() {
    auto* dialog = fileDialog("*.*", "Open a File", fdOpenButton);
    if (!validView(dialog)) return;
    auto name = askFileName(dialog);
    if (!name) return;
    if (!current_) newWindow();
    if (current_) addSourceFile(*name);
}

void XrefApp::saveFile(bool askName) {
    // With no current window there is no name to read or store: nothing is asked and nothing saved.
    if (!current_) return;
    std::string name = current_->fileName;
    for (bool ask = askName || name.empty();; ask = true) {
        if (ask) {
            auto chosen = askFileName(fileDialog("*.brv", "Save As", fdOKButton));
            if (!chosen || !current_) return;
            name = *chosen;
        }
        // Another file under the name is replaced only when the user says so; No asks for another name.
        if (!os::fileIdentity(name) || os::isDirectory(name) || current_->isOwnFile(name) ||
            confirmOverwrite(name))
            break;
    }
    current_->fileName = name;
    message(deskTop, evCommand, cmSaveDatabase, nullptr);
}

bool XrefApp::confirmOverwrite(const std::string& name) {
    return messageBox("Overwrite " + name + "?", mfConfirmation | mfYesButton | mfNoButton) == cmYes;
}

void XrefApp::changeDir() {
    auto* dialog = new TChDirDialog(0, directoryHistory);
    if (!validView(dialog)) return;
    deskTop->execView(dialog);
    delete dialog;
}

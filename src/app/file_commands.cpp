// The file commands of XrefApp: open and save databases, add sources, change directory.
#include <optional>
#include <string>

#include "app/services.h"
#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "scan/progress_dialogs.h"
#include "scan/scan_driver.h"
#include "tv/chdirdialog.h"
#include "tv/desktop.h"
#include "tv/filedialog.h"
#include "tv/screen.h"
#include "xref/model.h"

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

void XrefApp::openDatabaseFile(const std::string& name) {
    auto* dialog = new LoadProgressDialog("Retrieving " + name);
    loadProgress = dialog;
    BrowserWindow* window = newWindow();
    if (!window) {
        loadProgress = nullptr;
        delete dialog;
        return;
    }
    deskTop->insert(dialog);
    dialog->showCaption();
    // The load runs inside this command: show the dialog now, not at the next pass of the event loop.
    TScreen::flush();
    bool loaded = window->retrieveDatabase(name);
    loadProgress = nullptr;
    delete dialog;
    if (loaded) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
}

void XrefApp::openDatabaseDialog() {
    auto* dialog = fileDialog("*.brv", "Retrieve XRef DataBase", fdOpenButton);
    if (validView(dialog)) {
        if (auto name = askFileName(dialog)) openDatabaseFile(*name);
    }
    if (diagnosticMode && currentWindow) writeTopLineText(std::to_string(currentDatabase->identifierCount()));
}

void XrefApp::addSourceFile(const std::string& name) {
    if (!currentWindow) return;
    auto* dialog = new ScanProgressDialog(name);
    if (!validView(dialog)) return;
    scanProgress = dialog;
    deskTop->insert(dialog);
    dialog->showLabels();
    TScreen::flush();
    bool scanned = scanSourceFile(name);
    scanProgress = nullptr;
    delete dialog;
    if (scanned) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
}

void XrefApp::addSourceDialog() {
    auto* dialog = fileDialog("*.*", "Open a File", fdOpenButton);
    if (!validView(dialog)) return;
    auto name = askFileName(dialog);
    if (!name) return;
    if (!currentWindow) newWindow();
    if (currentWindow) addSourceFile(*name);
}

void XrefApp::saveFile(bool askName) {
    // With no current window there is no name to read or store: nothing is asked and nothing saved.
    if (!currentWindow) return;
    if (askName || currentFileName->empty()) {
        auto name = askFileName(fileDialog("*.brv", "Save As", fdOKButton));
        if (!name) return;
        *currentFileName = *name;
    }
    message(deskTop, evCommand, cmSaveDatabase, currentFileName);
}

void XrefApp::changeDir() {
    auto* dialog = new TChDirDialog(0, directoryHistory);
    if (!validView(dialog)) return;
    deskTop->execView(dialog);
    delete dialog;
}

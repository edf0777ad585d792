// The file commands of XrefApp: open and save databases, add sources, change directory.
#include <optional>
#include <string>

#include "app/busy_screen.h"
#include "app/progress_dialogs.h"
#include "app/xref_app.h"
#include "browser/browser_window.h"
#include "os/file_status.h"
#include "os/ordered_work.h"
#include "os/source_names.h"
#include "tv/chdirdialog.h"
#include "tv/desktop.h"
#include "tv/filedialog.h"
#include "tv/msgbox.h"
#include "tv/screen.h"
#include "xref/model.h"
#include "xref/scan_driver.h"
#include "xref/update.h"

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

// Told of every file of a scan: between files the screen gets its frames, in which the dialog shows the
// file just done as its own dialog would at its end, and Esc may stop the scan. A file that failed is shown
// in the dialog under its error box, as a scan of that file alone would.
class ScanDisplay : public ScanObserver {
public:
    ScanDisplay(ScanProgressDialog& dialog, BusyScreen& screen, XrefApp& app)
        : dialog(dialog), screen(screen), app(app) {}

    bool fileDone(const ScannedFile& file) override {
        done = file.position + 1;
        if (file.failure) {
            dialog.showFile(file.name, std::nullopt);
            app.errorBox(file.failure->message);
        }
        if (screen.frameDue()) {
            if (!file.failure) dialog.showFile(file.name, numbersShownAtEnd(file));
            screen.takeInput();
        }
        return !screen.stopAsked();
    }

    // Files of the scan done (recorded or failed) so far.
    std::size_t done = 0;

private:
    ScanProgressDialog& dialog;
    BusyScreen& screen;
    XrefApp& app;
};

// The load's percentages go to its dialog; between records the screen gets its frames, in which Esc may
// stop the load.
class LoadDisplay : public LoadObserver {
public:
    LoadDisplay(LoadProgressDialog& dialog, BusyScreen& screen) : dialog(dialog), screen(screen) {}

    void percentRead(int percent) override { dialog.percentRead(percent); }
    bool keepLoading() override {
        if (screen.frameDue()) screen.takeInput();
        return !screen.stopAsked();
    }

private:
    LoadProgressDialog& dialog;
    BusyScreen& screen;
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
    BusyScreen screen(*this, *clock_);
    LoadDisplay display(*dialog, screen);
    bool loaded = window->retrieveDatabase(name, &display);
    delete dialog;
    if (screen.stopAsked()) {
        // Half a database would look whole: a stopped load leaves no window behind.
        window->close();
        if (screen.quitAsked())
            endAfterWork();
        else
            noticeBox("Loading cancelled: the database was not opened.");
        return;
    }
    if (loaded) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
}

void XrefApp::openDatabaseDialog() {
    auto* dialog = fileDialog("*.brv", "Retrieve XRef DataBase", fdOpenButton);
    if (validView(dialog)) {
        if (auto name = askFileName(dialog)) openDatabaseFile(*name);
    }
    if (diagnosticMode_ && current_) writeTopLineText(std::to_string(current_->database.identifierCount()));
}

void XrefApp::addSourceFiles(const std::vector<std::string>& names) {
    if (!current_ || names.empty()) return;
    auto* dialog = new ScanProgressDialog(names.front());
    if (!validView(dialog)) return;
    deskTop->insert(dialog);
    TScreen::flush();
    BusyScreen screen(*this, *clock_);
    ScanDisplay display(*dialog, screen, *this);
    current_->noteRecordsMade(os::currentTime());
    auto failures = scanSourceFiles(current_->database, names, coreCount(), {&display, &memory_});
    // Read failures were shown as they came; the memory reserve ends the program while the dialog stands.
    if (!failures.empty() && failures.back().fault == ScanFault::memoryReserve) outOfMemoryExit();
    delete dialog;
    if (failures.size() < display.done) message(deskTop, evCommand, cmDatabaseChanged, nullptr);
    if (screen.quitAsked())
        endAfterWork();
    else if (screen.stopAsked() && display.done < names.size())
        noticeBox("Scan cancelled: " + std::to_string(display.done) + " of " + std::to_string(names.size()) +
                  " files scanned.");
}

void XrefApp::addSourceDialog() {
    auto* dialog = fileDialog("*.*", "Open a File", fdOpenButton);
    if (!validView(dialog)) return;
    auto name = askFileName(dialog);
    if (!name) return;
    if (!current_) newWindow();
    if (current_) addSourceFile(*name);
}

void XrefApp::updateDatabase() {
    if (!current_) return;
    BrowserWindow& window = *current_;
    std::int64_t startedAt = os::currentTime();
    // Files gone from the disk are dropped; the others are rescanned when they changed.
    std::vector<std::string> names;
    for (std::uint32_t k = 0; k < window.database.fileCount(); ++k) {
        const char* name = window.database.files.entry(k)->name;
        if (os::lastWriteTime(name)) names.emplace_back(name);
    }
    UpdatePlan plan(storedFilesOf(window.database), std::move(names),
                    UpdatePlan::suspectFromFor(window.recordsMadeAt, window.database.definitionsKnown));
    XrefDatabase scanned;
    if (!plan.toScan().empty()) {
        auto* dialog = new ScanProgressDialog(plan.toScan().front());
        if (!validView(dialog)) return;
        deskTop->insert(dialog);
        TScreen::flush();
        BusyScreen screen(*this, *clock_);
        ScanDisplay display(*dialog, screen, *this);
        auto failures = scanForUpdate(plan, scanned, coreCount(), {&display, &memory_});
        // Read failures were shown as they came; the memory reserve ends the program while the dialog stands.
        if (!failures.empty() && failures.back().fault == ScanFault::memoryReserve) outOfMemoryExit();
        delete dialog;
        if (screen.quitAsked()) {
            endAfterWork();
            return;
        }
        // Half an update would mix old and new: a stopped one changes nothing.
        if (screen.stopAsked() && display.done < plan.toScan().size()) {
            noticeBox("Update cancelled: the database was left as it was.");
            return;
        }
    }
    if (!plan.changesNothing()) window.applyUpdate(plan, scanned, startedAt);
    const UpdateCounts& c = plan.counts();
    noticeBox(std::string("\3") +
              (plan.changesNothing() ? "Up to date"
               : plan.reordered()    ? "Rebuilt"
                                     : "Updated") +
              "\n\3" + std::to_string(c.rescanned) + " rescanned, " + std::to_string(c.added) + " added\n\3" +
              std::to_string(c.dropped) + " dropped, " + std::to_string(c.kept) + " kept");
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

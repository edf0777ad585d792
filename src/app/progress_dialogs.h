// The two modeless dialogs shown while a source file is scanned or a database file is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tv/dialog.h"
#include "xref/database_file.h"
#include "xref/scan_driver.h"

// Shortens text to at most width characters by putting "..." in its middle, so both ends stay readable.
std::string shortenInMiddle(std::string_view text, std::size_t width);

// What the scanning dialog shows in its File and Total columns: a file's counts at one newline delivery,
// and the database's lines, identifiers and references there.
struct ScanNumbers {
    ScanCounts file;
    DatabaseTotals total;
};

// The numbers a file's scanning dialog shows once the file is recorded: those of the last newline delivery
// at which the line count had gone at least 50 past the count shown before (0 at first); none when it
// never did. The identifier total counts only the new identifiers found up to that delivery.
std::optional<ScanNumbers> numbersShownAtEnd(const ScannedFile& file);

// Running counts of lines, new identifiers and references of one file and of the whole current database.
// It takes no input: the scan runs inside one command and the dialog only shows. One dialog serves a scan
// of many files; each time it is shown it stands as a file's own dialog would.
class ScanProgressDialog : public TDialog {
public:
    // Bounds (15,5)-(64,15); the title is the source file name as handed to the scan.
    explicit ScanProgressDialog(std::string_view fileName);

    // The frame, the four fixed texts and the numbers shown, so that a resize repaints it whole.
    void draw() override;
    // Shows the dialog of `fileName` with `numbers` in its columns (none: the fixed texts alone).
    void showFile(std::string_view fileName, const std::optional<ScanNumbers>& numbers);

private:
    // The four fixed texts.
    void showLabels();
    void showNumbers(const ScanNumbers& numbers);

    std::optional<ScanNumbers> shown;
};

// The percentage of a database file read so far.
class LoadProgressDialog : public TDialog, public LoadObserver {
public:
    // Bounds (15,4)-(64,12); the title is "Retrieving " and the database file name.
    explicit LoadProgressDialog(std::string_view title);

    // The frame, the caption and the percentage shown last, so that a resize repaints it whole.
    void draw() override;
    // Writes "percent completed.".
    void showCaption();
    void percentRead(int percent) override;

private:
    void showPercent();

    std::optional<int> shownPercent;
};

// The two modeless dialogs shown while a source file is scanned or a database file is loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/dialog.h"
#include "xref/database_file.h"
#include "xref/scan_driver.h"

// Shortens text to at most width characters by putting "..." in its middle, so both ends stay readable.
std::string shortenInMiddle(std::string_view text, std::size_t width);

// Running counts of lines, new identifiers and references of one file and of the whole current database.
// It takes no input: the scan runs inside one command and the dialog only writes into its own area.
class ScanProgressDialog : public TDialog, public ScanObserver {
public:
    // Bounds (15,5)-(64,15); the title is the source file name as handed to the scan.
    explicit ScanProgressDialog(std::string_view fileName);

    // Writes the four fixed texts once; a later redraw of the dialog does not write them again.
    void showLabels();
    // Changes the numbers only when the line count has gone at least 50 past the value shown last.
    void lineScanned(const ScanCounts& file, const XrefDatabase& database) override;

    std::uint64_t shownLine = 0;
};

// The percentage of a database file read so far.
class LoadProgressDialog : public TDialog, public LoadObserver {
public:
    // Bounds (15,4)-(64,12); the title is "Retrieving " and the database file name.
    explicit LoadProgressDialog(std::string_view title);

    void draw() override;
    // Writes "percent completed."; also part of every redraw.
    void showCaption();
    void percentRead(int percent) override;
};

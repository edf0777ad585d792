// The scan driver's two hooks, which turn one file's token stream into a compact record of identifier
// occurrences and line starts; the record is applied to a database afterwards (scan_driver.h).
#pragma once

#include "scan/byte_source.h"
#include "scan/definition_classifier.h"
#include "scan/line_start_table.h"
#include "scan/source_scanner.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Everything a file's scan leaves for the database, in the order the hooks were called. It depends on
// nothing but the file's bytes, so files can be scanned apart (even at the same time) and their records
// applied one after another with the same result as scanning them in turn. Each distinct identifier of
// the file is kept once, so the database looks a name up once per file, not once per occurrence.
struct FileScanRecord {
    struct Name {
        std::uint64_t hash;  // identifierHash of the text
        std::uint32_t start; // into `nameText`
        std::uint32_t length;
        std::uint32_t firstOccurrence; // into `occurrences`
    };
    struct Occurrence {
        std::uint32_t name; // into `names`
        std::uint32_t line;
    };
    // One delivery of a newline: the line before it, the offset just past it, and how many occurrences
    // were recorded before the delivery (which places it among them).
    struct LineStart {
        std::uint32_t line;
        std::uint32_t offset;
        std::uint32_t occurrencesBefore;
    };

    std::string nameText;    // the distinct identifier texts back to back
    std::vector<Name> names; // in order of first occurrence
    std::vector<Occurrence> occurrences;
    // Indexes into `occurrences` of those that define their identifier, in no particular order.
    std::vector<std::uint32_t> definitions;
    std::vector<LineStart> lineStarts;
    std::uint32_t lineCount = 0; // newlines in the file
    std::int64_t lastWriteTime = 0; // of the file read, as its entry stamps it; 0 when unknown

    // Made from the above once the scan has ended, so that the database takes each name's references and
    // the file's line starts in one piece each: the lines of every name's occurrences in order, grouped
    // by name, and the line-start table exactly as inserting every delivery in turn makes it.
    std::vector<std::uint32_t> groupedLines;
    // Name n's lines are groupedLines[groupStarts[n]..groupStarts[n + 1]).
    std::vector<std::uint32_t> groupStarts;
    // The places in groupedLines of the definitions, ascending, each once.
    std::vector<std::uint32_t> groupedDefinitions;
    LineStartTable lineStartTable;
    std::span<const std::uint32_t> linesOf(std::uint32_t name) const {
        return std::span(groupedLines).subspan(groupStarts[name], groupStarts[name + 1] - groupStarts[name]);
    }
    // Makes the four above (recordScan does, once the scan has ended).
    void group();

    void clear();
    std::string_view nameOf(const Occurrence& occurrence) const { return textOf(names[occurrence.name]); }
    std::string_view textOf(const Name& name) const {
        return std::string_view(nameText).substr(name.start, name.length);
    }
    // The index in `names` of `text`, added when new.
    std::uint32_t intern(std::string_view text);

private:
    void growIndex();
    // Open addressing over `names`: index + 1, 0 for an empty slot; at most half full.
    std::vector<std::uint32_t> slots;
    // Where group() puts each name's next line (kept for its capacity).
    std::vector<std::uint32_t> cursors;
};

// The token hook follows block and line comments and keeps each identifier outside them; the line hook
// keeps each newline delivery. Beside that the hook follows comments as a C compiler does (a `//` inside a
// block comment is comment, a `/*` inside a line comment too) and tells the definition classifier every
// token outside them.
class ScanRecorder {
public:
    explicit ScanRecorder(FileScanRecord& record) : record_(record), classifier_(record.definitions) {}

    static constexpr bool takesOtherRuns = true;

    void noteOtherRun(std::string_view run, std::uint32_t currentLine) {
        noteLine(currentLine);
        if (codeComment == 0) classifier_.punctuation(run, currentLine);
    }

    void noteToken(TokenKind kind, std::string_view tokenText, std::uint32_t currentLine) {
        noteLine(currentLine);
        switch (kind) {
        case tkIdentifier: {
            std::uint32_t occurrence = DefinitionClassifier::noOccurrence;
            if (commentMode == 0) {
                occurrence = static_cast<std::uint32_t>(record_.occurrences.size());
                addOccurrence(tokenText, currentLine);
            }
            if (codeComment == 0) classifier_.identifier(tokenText, currentLine, occurrence);
            break;
        }
        case tkKeyword:
            if (codeComment == 0) classifier_.keyword(tokenText, currentLine);
            break;
        case tkLiteral:
        case tkNumber:
            if (codeComment == 0) classifier_.value(currentLine);
            break;
        case tkOther:
            if (codeComment == 0) classifier_.punctuation(tokenText, currentLine);
            break;
        case tkCommentOpen:
        case tkLineCommentOpen:
            commentMode = kind;
            if (codeComment == 0) codeComment = kind;
            break;
        case tkCommentClose:
            if (commentMode == tkCommentOpen) commentMode = 0;
            if (codeComment == tkCommentOpen) codeComment = 0;
            break;
        case tkLineCommentClose:
            // A quote, a newline and a quote: the newline ends a line comment.
            if (commentMode == tkLineCommentOpen) commentMode = 0;
            if (codeComment == tkLineCommentOpen)
                codeComment = 0;
            else if (codeComment == 0)
                classifier_.value(currentLine);
            break;
        default:
            break;
        }
    }

    // Offsets fit 32 bits: the driver refuses larger files and the file source stops at 4 GiB.
    void noteNewLine(std::uint32_t currentLine, std::uint64_t offset) {
        record_.lineStarts.push_back({currentLine, static_cast<std::uint32_t>(offset),
                                      static_cast<std::uint32_t>(record_.occurrences.size())});
    }

    // 0 outside comments, tkCommentOpen inside a block comment, tkLineCommentOpen inside a line comment.
    std::uint8_t commentMode = 0;
    // currentLine at the previous token. Starting each file at 0 is as good as carrying it over: the
    // first token of a file cannot find a line comment to end.
    std::uint32_t lastTokenLine = 0;

private:
    // A line comment ends at the first token of a later line.
    void noteLine(std::uint32_t currentLine) {
        if (currentLine != lastTokenLine) {
            lastTokenLine = currentLine;
            if (commentMode == tkLineCommentOpen) commentMode = 0;
            if (codeComment == tkLineCommentOpen) codeComment = 0;
        }
    }

    // Comments as a C compiler reads them, for the classifier: the values of commentMode.
    std::uint8_t codeComment = 0;
    void addOccurrence(std::string_view name, std::uint32_t line) {
        record_.occurrences.push_back({record_.intern(name), line});
    }

    FileScanRecord& record_;
    DefinitionClassifier classifier_;
};

// Scans `source` to its end (or its first NUL byte) into `record`, which is emptied first but keeps its
// capacity, so one record serves file after file. Touches no program-wide state.
void recordScan(ByteSource& source, FileScanRecord& record,
                std::size_t bufferSize = SourceScanner::defaultBufferSize);

// Tells the occurrences that define an identifier from those that use it, from one file's token stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A small state machine over the tokens outside comments, in the spirit of ctags and cscope: brace and
// parenthesis depth, the declaration being read and the preprocessor line. It never reads the bytes
// again and never looks ahead: a name whose role shows only later (a function name at the `{` after its
// parameters) is marked when that comes.
//
// Definitions: the name after `#define`; a function name at file scope whose parameter list is followed
// by `{` (K&R parameter declarations and attributes may stand between); a struct, union, enum (or class)
// tag followed by `{`; an enumerator; the name a typedef declares, also in `(*name)(...)` form; a
// variable declared at file scope without `extern`. Every other occurrence is a use. Code inside `#if 0`
// is read like any other; after `#else` or `#elif` the braces and the declaration go back to where they
// stood at the `#if`, and after `#endif` they stand as the first branch that closed what it opened left
// them (else as the first branch did); when the first branch leaves a brace open (alternative openings of
// one body), the other branches are not read.
class DefinitionClassifier {
public:
    // Occurrence indexes of the definitions found are appended to `definitions`, in no particular order.
    explicit DefinitionClassifier(std::vector<std::uint32_t>& definitions);
    ~DefinitionClassifier();
    DefinitionClassifier(const DefinitionClassifier&) = delete;
    DefinitionClassifier& operator=(const DefinitionClassifier&) = delete;

    // Stands for the occurrence of a name in code that the scan does not record.
    static constexpr std::uint32_t noOccurrence = UINT32_MAX;

    // The tokens outside comments in order, each with the line it ends on. Most stand in a plain statement
    // of a body or in the rest of a directive's line, where they change nothing but the place: those pass
    // here, inline.
    void identifier(std::string_view text, std::uint32_t line, std::uint32_t occurrence) {
        if (quiet_ == Quiet::statement ? text != "class" : inDirectiveLine(line))
            return place_.note(line, false);
        readIdentifier(text, line, occurrence);
    }
    void keyword(std::string_view text, std::uint32_t line) {
        // Only struct, union, enum and typedef declare in a body.
        if (quiet_ == Quiet::statement ? text[0] != 's' && text[0] != 'u' && text[0] != 'e' && text[0] != 't'
                                       : inDirectiveLine(line))
            return place_.note(line, false);
        readKeyword(text, line);
    }
    // A literal or a number.
    void value(std::uint32_t line) {
        if (quiet_ == Quiet::statement || inDirectiveLine(line)) return place_.note(line, false);
        readValue(line);
    }
    // One-character tokens standing together on one line, blanks included.
    void punctuation(std::string_view run, std::uint32_t line) {
        if (quiet_ == Quiet::statement ? passesQuietly(run, line, true)
                                       : inDirectiveLine(line) && passesQuietly(run, line, false))
            return;
        readPunctuation(run, line);
    }

    // Where the reading stands: the line of the last token, and what it was.
    struct Place {
        bool lineSeen = false;
        bool lineHasToken = false;
        bool lastWasBackslash = false;
        // The character just before the next, when the last token was one-character ones (a run may come
        // in pieces, and `!=` be cut between them); 0 after any other token.
        char lastCharacter = 0;
        std::uint32_t line = 0;

        // A token outside a directive that begins none.
        void note(std::uint32_t tokenLine, bool backslash) {
            lineSeen = true;
            line = tokenLine;
            lineHasToken = true;
            lastWasBackslash = backslash;
            lastCharacter = 0;
        }
    };

private:
    class Machine;

    // What the tokens after the last one the machine read may pass without it (see quiet_).
    enum class Quiet : std::uint8_t { no, statement, directive };

    // The rest of a directive's line: a later line may end the directive, which the machine tells.
    bool inDirectiveLine(std::uint32_t line) const {
        return quiet_ == Quiet::directive && line == place_.line;
    }

    // A run in a plain statement (`statement`, where only its parentheses count, kept in quietParen_ until
    // the machine reads again) or in a directive's line. False, with nothing changed, for a run of a
    // statement that the machine must read (a brace or a `#`).
    bool passesQuietly(std::string_view run, std::uint32_t line, bool statement) {
        std::uint32_t paren = quietParen_;
        char last = 0;
        for (char c : run) {
            switch (c) {
            case '{':
            case '}':
            case '#':
                if (statement) return false;
                break;
            case '(':
                ++paren;
                break;
            case ')':
                if (paren > 0) --paren;
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\f':
            case '\v':
                continue;
            default:
                break;
            }
            last = c;
        }
        if (statement) quietParen_ = paren;
        if (last != 0) place_.note(line, last == '\\');
        if (!run.empty()) place_.lastCharacter = run.back();
        return true;
    }

    template <class Read> void readThroughMachine(Read read);
    void readIdentifier(std::string_view text, std::uint32_t line, std::uint32_t occurrence);
    void readKeyword(std::string_view text, std::uint32_t line);
    void readValue(std::uint32_t line);
    void readPunctuation(std::string_view run, std::uint32_t line);

    Place place_;
    // Set after each token the machine read when the next ones are likely to change nothing: in a plain
    // statement of a body (no directive, no name waiting for its follower), where quietParen_ meanwhile
    // counts the parentheses; or in the rest of a directive's line.
    Quiet quiet_ = Quiet::no;
    std::uint32_t quietParen_ = 0;
    std::unique_ptr<Machine> machine_;
};

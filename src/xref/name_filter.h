// Finding identifiers by any part of their names: the pattern a user types, and a search through a
// database's names fast enough to answer every keystroke.
#pragma once

#include "xref/model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a user typed to find names. Without `*` and `?` it is a text that a name must contain anywhere;
// with them it is a pattern that the whole name must match, as a shell matches file names: `*` stands
// for any run of characters (none too), `?` for any one byte. ASCII letters match without regard to
// case. There is no escape: identifiers hold neither `*` nor `?`. The empty text matches every name.
class NamePattern {
public:
    explicit NamePattern(std::string_view text);

    // The text as typed.
    const std::string& text() const { return typed; }
    bool hasWildcards() const { return wildcards; }
    bool matches(std::string_view name) const;
    // As matches, for a name whose letters are folded to small ones already.
    bool matchesFolded(std::string_view name) const;
    // True when every name this pattern matches is matched by `wider` too, so that a search may check
    // only what `wider` found. Decided from the two texts; false when that is not certain.
    bool narrows(const NamePattern& wider) const;

    // For the search: the longest run of the pattern that every match contains as it stands (folded to
    // small letters), and the set of characters every match contains (see characterBit in the source).
    std::string_view longestLiteral() const { return literal; }
    std::uint64_t requiredCharacters() const { return required; }

private:
    std::string typed;
    std::string folded;
    bool wildcards = false;
    // The folded pattern cut at each `*` (a plain text stands for `*text*`): the first piece begins the
    // name and the last ends it, the others follow in order between; a single piece is the whole name.
    std::vector<std::string> pieces;
    std::size_t shortestMatch = 0;
    std::string literal;
    std::uint64_t required = 0;
};

// The names of a database's identifiers, folded to small letters side by side in list order, with the
// set of characters of each; and the answers found on the way to the last one, from which a narrower
// pattern starts. Building it reads every name once (where it lies, for a database read in place, whose
// records stay unread); a search then runs through memory at its full speed, on every core.
class NameFilter {
public:
    // The database must not change while the filter is used: positions refer to its identifiers as they
    // stand now. A damaged record met on the way ends the names before it, as it ends the database's
    // identifiers. Running out of memory throws std::bad_alloc.
    explicit NameFilter(const XrefDatabase& database);

    std::uint32_t nameCount() const { return static_cast<std::uint32_t>(characters.size()); }
    // Positions in list order of the identifiers whose names `pattern` matches; valid until the next find.
    const std::vector<std::uint32_t>& find(const NamePattern& pattern);

private:
    std::string_view name(std::uint32_t index) const {
        return {folded.data() + starts[index], starts[index + 1] - starts[index] - 1};
    }
    // Every name in [first, last) that `pattern` matches, appended to `out` in order.
    void searchNames(const NamePattern& pattern, std::uint32_t first, std::uint32_t last,
                     std::vector<std::uint32_t>& out) const;
    // The positions of `candidates` whose names `pattern` matches, appended to `out` in order.
    void checkNames(const NamePattern& pattern, const std::uint32_t* candidates, std::size_t count,
                    std::vector<std::uint32_t>& out) const;

    // Each name folded and ended by a 0x00; name i begins at starts[i], and starts[nameCount()] is the end.
    std::string folded;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint64_t> characters;
    // The answers for the texts typed on the way to the last one, each text beginning the next: typing on
    // narrows the nearest that the new pattern narrows, Backspace finds its answer here.
    struct Answer {
        NamePattern pattern;
        std::vector<std::uint32_t> found;
    };
    std::vector<Answer> answers;
    unsigned threads;
};

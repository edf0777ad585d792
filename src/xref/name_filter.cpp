// Names by any part: matching a pattern, and searching a database's folded names in shares on every core.
#include "xref/name_filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <thread>

namespace {

// Each byte folded to a small letter, and the bit of what it folds to in a set of characters: one bit for
// each small letter, digit and "_", one for every other byte. A name can match only a pattern whose
// required set its own set holds. Folding every byte of a large database's names goes through these.
struct ByteClasses {
    std::array<char, 256> folded;
    std::array<std::uint64_t, 256> bit;
};
constexpr std::uint64_t otherCharacters = std::uint64_t{1} << 37;
constexpr ByteClasses byteClasses = [] {
    ByteClasses table{};
    for (int c = 0; c < 256; ++c) {
        const int f = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        table.folded[static_cast<std::size_t>(c)] = static_cast<char>(f);
        table.bit[static_cast<std::size_t>(c)] = f >= 'a' && f <= 'z'   ? std::uint64_t{1} << (f - 'a')
                                                 : f >= '0' && f <= '9' ? std::uint64_t{1} << (26 + f - '0')
                                                 : f == '_'             ? std::uint64_t{1} << 36
                                                                        : otherCharacters;
    }
    return table;
}();
static_assert(byteClasses.folded['Q'] == 'q' && byteClasses.bit['Q'] == byteClasses.bit['q']);

char fold(char c) {
    return byteClasses.folded[static_cast<unsigned char>(c)];
}
std::uint64_t characterBit(char c) {
    return byteClasses.bit[static_cast<unsigned char>(c)];
}

// True when `piece` (`?` for any byte) stands in the folded `name` at `at`; the caller knows it fits.
bool pieceAt(std::string_view name, std::size_t at, std::string_view piece) {
    for (std::size_t k = 0; k < piece.size(); ++k)
        if (piece[k] != '?' && piece[k] != name[at + k]) return false;
    return true;
}

// Where `piece` first stands in the folded `name` from `from` on, ending by `end`; npos when nowhere.
std::size_t findPiece(std::string_view name, std::size_t from, std::size_t end, std::string_view piece) {
    if (piece.find('?') == std::string_view::npos) return name.substr(0, end).find(piece, from);
    for (; from + piece.size() <= end; ++from)
        if (pieceAt(name, from, piece)) return from;
    return std::string_view::npos;
}

// Eight places as loaded from memory, a byte each: the first whose byte is set, counted from the lowest
// address, and the bits of place `lane`.
int firstLane(std::uint64_t lanes) {
    return (std::endian::native == std::endian::little ? std::countr_zero(lanes) : std::countl_zero(lanes)) /
           8;
}
std::uint64_t laneBits(int lane) {
    return std::uint64_t{0xFF} << (std::endian::native == std::endian::little ? 8 * lane : 56 - 8 * lane);
}

// Finds a literal of two or more bytes in text: sixteen places at a time are tested for the literal's
// first and last byte at once, and only where both agree are the bytes between compared. memmem walks
// far slower through text where the first byte is frequent, as in names.
class LiteralScanner {
public:
    explicit LiteralScanner(std::string_view literal) : literal(literal) {
        for (int k = 0; k < 16; ++k) {
            firstBytes[k] = static_cast<unsigned char>(literal.front());
            lastBytes[k] = static_cast<unsigned char>(literal.back());
        }
    }

    // The first place at or after p where the literal lies wholly before end; end when there is none.
    const char* next(const char* p, const char* end) const {
        const std::size_t m = literal.size();
        while (end - p >= static_cast<std::ptrdiff_t>(16 + m - 1)) {
            Lanes atFirst;
            Lanes atLast;
            std::memcpy(&atFirst, p, 16);
            std::memcpy(&atLast, p + m - 1, 16);
            const Lanes both = reinterpret_cast<Lanes>((atFirst == firstBytes) & (atLast == lastBytes));
            // Each half's agreeing places as bytes of 0xFF, the first place in the lowest byte.
            std::uint64_t halves[2];
            std::memcpy(halves, &both, 16);
            for (int half = 0; half < 2; ++half) {
                for (std::uint64_t lanes = halves[half]; lanes != 0;) {
                    const int lane = firstLane(lanes);
                    const char* at = p + 8 * half + lane;
                    if (std::memcmp(at + 1, literal.data() + 1, m - 2) == 0) return at;
                    lanes &= ~laneBits(lane);
                }
            }
            p += 16;
        }
        for (; end - p >= static_cast<std::ptrdiff_t>(m); ++p)
            if (std::memcmp(p, literal.data(), m) == 0) return p;
        return end;
    }

private:
    using Lanes = unsigned char __attribute__((vector_size(16)));
    std::string_view literal;
    Lanes firstBytes;
    Lanes lastBytes;
};

// Below this many items a share is not worth a thread of its own.
constexpr std::size_t minimumShare = 1 << 16;

std::size_t sharesFor(std::size_t count, unsigned threads) {
    return std::clamp<std::size_t>(count / minimumShare, 1, threads);
}

// Calls work(share, begin, end) for `shares` consecutive shares of [0, count), each share after the first
// on a thread of its own. An exception from any share is passed on once every share has ended.
template <class Work> void shareOut(std::size_t count, std::size_t shares, Work work) {
    std::vector<std::exception_ptr> failures(shares);
    auto run = [&](std::size_t share) {
        try {
            work(share, count * share / shares, count * (share + 1) / shares);
        } catch (...) {
            failures[share] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t share = 1; share < shares; ++share)
            helpers.emplace_back(run, share);
        run(0);
    }
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// The positions that work(begin, end, out) finds in each share of [0, count), joined in order.
template <class Work> std::vector<std::uint32_t> gather(std::size_t count, unsigned threads, Work work) {
    std::vector<std::vector<std::uint32_t>> found(sharesFor(count, threads));
    shareOut(count, found.size(),
             [&](std::size_t share, std::size_t begin, std::size_t end) { work(begin, end, found[share]); });
    std::vector<std::uint32_t> joined = std::move(found[0]);
    for (std::size_t share = 1; share < found.size(); ++share)
        joined.insert(joined.end(), found[share].begin(), found[share].end());
    return joined;
}

// Checking the names of an earlier answer beats a fresh search of all names while that answer is at most
// this share of them (a check costs a few times what scanning past a name does).
constexpr std::size_t narrowingDivisor = 4;

} // namespace

NamePattern::NamePattern(std::string_view text) : typed(text) {
    wildcards = text.find_first_of("*?") != std::string_view::npos;
    for (char c : text)
        folded.push_back(fold(c));
    const std::string whole = wildcards ? folded : "*" + folded + "*";
    std::size_t start = 0;
    for (std::size_t end = 0; end <= whole.size(); ++end) {
        if (end < whole.size() && whole[end] != '*') continue;
        pieces.push_back(whole.substr(start, end - start));
        shortestMatch += pieces.back().size();
        start = end + 1;
    }
    // Every match holds each run of the pieces between `?`s as it stands, and all of their characters.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= whole.size(); ++i) {
        if (i < whole.size() && whole[i] != '*' && whole[i] != '?') {
            required |= characterBit(whole[i]);
            continue;
        }
        if (i - runStart > literal.size()) literal.assign(whole, runStart, i - runStart);
        runStart = i + 1;
    }
}

bool NamePattern::matches(std::string_view name) const {
    // Names are short: most fold on the stack.
    char buffer[256];
    std::string longer;
    char* lowered = buffer;
    if (name.size() > sizeof buffer) {
        longer.resize(name.size());
        lowered = longer.data();
    }
    std::transform(name.begin(), name.end(), lowered, fold);
    return matchesFolded({lowered, name.size()});
}

bool NamePattern::matchesFolded(std::string_view name) const {
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    if (pieces.size() == 1) return name.size() == first.size() && pieceAt(name, 0, first);
    if (name.size() < shortestMatch || !pieceAt(name, 0, first) ||
        !pieceAt(name, name.size() - last.size(), last))
        return false;
    // Each middle piece at its first place after the one before: any later place leaves less room.
    std::size_t from = first.size();
    const std::size_t end = name.size() - last.size();
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
        from = findPiece(name, from, end, pieces[k]);
        if (from == std::string_view::npos) return false;
        from += pieces[k].size();
    }
    return true;
}

bool NamePattern::narrows(const NamePattern& wider) const {
    // A plain text is in every name that holds a text containing it, or that a pattern beginning with it
    // matches. A pattern ending in `*` matches every name that a pattern beginning with it matches.
    if (!wider.wildcards)
        return wildcards ? folded.starts_with(wider.folded) : folded.find(wider.folded) != std::string::npos;
    return wildcards && wider.folded.ends_with('*') && folded.starts_with(wider.folded);
}

NameFilter::NameFilter(const XrefDatabase& database)
    : threads(std::max(1u, std::thread::hardware_concurrency())) {
    // The names are taken on one thread: a database read in place reads them where they lie, and damage
    // met there ends its identifiers before it, so the count may shrink on the way. They stay where they
    // are while they are folded on every core.
    std::vector<std::string_view> names;
    names.reserve(database.identifierCount());
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < database.identifierCount(); ++i) {
        const std::optional<std::string_view> name = database.nameAt(i);
        if (!name) break;
        names.push_back(*name);
        total += name->size() + 1;
    }
    // Offsets of 32 bits halve the table; 4 GiB of names is far beyond what memory holds besides.
    if (total > UINT32_MAX) throw std::bad_alloc();
    starts.resize(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
        starts[i + 1] = static_cast<std::uint32_t>(starts[i] + names[i].size() + 1);
    folded.resize(total);
    characters.resize(names.size());
    shareOut(names.size(), sharesFor(names.size(), threads),
             [&](std::size_t, std::size_t begin, std::size_t end) {
                 for (std::size_t i = begin; i < end; ++i) {
                     char* out = folded.data() + starts[i];
                     std::uint64_t set = 0;
                     for (char c : names[i]) {
                         *out = fold(c);
                         set |= characterBit(*out++);
                     }
                     characters[i] = set;
                 }
             });
}

void NameFilter::searchNames(const NamePattern& pattern, std::uint32_t first, std::uint32_t last,
                             std::vector<std::uint32_t>& out) const {
    const std::string_view literal = pattern.longestLiteral();
    if (literal.size() >= 2) {
        // The literal has no 0x00, so every place found lies inside one name.
        const LiteralScanner scanner(literal);
        const char* const text = folded.data();
        const char* const end = text + starts[last];
        std::uint32_t i = first;
        for (const char* at = scanner.next(text + starts[first], end); at != end;
             at = scanner.next(text + starts[i + 1], end)) {
            while (starts[i + 1] <= static_cast<std::size_t>(at - text))
                ++i;
            if (!pattern.hasWildcards() || pattern.matchesFolded(name(i))) out.push_back(i);
        }
        return;
    }
    // A text of at most one letter, digit or "_" is decided by the character sets alone.
    const std::uint64_t required = pattern.requiredCharacters();
    const bool decided = !pattern.hasWildcards() && required != otherCharacters;
    for (std::uint32_t i = first; i < last; ++i)
        if ((characters[i] & required) == required && (decided || pattern.matchesFolded(name(i))))
            out.push_back(i);
}

void NameFilter::checkNames(const NamePattern& pattern, const std::uint32_t* candidates, std::size_t count,
                            std::vector<std::uint32_t>& out) const {
    const std::uint64_t required = pattern.requiredCharacters();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t i = candidates[k];
        if ((characters[i] & required) == required && pattern.matchesFolded(name(i))) out.push_back(i);
    }
}

const std::vector<std::uint32_t>& NameFilter::find(const NamePattern& pattern) {
    // An answer for a text the new one does not begin with was deleted or edited away.
    while (!answers.empty() && !pattern.text().starts_with(answers.back().pattern.text()))
        answers.pop_back();
    if (!answers.empty() && answers.back().pattern.text() == pattern.text()) return answers.back().found;

    // The nearest answer the pattern narrows is the smallest.
    const auto wider = std::find_if(answers.rbegin(), answers.rend(),
                                    [&](const Answer& answer) { return pattern.narrows(answer.pattern); });
    std::vector<std::uint32_t> found;
    if (wider != answers.rend() && wider->found.size() <= nameCount() / narrowingDivisor) {
        const std::vector<std::uint32_t>& candidates = wider->found;
        found = gather(candidates.size(), threads, [&](std::size_t begin, std::size_t end, auto& out) {
            checkNames(pattern, candidates.data() + begin, end - begin, out);
        });
    } else {
        found = gather(nameCount(), threads, [&](std::size_t begin, std::size_t end, auto& out) {
            searchNames(pattern, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), out);
        });
    }
    answers.push_back({pattern, std::move(found)});

    // The answers kept for later keystrokes hold at most twice as many positions as there are names: the
    // largest of them go first.
    auto held = [&] {
        std::size_t total = 0;
        for (const Answer& answer : answers)
            total += answer.found.size();
        return total;
    };
    while (answers.size() > 1 && held() > 2 * std::size_t{nameCount()}) {
        answers.erase(
            std::max_element(answers.begin(), answers.end() - 1, [](const Answer& a, const Answer& b) {
                return a.found.size() < b.found.size();
            }));
    }
    return answers.back().found;
}

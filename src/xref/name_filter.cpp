// Names by any part: matching a pattern, and searching a database's folded names in shares on every core.
#include "xref/name_filter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A set of characters, one bit for each small letter, digit and "_", and one for every other byte. A
// name can match only a pattern whose required set its own set holds.
constexpr std::uint64_t otherCharacters = std::uint64_t{1} << 37;
std::uint64_t characterBit(char folded) {
    const auto c = static_cast<unsigned char>(folded);
    if (c >= 'a' && c <= 'z') return std::uint64_t{1} << (c - 'a');
    if (c >= '0' && c <= '9') return std::uint64_t{1} << (26 + c - '0');
    if (c == '_') return std::uint64_t{1} << 36;
    return otherCharacters;
}

// True when `name` (any case) holds the folded `text`.
bool containsFolded(std::string_view name, std::string_view text) {
    if (text.empty()) return true;
    for (std::size_t at = 0; at + text.size() <= name.size(); ++at) {
        std::size_t k = 0;
        while (k < text.size() && fold(name[at + k]) == text[k])
            ++k;
        if (k == text.size()) return true;
    }
    return false;
}

// True when the whole of `name` (any case) matches the folded `pattern`. On a mismatch the walk goes back
// to the last `*` and lets it take one more byte; a later `*` makes earlier ones final, so the walk is
// linear in practice.
bool matchesWhole(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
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
            std::uint64_t any[2];
            std::memcpy(any, &both, 16);
            if ((any[0] | any[1]) != 0) {
                for (int k = 0; k < 16; ++k)
                    if (both[k] != 0 && std::memcmp(p + k + 1, literal.data() + 1, m - 2) == 0) return p + k;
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

// Checking the names of the last answer beats a fresh search of all names while that answer is at most
// this share of them (a check costs a few times what scanning past a name does).
constexpr std::size_t narrowingDivisor = 4;

} // namespace

NamePattern::NamePattern(std::string_view text) : typed(text) {
    folded.reserve(text.size());
    std::string_view run;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? fold(text[i]) : '*';
        if (c == '*' || c == '?') {
            wildcards = wildcards || i < text.size();
            if (i - runStart > literal.size()) literal.assign(folded, runStart, i - runStart);
            runStart = i + 1;
        } else {
            required |= characterBit(c);
        }
        if (i < text.size()) folded.push_back(c);
    }
}

bool NamePattern::matches(std::string_view name) const {
    return wildcards ? matchesWhole(folded, name) : containsFolded(name, folded);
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
    const auto entries = database.identifiers();
    const std::size_t count = entries.size();
    starts.assign(count + 1, 0);
    characters.resize(count);
    const std::size_t shares = sharesFor(count, threads);
    shareOut(count, shares, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            characters[i] = std::strlen(entries[i]->name) + 1;
    });
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = static_cast<std::uint32_t>(total);
        total += characters[i];
        // Offsets of 32 bits halve the table; 4 GiB of names is far beyond what memory holds besides.
        if (total > UINT32_MAX) throw std::bad_alloc();
    }
    starts[count] = static_cast<std::uint32_t>(total);
    folded.resize(total);
    shareOut(count, shares, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            char* out = folded.data() + starts[i];
            std::uint64_t set = 0;
            for (const char* c = entries[i]->name; *c != '\0'; ++c) {
                *out = fold(*c);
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
            if (!pattern.hasWildcards() || pattern.matches(name(i))) out.push_back(i);
        }
        return;
    }
    // A text of at most one letter, digit or "_" is decided by the character sets alone.
    const std::uint64_t required = pattern.requiredCharacters();
    const bool decided = !pattern.hasWildcards() && required != otherCharacters;
    for (std::uint32_t i = first; i < last; ++i)
        if ((characters[i] & required) == required && (decided || pattern.matches(name(i)))) out.push_back(i);
}

void NameFilter::checkNames(const NamePattern& pattern, const std::uint32_t* candidates, std::size_t count,
                            std::vector<std::uint32_t>& out) const {
    const std::uint64_t required = pattern.requiredCharacters();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t i = candidates[k];
        if ((characters[i] & required) == required && pattern.matches(name(i))) out.push_back(i);
    }
}

const std::vector<std::uint32_t>& NameFilter::find(const NamePattern& pattern) {
    if (lastPattern && lastPattern->text() == pattern.text()) return lastFound;
    if (lastPattern && pattern.narrows(*lastPattern) && lastFound.size() <= nameCount() / narrowingDivisor) {
        lastFound = gather(lastFound.size(), threads, [&](std::size_t begin, std::size_t end, auto& out) {
            checkNames(pattern, lastFound.data() + begin, end - begin, out);
        });
    } else {
        lastFound = gather(nameCount(), threads, [&](std::size_t begin, std::size_t end, auto& out) {
            searchNames(pattern, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), out);
        });
    }
    lastPattern = pattern;
    return lastFound;
}

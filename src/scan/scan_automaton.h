// The scanner's constant tables: character classes, the deterministic automaton of the ten token rules,
// the rule each state accepts, and the reserved words.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// Token kinds handed to the token hook; the numbers double as the driver's comment-mode values.
enum TokenKind : std::uint8_t {
    tkLiteral = 2,
    tkKeyword = 5,
    tkIdentifier = 6,
    tkNumber = 12,
    tkCommentOpen = 13,
    tkCommentClose = 14,
    tkOther = 15,
    tkLineCommentClose = 16,
    tkLineCommentOpen = 17,
};

namespace scan_tables {

// The character sets the rules' bracket expressions tell apart. Bytes 128 to 255, CR and the other
// controls are all `Other`: no rule names them, so they only ever form single-character tokens.
enum CharClass : std::uint8_t {
    Nul, // end of input (or a NUL byte, which ends the input)
    NewLine,
    DoubleQuote,
    SingleQuote,
    Dot,
    Backslash,
    Digit,
    NumLetter, // A B C D E F L X a c d e x: may continue a number
    Bfl,       // b f l: continue a number and follow a backslash in a character constant
    Nrt,       // n r t: follow a backslash in a character constant
    Letter,    // the other letters and the underscore
    Slash,
    Star,
    Other,
    classCount
};

constexpr std::array<std::uint8_t, 256> makeClassMap() {
    std::array<std::uint8_t, 256> map{};
    for (auto& cls : map)
        cls = Other;
    for (int c = 'A'; c <= 'Z'; ++c)
        map[c] = Letter;
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = Letter;
    map['_'] = Letter;
    for (char c : std::string_view("ABCDEFLXacdex"))
        map[static_cast<unsigned char>(c)] = NumLetter;
    for (char c : std::string_view("bfl"))
        map[static_cast<unsigned char>(c)] = Bfl;
    for (char c : std::string_view("nrt"))
        map[static_cast<unsigned char>(c)] = Nrt;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = Digit;
    map[0] = Nul;
    map['\n'] = NewLine;
    map['"'] = DoubleQuote;
    map['\''] = SingleQuote;
    map['.'] = Dot;
    map['\\'] = Backslash;
    map['/'] = Slash;
    map['*'] = Star;
    return map;
}

inline constexpr std::array<std::uint8_t, 256> classMap = makeClassMap();
static_assert(classMap['\r'] == Other && classMap[0x80] == Other && classMap[0xFF] == Other);
static_assert(classMap['U'] == Letter && classMap['u'] == Letter && classMap['x'] == NumLetter);

// States of the automaton; None (0) is "no next state". A state's name says what has been read.
enum State : std::uint8_t {
    None,
    Start,
    Ident,        // identifier or reserved word
    Num,          // number
    Dots,         // a full stop, which may begin a number
    StrOpen,      // an opening double quote
    StrIn,        // inside a string
    StrBs,        // inside a string after a backslash, which may escape a closing quote
    StrClosed,    // a string just closed; another may touch it
    StrClosedIn,  // `\"`: the string is either closed or still open
    ChrOpen,      // an opening single quote
    ChrQ,         // `''`
    ChrBs,        // `'\`
    ChrNl,        // a quote and a newline
    ChrCh,        // one character of a character constant read, the closing quote expected
    ChrBsQ,       // `'\'`, complete, may go on to `'\''`
    ChrEnd,       // a complete character constant
    ChrNlQ,       // quote, newline, quote
    SlashS,       // `/`
    StarS,        // `*`
    CommentOpen,  // `/*`
    LineComment,  // `//`
    CommentClose, // `*/`
    OtherChar,    // any other single character
    stateCount
};

// A set of character classes, one bit per class.
using ClassSet = std::uint16_t;
constexpr ClassSet classes(std::initializer_list<CharClass> members) {
    ClassSet set = 0;
    for (auto cls : members)
        set = static_cast<ClassSet>(set | 1u << cls);
    return set;
}
constexpr ClassSet allClasses = (1u << classCount) - 1;
constexpr ClassSet allBut(std::initializer_list<CharClass> excluded) {
    return static_cast<ClassSet>(allClasses & ~classes(excluded));
}
constexpr ClassSet letters = classes({NumLetter, Bfl, Nrt, Letter});

struct Edge {
    State from;
    ClassSet on;
    State to;
};

// Every transition; a class a state has no edge for leads nowhere. NUL leads nowhere from any state.
inline constexpr Edge edges[] = {
    {Start, letters, Ident},
    {Start, classes({Digit}), Num},
    {Start, classes({Dot}), Dots},
    {Start, classes({DoubleQuote}), StrOpen},
    {Start, classes({SingleQuote}), ChrOpen},
    {Start, classes({Slash}), SlashS},
    {Start, classes({Star}), StarS},
    {Start, classes({Backslash, Other}), OtherChar},

    {Ident, letters | classes({Digit}), Ident},
    {Num, classes({Digit, NumLetter, Bfl, Dot}), Num},
    {Dots, classes({Digit}), Num},

    // Rule 3, `("([^"\n]|\\")*")+`: after a backslash a double quote both closes the string and stays in it.
    {StrOpen, classes({DoubleQuote}), StrClosed},
    {StrOpen, classes({Backslash}), StrBs},
    {StrOpen, allBut({Nul, NewLine, DoubleQuote, Backslash}), StrIn},
    {StrIn, classes({DoubleQuote}), StrClosed},
    {StrIn, classes({Backslash}), StrBs},
    {StrIn, allBut({Nul, NewLine, DoubleQuote, Backslash}), StrIn},
    {StrBs, classes({DoubleQuote}), StrClosedIn},
    {StrBs, classes({Backslash}), StrBs},
    {StrBs, allBut({Nul, NewLine, DoubleQuote, Backslash}), StrIn},
    {StrClosed, classes({DoubleQuote}), StrIn},
    {StrClosedIn, classes({DoubleQuote}), StrClosedIn},
    {StrClosedIn, classes({Backslash}), StrBs},
    {StrClosedIn, allBut({Nul, NewLine, DoubleQuote, Backslash}), StrIn},

    // Rule 2, `'([^'\\\n]|''|\\'?|\\[\\bflnrt])'`, and rule 9, quote newline quote.
    {ChrOpen, classes({SingleQuote}), ChrQ},
    {ChrOpen, classes({Backslash}), ChrBs},
    {ChrOpen, classes({NewLine}), ChrNl},
    {ChrOpen, allBut({Nul, NewLine, SingleQuote, Backslash}), ChrCh},
    {ChrQ, classes({SingleQuote}), ChrCh},
    {ChrBs, classes({SingleQuote}), ChrBsQ},
    {ChrBs, classes({Backslash, Bfl, Nrt}), ChrCh},
    {ChrNl, classes({SingleQuote}), ChrNlQ},
    {ChrCh, classes({SingleQuote}), ChrEnd},
    {ChrBsQ, classes({SingleQuote}), ChrEnd},

    {SlashS, classes({Star}), CommentOpen},
    {SlashS, classes({Slash}), LineComment},
    {StarS, classes({Slash}), CommentClose},
};

using Row = std::array<std::uint8_t, classCount>;

constexpr bool edgesAreDeterministic() {
    for (const auto& a : edges)
        for (const auto& b : edges)
            if (&a != &b && a.from == b.from && (a.on & b.on) != 0) return false;
    return true;
}
static_assert(edgesAreDeterministic(), "two edges of one state share a class");

constexpr std::array<Row, stateCount> makeTransitions() {
    std::array<Row, stateCount> table{};
    for (const auto& edge : edges)
        for (int cls = 0; cls < classCount; ++cls)
            if (edge.on & 1u << cls) table[edge.from][cls] = edge.to;
    return table;
}
// Dense: next state = transitions[state][class of the byte].
inline constexpr std::array<Row, stateCount> transitions = makeTransitions();

// The rule (1 to 10) a state accepts, 0 for none. Ident says 4; the reserved-word check after the match
// turns it into 1, which gives the same result as separate keyword states because an identifier state
// always goes on reading.
inline constexpr std::array<std::uint8_t, stateCount> acceptedRule = {
    /* None */ 0,        /* Start */ 0,       /* Ident */ 4,        /* Num */ 5,
    /* Dots */ 10,
    /* StrOpen */ 10,    /* StrIn */ 0,       /* StrBs */ 0,        /* StrClosed */ 3,
    /* StrClosedIn */ 3,
    /* ChrOpen */ 10,    /* ChrQ */ 0,        /* ChrBs */ 0,        /* ChrNl */ 0,
    /* ChrCh */ 0,
    /* ChrBsQ */ 2,      /* ChrEnd */ 2,      /* ChrNlQ */ 9,       /* SlashS */ 10,
    /* StarS */ 10,
    /* CommentOpen */ 6, /* LineComment */ 8, /* CommentClose */ 7, /* OtherChar */ 10,
};

// A state without a single transition ends its candidate without reading another character; every
// other state reads one more. How often a newline is delivered depends on exactly this.
constexpr std::array<bool, stateCount> makeReadsOn() {
    std::array<bool, stateCount> readsOn{};
    for (int s = 0; s < stateCount; ++s)
        for (auto next : transitions[s])
            readsOn[s] = readsOn[s] || next != None;
    return readsOn;
}
inline constexpr std::array<bool, stateCount> readsOn = makeReadsOn();

constexpr bool everyFirstStepAccepts() {
    for (int cls = 0; cls < classCount; ++cls) {
        auto next = transitions[Start][cls];
        if (next != None && acceptedRule[next] == 0) return false;
    }
    return true;
}
// So a candidate without a match is always a lone newline or the end of the input.
static_assert(everyFirstStepAccepts());
static_assert(transitions[Start][Nul] == None && transitions[Start][NewLine] == None);

constexpr bool nulEndsEveryCandidate() {
    for (int s = 0; s < stateCount; ++s)
        if (transitions[s][Nul] != None) return false;
    return true;
}
static_assert(nulEndsEveryCandidate());
static_assert(!readsOn[OtherChar] && !readsOn[ChrEnd] && readsOn[ChrQ] && readsOn[StrClosed]);

// Bytes that keep `state` where it is. The scanner runs through identifiers and numbers with these
// tables instead of the transition table; that is sound because neither state leads anywhere else.
constexpr std::array<bool, 256> makeStaysIn(State state) {
    std::array<bool, 256> stays{};
    for (int c = 0; c < 256; ++c)
        stays[c] = transitions[state][classMap[c]] == state;
    return stays;
}
constexpr bool onlyLoops(State state) {
    for (auto next : transitions[state])
        if (next != None && next != state) return false;
    return true;
}
static_assert(onlyLoops(Ident) && onlyLoops(Num) && acceptedRule[Ident] && acceptedRule[Num]);
static_assert(transitions[Start][Digit] == Num && transitions[Start][Letter] == Ident);
inline constexpr std::array<bool, 256> staysInIdent = makeStaysIn(Ident);
inline constexpr std::array<bool, 256> staysInNum = makeStaysIn(Num);
// Bytes that, at the start of a token, form a one-character token of their own.
constexpr std::array<bool, 256> makeSingleCharacterTokens() {
    std::array<bool, 256> single{};
    for (int c = 0; c < 256; ++c)
        single[c] = classMap[c] == Other || classMap[c] == Backslash;
    return single;
}
inline constexpr std::array<bool, 256> formsSingleCharacterToken = makeSingleCharacterTokens();
static_assert(!readsOn[OtherChar] && transitions[Start][Other] == OtherChar &&
              transitions[Start][Backslash] == OtherChar);

inline constexpr std::array<TokenKind, 11> kindOfRule = {
    tkOther, // unused: rules count from 1
    tkKeyword,     tkLiteral,      tkLiteral,         tkIdentifier,       tkNumber,
    tkCommentOpen, tkCommentClose, tkLineCommentOpen, tkLineCommentClose, tkOther,
};

inline constexpr std::array<std::string_view, 30> reservedWords = {
    "auto",  "break",  "case",   "char",   "continue", "default", "do",    "double",   "else",     "entry",
    "enum",  "extern", "float",  "for",    "goto",     "if",      "int",   "long",     "register", "return",
    "short", "sizeof", "static", "struct", "switch",   "typedef", "union", "unsigned", "void",     "while",
};

// Reserved words are found through a small perfect hash of length, first and last letter.
constexpr unsigned reservedSlot(std::string_view word) {
    return (word.size() + static_cast<unsigned char>(word.front()) * 5u +
            static_cast<unsigned char>(word.back()) * 15u) &
           63u;
}

constexpr std::array<std::string_view, 64> makeReservedSlots() {
    std::array<std::string_view, 64> slots{};
    for (auto word : reservedWords)
        slots[reservedSlot(word)] = word;
    return slots;
}
inline constexpr std::array<std::string_view, 64> reservedSlots = makeReservedSlots();

constexpr bool reservedSlotsAreDistinct() {
    for (auto word : reservedWords)
        if (reservedSlots[reservedSlot(word)] != word) return false;
    return true;
}
static_assert(reservedSlotsAreDistinct(), "the reserved-word hash must be collision-free");

// `word` is a nonempty identifier.
inline bool isReservedWord(std::string_view word) {
    if (word.size() < 2 || word.size() > 8) return false;
    std::string_view candidate = reservedSlots[reservedSlot(word)];
    // Most identifiers fail on the cheap tests before the comparison.
    return candidate.size() == word.size() && candidate.front() == word.front() && candidate == word;
}

} // namespace scan_tables

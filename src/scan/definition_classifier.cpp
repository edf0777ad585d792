// The definition classifier's state machine: scopes of braces, the declaration read in each, the
// preprocessor line and its conditionals.
#include "scan/definition_classifier.h"

#include <string_view>

namespace {

constexpr std::uint32_t none = DefinitionClassifier::noOccurrence;
// Deeper braces and conditionals are only counted: a file of nothing but `{` costs no memory.
constexpr std::size_t scopeLimit = 256;
constexpr std::size_t conditionalLimit = 64;

// What a pair of braces holds.
enum class Scope : std::uint8_t {
    file,        // the file itself
    open,        // extern "C" { } or namespace x { }: read like the file
    aggregate,   // a struct, union or class body: its declarations are members
    enumBody,    // enumerators
    function,    // a function body
    block,       // any other braces that hold statements
    initializer, // the braces of an initializer
};

enum class Tag : std::uint8_t {
    none,
    expectName, // after struct, union, enum or class
    named,      // after the tag's name: a `{` now defines it
};

// Between a K&R parameter list and the body.
enum class KnR : std::uint8_t {
    none,
    possible,     // the parameter list held only names
    declarations, // and a declaration follows it
};

// The declaration (or statement) being read in one scope. The first part lasts to the `;`, the second to
// the `,` that ends one declarator.
struct Declaration {
    bool started = false;
    bool typed = false; // a keyword, a name or a tag came before: a name now may be the declared one
    bool typedefSeen = false;
    bool externSeen = false;
    bool externLiteral = false; // extern "C"
    bool opensScope = false;    // namespace
    bool ignored = false;       // using
    std::uint32_t paren = 0;
    std::uint32_t bracket = 0;

    bool initializer = false; // after `=`: names are uses
    Tag tag = Tag::none;
    bool tagIsEnum = false;
    std::uint32_t tagParen = 0; // where the tag keyword stood
    std::uint32_t tagName = none;
    std::uint32_t plain = none;           // the last name read at the declaration's level
    bool plainFixed = false;              // an array's name: names after it are attributes
    std::uint32_t pointer = none;         // the name in `(*name)`
    std::uint32_t function = none;        // the first name after a type with a parameter list after it
    std::uint32_t untypedFunction = none; // the first name with a parameter list, typed or not
    KnR knr = KnR::none;
    std::uint32_t knrWords = 0; // words of the K&R declaration being read: a type and a name make one

    // The parenthesis opened at the declaration's level, and the name before it.
    std::uint32_t nextGroupOwner = none;
    bool nextGroupOwnerTyped = false;
    bool nextGroupAttribute = false;
    std::uint32_t groupOwner = none;
    bool groupOwnerTyped = false;
    bool groupAttribute = false;  // after __attribute__, typeof and their kin
    bool groupStar = false;       // begins with `*`
    bool groupFirstParen = false; // begins with `(`: an attribute, not parameters
    bool groupWord = false;       // holds a name or a keyword
    bool groupOnlyNames = true;   // holds nothing but names and commas
    std::uint32_t groupTokens = 0;

    bool expectEnumerator = false;

    // Forgets the declarator, keeping what the whole declaration said. A list of bare names (`a, b,`) has
    // no type for the next one to share.
    void nextDeclarator() {
        Declaration fresh;
        fresh.started = started;
        fresh.typed = typed && (plain != none || pointer != none || function != none);
        fresh.typedefSeen = typedefSeen;
        fresh.externSeen = externSeen;
        fresh.externLiteral = externLiteral;
        fresh.opensScope = opensScope;
        fresh.ignored = ignored;
        *this = fresh;
    }
};

struct Frame {
    Scope scope;
    Declaration declaration;
};

// A name whose role its follower decides.
struct Pending {
    std::uint32_t occurrence = none;
    bool typed = false;
    bool atDeclarationLevel = false; // outside parentheses, brackets and initializers
    bool inDeclaratorGroup = false;  // first in `(*` or `(` that holds a declarator
    bool tagSlot = false;            // after a tag keyword, or after the tag's name
    bool attribute = false;          // __attribute__ and its kin: never the declared name
};

// Everything the C reading keeps; a conditional takes a copy at `#if`.
struct CState {
    CState() { frames.push_back(Frame{Scope::file, Declaration{}}); }

    std::vector<Frame> frames;
    std::uint32_t overflow = 0;
    Pending pending;

    std::size_t depth() const { return frames.size() + overflow; }
};

struct Conditional {
    bool tracked = true; // false past conditionalLimit: no copies
    bool alternative = false;
    bool muted = false;
    bool settled = false; // `after` is the end of a branch that closed what it opened
    CState atIf;
    CState after; // where the reading goes on after #endif
};

// Whether a branch ended with its braces, and the parentheses of its declaration, as they were at #if.
bool closesWhatItOpened(const CState& end, const CState& atIf) {
    return end.depth() == atIf.depth() &&
           end.frames.back().declaration.paren == atIf.frames.back().declaration.paren;
}

enum class Directive : std::uint8_t { none, name, macroName, rest };

// Characters that make `=` part of a comparison or a compound assignment.
bool isOperatorStart(char c) {
    return c != 0 && std::string_view("=!<>+-*/%&|^").find(c) != std::string_view::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Names that are never the declared one, and whose parenthesis is never a parameter list. (Every name
// outside a body comes here: the length sorts most out.)
bool isAttributeWord(std::string_view text) {
    switch (text.size()) {
    case 3:
        return text == "asm";
    case 5:
        return text == "__asm";
    case 7:
        return text == "__asm__" || text == "alignas";
    case 8:
        return text == "_Alignas";
    case 10:
        return text == "__declspec";
    case 11:
        return text == "__attribute";
    case 13:
        return text == "__attribute__";
    case 14:
        return text == "_Static_assert";
    default:
        return false;
    }
}

// What a reserved word does to a declaration.
enum class KeywordRole : std::uint8_t { type, tag, enumTag, storage, externWord, typedefWord };

KeywordRole roleOf(std::string_view keyword) {
    switch (keyword[0]) {
    case 's':
        return keyword == "struct"   ? KeywordRole::tag
               : keyword == "static" ? KeywordRole::storage
                                     : KeywordRole::type;
    case 'u':
        return keyword == "union" ? KeywordRole::tag : KeywordRole::type;
    case 'e':
        return keyword == "enum"     ? KeywordRole::enumTag
               : keyword == "extern" ? KeywordRole::externWord
                                     : KeywordRole::type;
    case 't':
        return keyword == "typedef" ? KeywordRole::typedefWord : KeywordRole::type;
    default:
        return KeywordRole::type;
    }
}

// Type operators: a type, but their parenthesis holds no parameters.
bool isTypeofWord(std::string_view text) {
    return text == "typeof" || text == "__typeof__" || text == "__typeof";
}

} // namespace

class DefinitionClassifier::Machine {
public:
    Machine(std::vector<std::uint32_t>& definitions, Place& place) : definitions(definitions), place(place) {}

    // Whether the next tokens are likely to change nothing (see DefinitionClassifier::quiet_).
    Quiet quiet() const {
        if (directive == Directive::rest) return Quiet::directive;
        bool statement = directive == Directive::none && muted == 0 && c.pending.occurrence == none &&
                         inPlainStatement(c.frames.back());
        return statement ? Quiet::statement : Quiet::no;
    }
    // The parentheses open in the plain statement being read, which the classifier counts while quiet.
    std::uint32_t& plainParen() { return c.frames.back().declaration.paren; }

    void identifier(std::string_view text, std::uint32_t line, std::uint32_t occurrence) {
        place.lastCharacter = 0;
        if (!beginToken(line, false)) return;
        if (directive != Directive::none) return directiveWord(text, true, occurrence);
        if (muted == 0) cIdentifier(text, occurrence);
    }
    void keyword(std::string_view text, std::uint32_t line) {
        place.lastCharacter = 0;
        if (!beginToken(line, false)) return;
        if (directive != Directive::none) return directiveWord(text, false, none);
        if (muted == 0) cKeyword(text);
    }
    void value(std::uint32_t line) {
        place.lastCharacter = 0;
        if (!beginToken(line, false)) return;
        if (directive != Directive::none) {
            directiveOther();
            return;
        }
        if (muted == 0) cValue();
    }
    void punctuation(std::string_view run, std::uint32_t line) {
        const char before = place.lastCharacter;
        if (!run.empty()) place.lastCharacter = run.back();
        std::size_t i = 0;
        while (i < run.size() && isBlank(run[i]))
            ++i;
        if (i == run.size()) return;
        // The run stands on one line: only its first character can begin the line or a directive.
        if (!beginToken(line, run[i] == '#')) ++i;
        for (; i < run.size(); ++i) {
            char c = run[i];
            if (isBlank(c)) continue;
            place.lastWasBackslash = c == '\\';
            if (directive != Directive::none) {
                directiveOther();
                continue;
            }
            if (muted == 0 && !passesUnseen(c)) cPunctuation(c, i > 0 ? run[i - 1] : before);
        }
    }

private:
    // ---- Lines and directives ----

    // Notes a token on `line`; false when it began a directive (a `#` first on its line).
    bool beginToken(std::uint32_t line, bool isHash) {
        if (!place.lineSeen || line != place.line) {
            // A backslash joins the next line only: continued onto an empty line, a directive ends there.
            if (directive != Directive::none && !(place.lastWasBackslash && line == place.line + 1))
                directive = Directive::none;
            place.lineSeen = true;
            place.line = line;
            place.lineHasToken = false;
        }
        bool first = !place.lineHasToken;
        place.lineHasToken = true;
        place.lastWasBackslash = false;
        if (isHash && first && directive == Directive::none) {
            directive = Directive::name;
            return false;
        }
        return true;
    }

    void directiveWord(std::string_view text, bool isIdentifier, std::uint32_t occurrence) {
        switch (directive) {
        case Directive::name:
            directive = Directive::rest;
            if (text == "define") {
                directive = Directive::macroName;
            } else if (text == "if" || text == "ifdef" || text == "ifndef") {
                openConditional();
            } else if (text == "elif" || text == "else") {
                alternativeBranch();
            } else if (text == "endif") {
                closeConditional();
            }
            break;
        case Directive::macroName:
            if (isIdentifier && muted == 0) mark(occurrence);
            directive = Directive::rest;
            break;
        default:
            break;
        }
    }
    void directiveOther() {
        if (directive == Directive::name || directive == Directive::macroName) directive = Directive::rest;
    }

    void openConditional() {
        Conditional conditional;
        conditional.tracked = muted == 0 && conditionals.size() < conditionalLimit;
        if (conditional.tracked) conditional.atIf = c;
        conditionals.push_back(std::move(conditional));
    }
    void alternativeBranch() {
        if (conditionals.empty()) return;
        Conditional& conditional = conditionals.back();
        if (!conditional.tracked) return;
        if (!conditional.alternative) {
            conditional.alternative = true;
            conditional.after = c;
            conditional.settled = closesWhatItOpened(c, conditional.atIf);
            // A first branch that leaves a brace open (two openings of one body): the others are not read,
            // so the body's depth stays right.
            if (c.depth() != conditional.atIf.depth()) {
                conditional.muted = true;
                ++muted;
            }
        } else {
            settleOn(conditional);
        }
        if (!conditional.muted) c = conditional.atIf;
    }
    void closeConditional() {
        if (conditionals.empty()) return;
        Conditional& conditional = conditionals.back();
        if (conditional.tracked && conditional.alternative) {
            settleOn(conditional);
            c = std::move(conditional.after);
        }
        if (conditional.muted) --muted;
        conditionals.pop_back();
    }
    // After #endif the reading goes on from the first branch that closed what it opened (prose in an
    // `#if` branch leaves a parenthesis open), or else from the first branch.
    void settleOn(Conditional& conditional) {
        if (conditional.muted || conditional.settled || !closesWhatItOpened(c, conditional.atIf)) return;
        conditional.after = c;
        conditional.settled = true;
    }

    // ---- C ----

    Frame& top() { return c.frames.back(); }
    Declaration& declaration() { return c.frames.back().declaration; }

    void mark(std::uint32_t occurrence) {
        if (occurrence != none) definitions.push_back(occurrence);
    }

    // Reads a scope's declarations (typedefs, tags, and at file level variables and functions).
    static bool readsDeclarations(Scope scope) {
        return scope != Scope::initializer && scope != Scope::enumBody;
    }
    static bool isFileLevel(Scope scope) { return scope == Scope::file || scope == Scope::open; }

    // Gives the pending name its role now that its follower is known: '(' , ')', '[' or 0 for another.
    void resolvePending(char follower) {
        Pending p = c.pending;
        if (p.occurrence == none) return;
        c.pending.occurrence = none;
        Declaration& d = declaration();
        if (p.tagSlot) {
            if (d.tag == Tag::expectName) {
                // `struct __attribute__((packed)) name {`: the tag's name is still to come.
                if (follower != '(') {
                    d.tag = Tag::named;
                    d.tagName = p.occurrence;
                }
                return;
            }
            // `struct __packed name {` names the tag by its last word; `struct s name(` is a function.
            if (follower != '(')
                d.tagName = p.occurrence;
            else if (!p.attribute)
                d.tag = Tag::none;
        }
        if (!p.atDeclarationLevel) {
            if (p.inDeclaratorGroup && (follower == ')' || follower == '[')) d.pointer = p.occurrence;
            return;
        }
        if (follower == '(') {
            if (d.knr == KnR::possible) d.knr = KnR::none;
            if (p.attribute) {
                d.nextGroupAttribute = true;
            } else {
                d.nextGroupOwner = p.occurrence;
                d.nextGroupOwnerTyped = p.typed;
            }
            return;
        }
        knrWord(d);
        if (p.typed && d.function == none && !d.plainFixed) {
            d.plain = p.occurrence;
            d.plainFixed = follower == '[';
        }
    }

    void cIdentifier(std::string_view text, std::uint32_t occurrence) {
        resolvePending(0);
        Frame& frame = top();
        Declaration& d = frame.declaration;
        if (frame.scope == Scope::enumBody) {
            if (d.paren == 0 && d.expectEnumerator) mark(occurrence);
            d.expectEnumerator = false;
            return;
        }
        if (!readsDeclarations(frame.scope)) return;
        if (inPlainStatement(frame) && text != "class") return;
        bool tagSlot = d.tag != Tag::none && d.paren == d.tagParen;
        if (d.paren > 0) {
            ++d.groupTokens;
            d.groupWord = true;
            if (d.paren > 1) d.groupOnlyNames = false;
        }
        if (text == "class" && !tagSlot) {
            // C++: a class is a struct with another word.
            startTag(d, false);
            return;
        }
        if (!d.started && text == "namespace") {
            d.started = d.typed = d.opensScope = true;
            return;
        }
        if (!d.started && text == "using") d.ignored = true;
        bool typeOperator = isTypeofWord(text);
        Pending& p = c.pending;
        p.occurrence = occurrence;
        p.typed = d.typed;
        p.atDeclarationLevel = d.paren == 0 && d.bracket == 0 && !d.initializer;
        // `type (*name)`, `type (name)`; a type name before `(*` reads like a call, and still is a type.
        p.inDeclaratorGroup = d.paren == 1 && d.bracket == 0 && !d.initializer && !d.groupAttribute &&
                              (d.groupStar || (d.groupOwner == none && d.groupTokens == 1));
        p.tagSlot = tagSlot;
        p.attribute = typeOperator || isAttributeWord(text);
        d.started = true;
        if (p.atDeclarationLevel && !p.tagSlot && (typeOperator || !p.attribute)) d.typed = true;
    }

    // A type or a name between a K&R parameter list and the body.
    static void knrWord(Declaration& d) {
        if (d.knr == KnR::possible) d.knr = KnR::declarations;
        if (d.knr == KnR::declarations) ++d.knrWords;
    }

    void startTag(Declaration& d, bool isEnum) {
        d.started = true;
        d.tag = Tag::expectName;
        d.tagIsEnum = isEnum;
        d.tagParen = d.paren;
        d.tagName = none;
        if (d.paren == 0) {
            d.typed = true;
            knrWord(d);
        }
    }

    void cKeyword(std::string_view text) {
        resolvePending(0);
        Frame& frame = top();
        Declaration& d = frame.declaration;
        if (!readsDeclarations(frame.scope)) return;
        KeywordRole role = roleOf(text);
        if (inPlainStatement(frame)) {
            if (role == KeywordRole::tag || role == KeywordRole::enumTag)
                startTag(d, role == KeywordRole::enumTag);
            if (role == KeywordRole::typedefWord) d.typedefSeen = true;
            return;
        }
        if (d.paren > 0) {
            ++d.groupTokens;
            d.groupWord = true;
            d.groupOnlyNames = false;
        }
        if (role == KeywordRole::tag || role == KeywordRole::enumTag) {
            startTag(d, role == KeywordRole::enumTag);
            return;
        }
        d.started = true;
        if (d.paren > 0 || d.bracket > 0 || d.initializer) return;
        if (role != KeywordRole::type && (d.function != none || d.untypedFunction != none)) {
            // No declarator is followed by a storage class: what came before was a macro call without
            // its `;`, as in `subsys_initcall(f)` before the next function.
            d = Declaration{};
            d.started = true;
        }
        if (role == KeywordRole::typedefWord) {
            d.typedefSeen = true;
        } else if (role == KeywordRole::externWord) {
            d.externSeen = true;
        } else {
            d.typed = true;
            knrWord(d);
        }
    }

    // An operator in a plain statement, with no name waiting for its follower, changes nothing.
    bool passesUnseen(char ch) const {
        return c.pending.occurrence == none && ch != '{' && ch != '}' && ch != '(' && ch != ')' &&
               inPlainStatement(c.frames.back());
    }

    // A statement in a body that is no typedef and holds no tag: only its braces, parentheses and end
    // count. Most tokens of a tree stand in one.
    static bool inPlainStatement(const Frame& frame) {
        const Declaration& d = frame.declaration;
        bool body =
            frame.scope == Scope::function || frame.scope == Scope::block || frame.scope == Scope::aggregate;
        return body && !d.typedefSeen && d.tag == Tag::none;
    }

    void cValue() {
        resolvePending(0);
        Frame& frame = top();
        Declaration& d = frame.declaration;
        if (!readsDeclarations(frame.scope)) return;
        d.started = true;
        if (d.paren > 0) {
            ++d.groupTokens;
            d.groupOnlyNames = false;
            return;
        }
        if (d.externSeen && !d.typed) d.externLiteral = true;
        if (d.tag == Tag::named) d.tag = Tag::none;
        if (d.knr == KnR::possible) d.knr = KnR::none;
    }

    // `ch` with the character just before it (0 after a token of another kind).
    void cPunctuation(char ch, char previous) {
        resolvePending(ch == '(' || ch == ')' || ch == '[' ? ch : 0);
        if (ch == '{') return openBrace();
        if (ch == '}') return closeBrace();
        Frame& frame = top();
        Declaration& d = frame.declaration;
        if (inPlainStatement(frame)) {
            if (ch == '(') {
                ++d.paren;
            } else if (ch == ')') {
                if (d.paren > 0) --d.paren;
            }
            return;
        }
        // Only a `{` defines a tag; a `(` after it is an attribute's or a call's.
        if (d.tag != Tag::none && d.paren == d.tagParen && ch != ':' &&
            !(ch == '(' && (d.tag == Tag::expectName || d.nextGroupAttribute)))
            d.tag = Tag::none;
        if (frame.scope == Scope::initializer) return;
        if (frame.scope == Scope::enumBody) {
            if (ch == '(') {
                ++d.paren;
            } else if (ch == ')') {
                if (d.paren > 0) --d.paren;
            } else if (ch == ',' && d.paren == 0) {
                d.expectEnumerator = true;
            }
            return;
        }
        d.started = true;
        switch (ch) {
        case '(':
            if (d.paren == 0 && d.bracket == 0) {
                d.groupOwner = d.nextGroupOwner;
                d.groupOwnerTyped = d.nextGroupOwnerTyped;
                d.groupAttribute = d.nextGroupAttribute;
                d.groupStar = d.groupFirstParen = d.groupWord = false;
                d.groupOnlyNames = true;
                d.groupTokens = 0;
            } else if (d.paren > 0) {
                if (++d.groupTokens == 1 && d.paren == 1) d.groupFirstParen = true;
                d.groupOnlyNames = false;
            }
            d.nextGroupOwner = none;
            d.nextGroupAttribute = false;
            ++d.paren;
            return;
        case ')':
            if (d.paren == 0) return;
            if (--d.paren == 0 && d.bracket == 0) {
                closeGroup(d);
            } else if (d.paren > 0) {
                ++d.groupTokens;
            }
            return;
        case ';':
            if (d.paren == 0) endStatement();
            return;
        case ',':
            if (d.paren == 0 && d.bracket == 0) endDeclarator();
            return;
        default:
            break;
        }
        if (d.paren > 0) {
            if (ch == '*' && d.paren == 1 && d.groupTokens == 0) d.groupStar = true;
            ++d.groupTokens;
            d.groupOnlyNames = false;
            return;
        }
        if (d.knr == KnR::possible) d.knr = KnR::none;
        if (ch == '[') {
            ++d.bracket;
        } else if (ch == ']') {
            if (d.bracket > 0) --d.bracket;
        } else if (ch == '=' && d.bracket == 0 && !isOperatorStart(previous)) {
            d.initializer = true;
        }
    }

    // The parenthesis opened at the declaration's level has closed: a parameter list after a name?
    void closeGroup(Declaration& d) {
        bool parameters = !d.groupFirstParen && !d.groupStar && (d.groupTokens == 0 || d.groupWord);
        if (d.groupOwner == none || !parameters) return;
        if (d.groupOwnerTyped) {
            if (d.function == none) {
                d.function = d.groupOwner;
                d.knr = d.groupWord && d.groupOnlyNames ? KnR::possible : KnR::none;
            }
        } else if (d.untypedFunction == none) {
            d.untypedFunction = d.groupOwner;
        }
    }

    // Marks the name the finished declarator declares, if it declares one here.
    void commit(const Declaration& d, Scope scope) {
        if (d.ignored) return;
        std::uint32_t name = d.pointer != none ? d.pointer : d.plain;
        if (d.typedefSeen) {
            mark(name != none ? name : d.function);
        } else if (isFileLevel(scope) && !d.externSeen && d.function == none) {
            mark(name);
        }
    }

    void endDeclarator() {
        Declaration& d = declaration();
        if (d.knr == KnR::declarations) {
            d.plain = d.pointer = none;
            return;
        }
        commit(d, top().scope);
        d.nextDeclarator();
    }

    void endStatement() {
        Declaration& d = declaration();
        if (d.knr == KnR::declarations && d.knrWords >= 2) {
            // A K&R parameter declaration: the body is still to come. (A lone word after the list, as in
            // `static DECLARE_BITMAP(mask, N) __read_mostly;`, was an attribute.)
            d.plain = d.pointer = none;
            d.initializer = false;
            d.knrWords = 0;
            return;
        }
        commit(d, top().scope);
        d = Declaration{};
    }

    void openBrace() {
        if (c.frames.size() >= scopeLimit) {
            ++c.overflow;
            return;
        }
        Frame& frame = top();
        Declaration& d = frame.declaration;
        Scope inner = Scope::block;
        if (!readsDeclarations(frame.scope)) {
            inner = Scope::initializer;
        } else if (d.tag != Tag::none && d.paren == d.tagParen) {
            if (d.tag == Tag::named) mark(d.tagName);
            inner = d.tagIsEnum ? Scope::enumBody : Scope::aggregate;
            // The body is the declaration's type; its declarators follow the `}`.
            d.tag = Tag::none;
            d.typed = true;
        } else if (d.paren > 0) {
            inner = Scope::block; // a statement expression
        } else if (d.initializer) {
            inner = Scope::initializer;
        } else if (isFileLevel(frame.scope) && (d.opensScope || d.externLiteral)) {
            inner = Scope::open;
        } else if (isFileLevel(frame.scope) && !d.typedefSeen &&
                   (d.function != none || d.untypedFunction != none)) {
            mark(d.function != none ? d.function : d.untypedFunction);
            inner = Scope::function;
        }
        Frame opened{inner, {}};
        opened.declaration.expectEnumerator = inner == Scope::enumBody;
        c.frames.push_back(opened);
    }

    void closeBrace() {
        if (c.overflow > 0) {
            --c.overflow;
            return;
        }
        if (c.frames.size() == 1) {
            declaration() = Declaration{};
            return;
        }
        Scope closed = top().scope;
        c.frames.pop_back();
        Declaration& d = declaration();
        switch (closed) {
        case Scope::aggregate:
        case Scope::enumBody:
        case Scope::initializer:
            break; // the declaration goes on: `} name;`, `}, next`
        default:
            if (d.paren == 0) d = Declaration{};
            break;
        }
    }

    std::vector<std::uint32_t>& definitions;
    CState c;
    std::vector<Conditional> conditionals;
    std::uint32_t muted = 0; // conditionals whose current branch is not read
    Directive directive = Directive::none;
    Place& place;
};

DefinitionClassifier::DefinitionClassifier(std::vector<std::uint32_t>& definitions)
    : machine_(std::make_unique<Machine>(definitions, place_)) {}

DefinitionClassifier::~DefinitionClassifier() = default;

// Each token the machine reads: the parentheses counted meanwhile go back to it first, and whether the
// next may pass quietly is asked after.
template <class Read> void DefinitionClassifier::readThroughMachine(Read read) {
    if (quiet_ == Quiet::statement) machine_->plainParen() = quietParen_;
    read(*machine_);
    quiet_ = machine_->quiet();
    if (quiet_ == Quiet::statement) quietParen_ = machine_->plainParen();
}

void DefinitionClassifier::readIdentifier(std::string_view text, std::uint32_t line,
                                          std::uint32_t occurrence) {
    readThroughMachine([&](Machine& machine) { machine.identifier(text, line, occurrence); });
}

void DefinitionClassifier::readKeyword(std::string_view text, std::uint32_t line) {
    readThroughMachine([&](Machine& machine) { machine.keyword(text, line); });
}

void DefinitionClassifier::readValue(std::uint32_t line) {
    readThroughMachine([&](Machine& machine) { machine.value(line); });
}

void DefinitionClassifier::readPunctuation(std::string_view run, std::uint32_t line) {
    readThroughMachine([&](Machine& machine) { machine.punctuation(run, line); });
}

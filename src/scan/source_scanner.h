// The lexical scanner: a table-driven automaton that takes the longest match of the ten token rules and
// reports each token and each delivered newline to a sink.
#pragma once

#include "scan/byte_source.h"
#include "scan/scan_automaton.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// A sink offers, with no virtual call needed in the hot loop:
//   void noteToken(TokenKind kind, std::string_view tokenText, std::uint32_t currentLine);
//   void noteNewLine(std::uint32_t currentLine, std::uint64_t offset);
// noteNewLine is called on every delivery of a newline, before it is counted; `offset` is the file
// offset just past that newline, the same on every delivery of it.
// A sink that declares `static constexpr bool takesOtherRuns = true` is told of a run of one-character
// "other" tokens (blanks, operators, ...) at once, through
//   void noteOtherRun(std::string_view run, std::uint32_t currentLine);
// in place of a noteToken for each: they all stand on one line and are the same kind. A long run may come
// in more than one piece.
class SourceScanner {
public:
    static constexpr std::size_t defaultBufferSize = 64 * 1024;

    // Reads `source` into a buffer of `bufferSize` bytes, which grows when one token needs more.
    explicit SourceScanner(ByteSource& source, std::size_t bufferSize = defaultBufferSize);

    // Runs the matcher over the whole input, up to its end or its first NUL byte.
    template <class Sink> void scan(Sink& sink);

    // Newlines delivered so far less those handed back: the 0-based line of the scan position.
    std::uint32_t currentLine() const { return currentLine_; }

private:
    // The automaton from the start state at tokenStart_: the rule number 1 to 10 of the longest match,
    // whose text then stands at tokenText(), or 0 at the end of the input.
    template <class Sink> int yylook(Sink& sink);
    template <class Sink> unsigned char nextChar(Sink& sink);
    // Reads on from the current byte while `stays` holds for it.
    template <class Sink> void readRun(Sink& sink, const std::array<bool, 256>& stays);
    // Where the bytes from pos_ on for which `stays` holds end, at the latest at end_ (the NUL kept there
    // stops the run). A local cursor: the member would be stored on every byte.
    std::size_t runEnd(const std::array<bool, 256>& stays) const {
        const char* const start = buffer_.get();
        const char* p = start + pos_;
        while (stays[static_cast<unsigned char>(*p)])
            ++p;
        return static_cast<std::size_t>(p - start);
    }
    // Hands back the character read last. Characters are only ever handed back in the reverse order of
    // reading, so the pushback stack is the stretch of the buffer between the cursor and the furthest
    // read; each handed-back byte keeps its file offset with it.
    void pushBack() {
        --pos_;
        if (buffer_[pos_] == '\n') --currentLine_;
    }
    void handBackTo(std::size_t position) {
        while (pos_ > position)
            pushBack();
    }
    // Makes room and reads more; the bytes of the current candidate stay. At the end of the input one
    // NUL byte is appended, which the automaton refuses wherever it stands. A NUL also stands just past
    // the bytes in the buffer, so a run over a byte table stops there without a bounds check.
    void refill();
    std::string_view tokenText() const { return {buffer_.get() + tokenStart_, tokenLength_}; }

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t tokenStart_ = 0; // where the current candidate begins
    std::size_t tokenLength_ = 0;
    std::size_t pos_ = 0;            // the next byte to deliver
    std::size_t end_ = 0;            // end of the bytes in the buffer
    std::uint64_t bufferOffset_ = 0; // file offset of buffer_[0]
    std::uint32_t currentLine_ = 0;
};

template <class Sink> inline unsigned char SourceScanner::nextChar(Sink& sink) {
    if (pos_ == end_) refill();
    auto c = static_cast<unsigned char>(buffer_[pos_++]);
    if (c == '\n') {
        sink.noteNewLine(currentLine_, bufferOffset_ + pos_);
        ++currentLine_;
    }
    return c;
}

template <class Sink> void SourceScanner::readRun(Sink& sink, const std::array<bool, 256>& stays) {
    for (;;) {
        pos_ = runEnd(stays);
        if (pos_ < end_) break;
        refill();
    }
    // The byte that ends the run is read and handed back: a newline there is delivered once.
    if (buffer_[pos_] == '\n') sink.noteNewLine(currentLine_, bufferOffset_ + pos_ + 1);
}

template <class Sink> int SourceScanner::yylook(Sink& sink) {
    using namespace scan_tables;
    std::uint8_t state = Start;
    int rule = 0;
    std::size_t acceptedLength = 0;
    for (;;) {
        unsigned char c = nextChar(sink);
        std::uint8_t next = transitions[state][classMap[c]];
        if (next == None) {
            pushBack();
            break;
        }
        state = next;
        if (acceptedRule[state]) {
            rule = acceptedRule[state];
            acceptedLength = pos_ - tokenStart_;
        }
        if (!readsOn[state]) break;
    }
    // Back to the end of the longest match; with none, back to the start (only the end of input, as
    // scan() takes newlines itself).
    handBackTo(tokenStart_ + acceptedLength);
    tokenLength_ = acceptedLength;
    return rule;
}

template <class Sink> void SourceScanner::scan(Sink& sink) {
    using namespace scan_tables;
    constexpr TokenKind identifierKind = kindOfRule[acceptedRule[Ident]];
    constexpr TokenKind numberKind = kindOfRule[acceptedRule[Num]];
    constexpr TokenKind otherKind = kindOfRule[acceptedRule[OtherChar]];
    for (;;) {
        tokenStart_ = pos_;
        if (pos_ == end_) refill();
        // The commonest first bytes take a short way to the outcome the automaton would reach.
        switch (classMap[static_cast<unsigned char>(buffer_[pos_])]) {
        case NumLetter:
        case Bfl:
        case Nrt:
        case Letter:
            ++pos_;
            readRun(sink, staysInIdent);
            tokenLength_ = pos_ - tokenStart_;
            sink.noteToken(isReservedWord(tokenText()) ? tkKeyword : identifierKind, tokenText(),
                           currentLine_);
            break;
        case Digit:
            ++pos_;
            readRun(sink, staysInNum);
            tokenLength_ = pos_ - tokenStart_;
            sink.noteToken(numberKind, tokenText(), currentLine_);
            break;
        case Backslash:
        case Other:
            ++pos_;
            if constexpr (requires { requires Sink::takesOtherRuns; }) {
                // The next round refills when the run reached the end of the bytes.
                pos_ = runEnd(formsSingleCharacterToken);
                tokenLength_ = pos_ - tokenStart_;
                sink.noteOtherRun(tokenText(), currentLine_);
            } else {
                tokenLength_ = 1;
                sink.noteToken(otherKind, tokenText(), currentLine_);
            }
            break;
        case NewLine:
            // Matches nothing: refused by the start state, handed back, and read again to be dropped.
            ++pos_;
            sink.noteNewLine(currentLine_, bufferOffset_ + pos_);
            sink.noteNewLine(currentLine_, bufferOffset_ + pos_);
            ++currentLine_;
            break;
        default:
            if (int rule = yylook(sink))
                sink.noteToken(kindOfRule[rule], tokenText(), currentLine_);
            else
                return;
        }
    }
}

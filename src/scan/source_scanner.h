// The lexical scanner: a table-driven automaton that takes the longest match of the ten token rules and
// reports each token and each delivered newline to a sink.
#pragma once

#include "scan/byte_source.h"
#include "scan/scan_automaton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// A sink offers, with no virtual call needed in the hot loop:
//   void noteToken(TokenKind kind, std::string_view tokenText, std::uint32_t currentLine);
//   void noteNewLine(std::uint32_t currentLine, std::uint64_t offset);
// noteNewLine is called on every delivery of a newline, before it is counted; `offset` is the file
// offset just past that newline, the same on every delivery of it.
class SourceScanner {
public:
    static constexpr std::size_t defaultBufferSize = 256 * 1024;

    // Reads `source` into a buffer of `bufferSize` bytes, which grows when one token needs more.
    explicit SourceScanner(ByteSource& source, std::size_t bufferSize = defaultBufferSize);

    // Runs the matcher over the whole input, up to its end or its first NUL byte.
    template <class Sink> void scan(Sink& sink);

    // Newlines delivered so far less those handed back: the 0-based line of the scan position.
    std::uint32_t currentLine() const { return currentLine_; }

private:
    // Rule number 1 to 10 of the next token, whose text then stands at tokenText(); 0 at the end.
    template <class Sink> int yylook(Sink& sink);
    template <class Sink> unsigned char nextChar(Sink& sink);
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
    // NUL byte is appended, which the automaton refuses wherever it stands.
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

template <class Sink> int SourceScanner::yylook(Sink& sink) {
    using namespace scan_tables;
    for (;;) {
        tokenStart_ = pos_;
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
        if (rule) {
            handBackTo(tokenStart_ + acceptedLength);
            tokenLength_ = acceptedLength;
            return rule;
        }
        // Nothing matched: the candidate is a lone newline (consumed here, silently) or the end of input.
        handBackTo(tokenStart_);
        if (buffer_[tokenStart_] == 0) return 0;
        nextChar(sink);
    }
}

template <class Sink> void SourceScanner::scan(Sink& sink) {
    while (int rule = yylook(sink)) {
        TokenKind kind = scan_tables::kindOfRule[rule];
        if (kind == tkIdentifier && scan_tables::isReservedWord(tokenText())) kind = tkKeyword;
        sink.noteToken(kind, tokenText(), currentLine_);
    }
}

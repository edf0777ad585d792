// A step-by-step matcher on the scanner's tables: the oracle that the scanner's tests and its fuzz harness
// hold the scanner to.
#pragma once

#include "scan/source_scanner.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The matcher as the token rules describe it, one character at a time with a state stack and a pushback
// stack that keeps each byte's offset, on the same tables. The scanner's short cuts must agree with it
// call for call. It reports to any sink of the scanner (see scan/source_scanner.h).
template <class Sink> class ReferenceScanner {
public:
    ReferenceScanner(std::string_view input, Sink& out) : input_(input), out_(out) {}

    std::uint32_t scan() {
        std::string text;
        while (int rule = yylook(text)) {
            TokenKind kind = scan_tables::kindOfRule[rule];
            const auto& words = scan_tables::reservedWords;
            if (kind == tkIdentifier && std::find(words.begin(), words.end(), text) != words.end())
                kind = tkKeyword;
            out_.noteToken(kind, text, currentLine_);
        }
        return currentLine_;
    }

private:
    using Byte = std::pair<unsigned char, std::uint64_t>; // a byte and the offset just past it

    Byte nextChar() {
        Byte byte{0, read_};
        if (!pushback_.empty()) {
            byte = pushback_.back();
            pushback_.pop_back();
        } else if (read_ < input_.size()) {
            byte = {static_cast<unsigned char>(input_[read_]), read_ + 1};
            ++read_;
        }
        if (byte.first == '\n') out_.noteNewLine(currentLine_++, byte.second);
        return byte;
    }
    void pushBack(Byte byte) {
        if (byte.first == '\n') --currentLine_;
        pushback_.push_back(byte);
    }

    int yylook(std::string& text) {
        using namespace scan_tables;
        for (;;) {
            std::vector<std::pair<std::uint8_t, Byte>> states; // state entered, byte that led into it
            std::uint8_t state = Start;
            for (;;) {
                Byte byte = nextChar();
                std::uint8_t next = transitions[state][classMap[byte.first]];
                if (next == None) {
                    pushBack(byte);
                    break;
                }
                states.push_back({next, byte});
                state = next;
                if (!readsOn[state]) break;
            }
            for (std::size_t i = states.size(); i-- > 0;) {
                if (acceptedRule[states[i].first]) {
                    text.clear();
                    for (std::size_t j = 0; j <= i; ++j)
                        text += static_cast<char>(states[j].second.first);
                    return acceptedRule[states[i].first];
                }
                pushBack(states[i].second);
            }
            if (pushback_.back().first == 0) {
                pushback_.clear();
                return 0;
            }
            nextChar();
        }
    }

    std::string_view input_;
    Sink& out_;
    std::size_t read_ = 0;
    std::vector<Byte> pushback_;
    std::uint32_t currentLine_ = 0;
};

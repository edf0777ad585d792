// The scanner's token rules, newline deliveries and robustness, each input through tiny and large buffers.
#include "reference_scanner.h"
#include "scanner_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ScanCase {
    std::string input;
    std::string tokens; // "kind line text" per token
};

// Scans through a one-byte buffer fed one byte at a time, a small odd buffer, and the default buffer;
// all three must agree with each other and with the step-by-step matcher to the call.
ScanOutcome scanEveryWay(std::string_view text) {
    ScanOutcome large = scanText(text);
    ScanOutcome reference{};
    reference.finalLine = ReferenceScanner(text, reference.recorder).scan();
    EXPECT_EQ(large.recorder.events, reference.recorder.events) << "against the step-by-step matcher";
    EXPECT_EQ(large.finalLine, reference.finalLine);
    for (auto [bufferSize, chunk] : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 2}, {7, SIZE_MAX}}) {
        ScanOutcome small = scanText(text, bufferSize, chunk);
        EXPECT_EQ(small.recorder.events, large.recorder.events)
            << "buffer " << bufferSize << " chunk " << chunk;
        EXPECT_EQ(small.finalLine, large.finalLine);
    }
    return large;
}

const std::vector<ScanCase> tokenCases = {
    {"do\ndouble\nentry\ndone\ndo_\nInt\nentry1\nconst\nclass",
     "keyword 0 do\nkeyword 1 double\nkeyword 2 entry\nident 3 done\nident 4 do_\nident 5 Int\n"
     "ident 6 entry1\nident 7 const\nident 8 class\n"},
    {"a.b", "ident 0 a\nother 0 .\nident 0 b\n"},
    {".5", "number 0 .5\n"},
    {"..5", "other 0 .\nnumber 0 .5\n"},
    {"0x1FUL", "number 0 0x1F\nident 0 UL\n"},
    {"1.5e+10", "number 0 1.5e\nother 0 +\nnumber 0 10\n"},
    {"10u", "number 0 10\nident 0 u\n"},
    {"0xdeadbeefL", "number 0 0xdeadbeefL\n"},
    {"'a'", "literal 0 'a'\n"},
    {"'\\n'", "literal 0 '\\n'\n"},
    {"'\\\\'", "literal 0 '\\\\'\n"},
    {"'\\''", "literal 0 '\\''\n"},
    {"'\\'", "literal 0 '\\'\n"},
    {"''''", "literal 0 ''''\n"},
    {"'\\0'", "other 0 '\nother 0 \\\nnumber 0 0\nother 0 '\n"},
    {"'ab'", "other 0 '\nident 0 ab\nother 0 '\n"},
    {"'\\x41'", "other 0 '\nother 0 \\\nident 0 x41\nother 0 '\n"},
    {"\"a\\\"b\"", "literal 0 \"a\\\"b\"\n"},
    {"\"ab\"\"cd\"", "literal 0 \"ab\"\"cd\"\n"},
    {"\"ab\" \"cd\"", "literal 0 \"ab\"\nother 0  \nliteral 0 \"cd\"\n"},
    {"\"a\\\\\"", "literal 0 \"a\\\\\"\n"},
    {"\"if x\nint", "other 0 \"\nkeyword 0 if\nother 0  \nident 0 x\nkeyword 1 int\n"},
    {"\"ab", "other 0 \"\nident 0 ab\n"},
    {"/**/", "commentOpen 0 /*\ncommentClose 0 */\n"},
    {"/*/", "commentOpen 0 /*\nother 0 /\n"},
    {"**/", "other 0 *\ncommentClose 0 */\n"},
    {"//*", "lineCommentOpen 0 //\nother 0 *\n"},
    {"x'\n'y", "ident 0 x\nlineCommentClose 1 '\\n'\nident 1 y\n"},
    {"x'\ny", "ident 0 x\nother 0 '\nident 1 y\n"},
    {"#include <a.h>", "other 0 #\nident 0 include\nother 0  \nother 0 <\nident 0 a\nother 0 .\nident 0 h\n"
                       "other 0 >\n"},
    {"a\r\nb", "ident 0 a\nother 0 \r\nident 1 b\n"},
    {"\xC3\xA9t\xFF", "other 0 \xC3\nother 0 \xA9\nident 0 t\nother 0 \xFF\n"},
    {std::string("a\0b", 3), "ident 0 a\n"},
    {"", ""},
};

TEST(SourceScanner, TokenRules) {
    for (const auto& c : tokenCases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(scanEveryWay(c.input).recorder.tokenLines(), c.tokens);
    }
}

TEST(SourceScanner, ExactlyTheThirtyReservedWordsAreKeywords) {
    for (auto word : scan_tables::reservedWords) {
        std::string text(word);
        std::string input = text + "\n" + text + "x\n_" + text + "\n" + text.substr(0, text.size() - 1);
        auto tokens = scanText(input).recorder.tokens;
        ASSERT_EQ(tokens.size(), 4u) << text;
        EXPECT_EQ(tokens[0].kind, tkKeyword) << text;
        EXPECT_EQ(tokens[1].kind, tkIdentifier) << text;
        EXPECT_EQ(tokens[2].kind, tkIdentifier) << text;
        EXPECT_EQ(tokens[3].kind, tkIdentifier) << text;
    }
    for (const char* word : {"const", "volatile", "signed", "class", "new", "Int", "INT", "d", "i"})
        EXPECT_EQ(scanText(word).recorder.tokens.at(0).kind, tkIdentifier) << word;
}

// Each newline is reported on every delivery, before it is counted, with the offset just past it.
TEST(SourceScanner, NewLineDeliveries) {
    struct DeliveryCase {
        std::string input;
        std::string events;
    };
    const std::vector<DeliveryCase> cases = {
        // The identifier reads the newline and hands it back; the start state refuses it, and the no-match
        // path reads it once more.
        {"int abc;\n", "keyword 0 int\nother 0  \nident 0 abc\nother 0 ;\nnewline 0 @9\nnewline 0 @9\n"},
        {"x = abc\n", "ident 0 x\nother 0  \nother 0 =\nother 0  \nnewline 0 @8\nident 0 abc\nnewline 0 @8\n"
                      "newline 0 @8\n"},
        // A quote before the newline reads it too; the newline keeps the offset at which it was first read.
        {"'\nb\n",
         "newline 0 @2\nother 0 '\nnewline 0 @2\nnewline 0 @2\nnewline 1 @4\nident 1 b\nnewline 1 @4\n"
         "newline 1 @4\n"},
        {"'\n'\n\n", "newline 0 @2\nlineCommentClose 1 '\\n'\nnewline 1 @4\nnewline 1 @4\nnewline 2 @5\n"
                     "newline 2 @5\n"},
        {"a\nb", "newline 0 @2\nident 0 a\nnewline 0 @2\nnewline 0 @2\nident 1 b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(scanEveryWay(c.input).recorder.events, c.events);
    }
}

TEST(SourceScanner, FinalLineIsTheNumberOfNewLines) {
    EXPECT_EQ(scanEveryWay("a;\nb;\nc;\n").finalLine, 3u);
    EXPECT_EQ(scanEveryWay("a;\nb;\nc").finalLine, 2u);
    EXPECT_EQ(scanEveryWay("\n\n\n\n").finalLine, 4u);
    EXPECT_EQ(scanEveryWay("'\n").finalLine, 1u);
}

// Tokens of any length are matched whole, also across many refills of a tiny buffer.
TEST(SourceScanner, LongTokensAreMatchedWhole) {
    std::string name(5000, 'q');
    std::string literal = "\"" + std::string(3000, 'z') + "\"";
    auto outcome = scanEveryWay(name + " " + literal + "\n" + literal.substr(0, 2000) + "\n");
    const auto& tokens = outcome.recorder.tokens;
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, name);
    EXPECT_EQ(tokens[2].text, literal);
    EXPECT_EQ(tokens[2].kind, tkLiteral);
    // The unclosed string gives back all it read: a quote, then the word.
    EXPECT_EQ(tokens[3].text, "\"");
    EXPECT_EQ(tokens[4].text, std::string(1999, 'z'));
    EXPECT_EQ(tokens[4].line, 1u);
    EXPECT_EQ(outcome.finalLine, 2u);
}

const char* sampleProgram = R"(#include <stdio.h>
/* a block comment
   over two lines // with a line comment inside */
int main(int argc, char** argv) { // greet
    static const char* text = "hello \"world\"\n" "again";
    char c = '\'', d = '\\', e = '\0';
    double x = .5e-3 + 0x1FUL;
    if (argc > 1 && argv[1][0] == '-') return 1;
    printf("%s%c%c%c%f\n", text, c, d, e, x);
    return 0; /* done */ }
)";

// Every non-newline byte before the end (or the first NUL) lies in exactly one token, in order; each
// token's line is the number of newlines up to its end; every newline delivery carries the offset just
// past a newline and the number of newlines before it.
void expectSaneScan(std::string_view input) {
    auto outcome = scanEveryWay(input);
    std::string_view text = input.substr(0, std::min(input.find('\0'), input.size()));
    std::size_t at = 0;
    std::uint32_t lines = 0;
    auto skipNewLines = [&] {
        while (at < text.size() && text[at] == '\n')
            ++at, ++lines;
    };
    for (const auto& token : outcome.recorder.tokens) {
        skipNewLines();
        ASSERT_FALSE(token.text.empty());
        ASSERT_EQ(text.substr(at, token.text.size()), token.text);
        for (char c : token.text)
            lines += c == '\n';
        at += token.text.size();
        ASSERT_EQ(token.line, lines);
    }
    skipNewLines();
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(outcome.finalLine, lines);
    for (const auto& delivery : outcome.recorder.newLines) {
        ASSERT_GE(delivery.offset, 1u);
        ASSERT_LE(delivery.offset, text.size());
        ASSERT_EQ(text[delivery.offset - 1], '\n');
        ASSERT_EQ(delivery.line, std::count(text.begin(), text.begin() + delivery.offset - 1, '\n'));
    }
}

TEST(SourceScanner, CutAndFlippedInputsScanSanely) {
    std::vector<std::string> corpus = {sampleProgram};
    for (const auto& c : tokenCases)
        corpus.push_back(c.input);
    for (const auto& input : corpus) {
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            SCOPED_TRACE(input.substr(0, cut));
            expectSaneScan(std::string_view(input).substr(0, cut));
            if (HasFatalFailure()) return;
        }
        for (std::size_t i = 0; i < input.size(); ++i) {
            for (unsigned char flip : {0x01, 0x20, 0x80, 0xFF}) {
                std::string damaged = input;
                damaged[i] = static_cast<char>(damaged[i] ^ flip);
                SCOPED_TRACE(damaged);
                expectSaneScan(damaged);
                if (HasFatalFailure()) return;
            }
        }
    }
}

} // namespace

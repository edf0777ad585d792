// The one form of a message on standard error, and control bytes shown as text.
#include "os/message_line.h"

#include <gtest/gtest.h>

#include <cerrno>

// ESC shows as \e and newline as \n. Other C0 controls, DEL and C1 controls show as \x with two
// upper-case hex digits, so CR becomes \x0D and tab \x09. The NUL case gives an explicit length of
// 12 so that the byte after "nul" is kept.
TEST(MessageLine, ControlBytesAreShownAsText) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name.c", "plain name.c"},
        {"\x1b]0;pwned\a\x1b[2Jmissing.c", "\\e]0;pwned\\x07\\e[2Jmissing.c"},
        {"two\nlines\r", "two\\nlines\\x0D"},
        {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\x09del\\x7F"},
        // UTF-8 stays; its C1 controls (U+009B opens a sequence on some terminals) do not.
        {"caf\xc3\xa9 \xc2\x9b"
         "31m",
         "caf\xc3\xa9 \\xC2\\x9B31m"},
        {"\xc2\xa0 and a lone \xc2", "\xc2\xa0 and a lone \xc2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::escapeControlBytes(c.bytes), c.shown) << c.shown;
}

// The line is "brevant: ", then the path, the short text and the system error's text, each
// followed by ": " where present, and a newline. A leading \3 and the trailing newline of the text
// are dropped. The path is escaped like any other bytes.
TEST(MessageLine, PathTextAndCauseEachInTheirPlace) {
    struct Case {
        Failure failure;
        std::string line;
    };
    const Case cases[] = {
        {Failure("Out of memory"), "brevant: Out of memory\n"},
        {Failure("Unable to Save the file", "db.brv", ENOSPC),
         "brevant: db.brv: Unable to Save the file: No space left on device\n"},
        {Failure("Fail Token Collection Header!", "x.brv"),
         "brevant: x.brv: Fail Token Collection Header!\n"},
        {Failure("Unable to Open the file.", "/dev/zero", os::notRegularFile),
         "brevant: /dev/zero: Unable to Open the file.: Not a regular file\n"},
        // The screen's text keeps its path and newline; the line names the path once.
        {failureNaming("Unable to open input file %s\n", "src/mian.c", ENOENT),
         "brevant: src/mian.c: Unable to open input file: No such file or directory\n"},
        {failureNaming("Input file %s is 4 GiB or larger and cannot be scanned\n", "big.c"),
         "brevant: big.c: Input file is 4 GiB or larger and cannot be scanned\n"},
        {Failure("\3Centred\n"), "brevant: Centred\n"},
        {failureNaming("Unable to open input file %s\n", "\x1b[2Jx.c", ENOENT),
         "brevant: \\e[2Jx.c: Unable to open input file: No such file or directory\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::messageLine(c.failure), c.line);
}

// The path is put in place of %s for the screen text. The short text drops " %s" and the newline,
// while the path and errno are kept separately.
TEST(MessageLine, FailureNamingPutsThePathInTheScreenText) {
    Failure failure = failureNaming("Unable to open input file %s\n", "a b.c", EACCES);
    EXPECT_EQ(failure.message, "Unable to open input file a b.c\n");
    EXPECT_EQ(failure.shortText, "Unable to open input file");
    EXPECT_EQ(failure.path, "a b.c");
    EXPECT_EQ(failure.systemError, EACCES);
}

// Error reporting and the published free-memory figure.
#include "app/services.h"

#include <gtest/gtest.h>

#include <string>

// With no reporter installed, errorBox writes the text to standard error without its "\3" centring
// marks and adds a final newline; the mark before each of the two lines goes, the newline between
// them stays.
TEST(ErrorBox, StandardErrorDropsCentringMarksAndEndsTheLine) {
    ::testing::internal::CaptureStderr();
    errorBox("\3The disk file \"a.c\" is newer.\n\3You might want to rebuild this XRef DataBase.");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "The disk file \"a.c\" is newer.\nYou might want to rebuild this XRef DataBase.\n");
}

TEST(ErrorBox, InstalledReporterReceivesTheTextUnchanged) {
    std::string seen;
    // setErrorReporter hands back the reporter it replaces; putting it back afterwards lets later
    // tests see standard error again.
    auto previous = setErrorReporter([&](std::string_view text) { seen = text; });
    errorBox("\3Unable to Save the file");
    setErrorReporter(previous);
    EXPECT_EQ(seen, "\3Unable to Save the file");
}

TEST(FreeHeap, FigureIsPublishedOnlyWhenItChanges) {
    std::int64_t heard = -5;
    int calls = 0;
    setFreeHeapListener([&](std::int64_t figure) {
        heard = figure;
        ++calls;
    });
    // The override fixes the figure, so the first update finds a change and returns true, while
    // the second finds the same figure and neither returns true nor calls the listener.
    setFreeHeapOverride(123456);
    EXPECT_TRUE(updateFreeHeap());
    EXPECT_FALSE(updateFreeHeap());
    EXPECT_EQ(lastFreeHeap, 123456);
    EXPECT_EQ(heard, 123456);
    EXPECT_EQ(calls, 1);
    setFreeHeapListener(nullptr);
    setFreeHeapOverride(std::nullopt);
}

// EXPECT_EXIT runs the block in a child process, so the exit with code 1 ends only that child; the
// pattern needs the message and then the hook's line on standard error.
TEST(OutOfMemoryExit, ShowsTheMessageRunsTheHookAndExitsWithOne) {
    EXPECT_EXIT(
        {
            setExitHook([] { std::fputs("hook\n", stderr); });
            outOfMemoryExit();
        },
        ::testing::ExitedWithCode(1), "Out of memory\nhook");
}

// Tests of the string pool's block arithmetic.
#include "xref/string_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Each request of 26 bytes takes 27, so 75 of them use 2025 bytes of the 2048; the 76th needs 27,
// more than the rest, so it starts block 1 at its first byte.
TEST(StringPool, EveryRequestTakesOneMoreByteAndOpensABlockWhenFull) {
    StringPool pool(2048);
    const char* first = static_cast<char*>(pool.allocate(26));
    EXPECT_EQ(first, pool.blockStart(0));
    for (int i = 1; i < 75; ++i)
        pool.allocate(26);
    EXPECT_EQ(pool.currentBlock(), 0u);
    EXPECT_EQ(pool.used(), 75u * 27u); // 23 bytes left
    void* piece = pool.allocate(26);
    EXPECT_EQ(pool.currentBlock(), 1u);
    EXPECT_EQ(piece, pool.blockStart(1));
}

// 2047 bytes and the nul come to 2048, exactly one block, so even a one-byte request after it must
// open block 1.
TEST(StringPool, ATextFillingABlockExactlyPutsItsNulInTheLastByte) {
    StringPool pool(2048);
    std::string text(2047, 'x');
    char* copy = pool.copyString(text);
    EXPECT_EQ(copy, pool.blockStart(0));
    EXPECT_EQ(copy[2047], '\0');
    EXPECT_EQ(pool.used(), 2048u);
    void* next = pool.allocate(1);
    EXPECT_EQ(next, pool.blockStart(1));
}

// The byte a zero request takes keeps two such requests at different addresses.
TEST(StringPool, AZeroByteRequestTakesOneByte) {
    StringPool pool(2048);
    char* a = static_cast<char*>(pool.allocate(0));
    char* b = static_cast<char*>(pool.allocate(0));
    EXPECT_EQ(b - a, 1);
    EXPECT_STREQ(pool.copyString(""), "");
}

// At 10 bytes each, six copies fit a block of 64, so twenty spill into later blocks before the
// reset.
TEST(StringPool, ResetKeepsOnlyTheFirstBlockAndCarvesFromItsStart) {
    StringPool pool(64);
    for (int i = 0; i < 20; ++i)
        pool.copyString("some text");
    ASSERT_GT(pool.blockCount(), 1u);
    pool.reset();
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.currentBlock(), 0u);
    EXPECT_EQ(pool.allocate(3), pool.blockStart(0));
}

TEST(StringPool, ARequestLargerThanABlockGetsABlockOfItsOwn) {
    // Before, a name longer than a block could not be stored at all.
    StringPool pool(64);
    // "abc" and its nul take 4 bytes from the start of the current block, which is where the last
    // check expects the next byte.
    char* small = pool.copyString("abc");
    std::string longName(1000, 'n');
    char* big = pool.copyString(longName);
    EXPECT_EQ(std::string(big), longName);
    // The current block goes on being carved after the large request.
    EXPECT_EQ(static_cast<char*>(pool.allocate(1)), small + 4);
}

TEST(StringPool, ObjectsAreAlignedAfterOddTexts) {
    StringPool pool(256);
    pool.copyString("ab"); // leaves the next byte at an odd offset
    struct Wide {
        std::uint64_t a;
        double b;
    };
    // Each "x" takes two bytes, so the start of the next object keeps shifting and make has to pad
    // every time.
    for (int i = 0; i < 20; ++i) {
        Wide* w = pool.make<Wide>(Wide{1, 2.0});
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % alignof(Wide), 0u);
        EXPECT_EQ(w->a, 1u);
        pool.copyString("x");
    }
}

} // namespace

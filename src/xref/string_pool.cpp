// An arena of heap blocks for names and entries.
#include "xref/string_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

StringPool::StringPool(std::size_t blockSize) : blockSize_(blockSize) {
    blocks_.push_back(takeFromHeap(blockSize_));
    next_ = blocks_[0];
}

StringPool::~StringPool() {
    for (char* block : blocks_)
        std::free(block);
    for (char* block : largeBlocks_)
        std::free(block);
}

char* StringPool::takeFromHeap(std::size_t size) {
    // malloc's blocks are aligned for every fundamental type, which make() relies on.
    auto* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void StringPool::newBlock() {
    ++currentBlock_;
    if (currentBlock_ == blocks_.size()) blocks_.push_back(takeFromHeap(blockSize_));
    next_ = blocks_[currentBlock_];
}

void* StringPool::allocateAligned(std::size_t n, std::size_t alignment) {
    // A request needing more than a whole block (n plus the NUL byte) gets a block of its own,
    // outside blocks_, so carving of the current block carries on where it was.
    if (n + 1 > blockSize_) {
        largeBlocks_.push_back(takeFromHeap(n + 1));
        return largeBlocks_.back();
    }
    auto address = reinterpret_cast<std::uintptr_t>(next_);
    // Bytes up to the next multiple of alignment: an address ending at 13 with alignment 8 gets (8
    // - 5) % 8 = 3 bytes, landing on 16; an aligned address gets 0.
    std::size_t padding = (alignment - address % alignment) % alignment;
    if (used() + padding + n + 1 > blockSize_) {
        newBlock();
        // A fresh block comes from malloc and is already aligned, so no padding is needed there.
        padding = 0;
    }
    char* piece = next_ + padding;
    // The extra byte past n is where copyString puts its NUL.
    next_ = piece + n + 1;
    return piece;
}

void* StringPool::allocate(std::size_t n) {
    return allocateAligned(n, 1);
}

char* StringPool::copyString(std::string_view text) {
    auto* piece = static_cast<char*>(allocate(text.size()));
    if (!text.empty()) std::memcpy(piece, text.data(), text.size());
    piece[text.size()] = '\0';
    return piece;
}

void StringPool::reset() {
    // Block 0 is kept, so next_ and used() stay valid after a reset.
    for (std::size_t i = 1; i < blocks_.size(); ++i)
        std::free(blocks_[i]);
    blocks_.resize(1);
    for (char* block : largeBlocks_)
        std::free(block);
    largeBlocks_.clear();
    currentBlock_ = 0;
    next_ = blocks_[0];
}

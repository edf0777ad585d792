// An arena that carves names and entries out of heap blocks and gives them back only all at once.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Every request of n bytes takes n + 1 bytes of the current block (the extra byte holds a copied text's
// NUL), pieces follow each other with no alignment, and a request that does not fit opens the next
// block. A request larger than a block gets a block of its own size, so no name is ever too long, and
// there is no ceiling on the number of blocks. Heap exhaustion throws std::bad_alloc.
class StringPool {
public:
    explicit StringPool(std::size_t blockSize);
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // n bytes, not cleared, at no particular alignment.
    void* allocate(std::size_t n);
    // A NUL-terminated copy of `text`.
    char* copyString(std::string_view text);
    // Storage for an object of type T, aligned for it. Pool objects are never destroyed by the pool:
    // their owners finish them before the pool goes.
    template <class T, class... Args> T* make(Args&&... args) {
        return new (allocateAligned(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // Moves on to the next block (taking it from the heap when it has none yet).
    void newBlock();
    // Gives back every block but the first and starts carving the first again from its beginning.
    void reset();

    std::size_t blockSize() const { return blockSize_; }
    std::size_t currentBlock() const { return currentBlock_; }
    // Bytes carved from the current block so far.
    std::size_t used() const { return static_cast<std::size_t>(next_ - blocks_[currentBlock_]); }
    // Start of block `index` (for tests of the block arithmetic).
    const char* blockStart(std::size_t index) const { return blocks_[index]; }
    std::size_t blockCount() const { return blocks_.size(); }

private:
    void* allocateAligned(std::size_t n, std::size_t alignment);
    char* takeFromHeap(std::size_t size);

    std::size_t blockSize_;
    std::vector<char*> blocks_;
    std::size_t currentBlock_ = 0;
    char* next_ = nullptr;
    // Blocks of their own size for requests that no ordinary block can hold.
    std::vector<char*> largeBlocks_;
};

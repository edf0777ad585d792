// Read-only file mappings, guarded against files that shrink under them.
#include "os/mapped_file.h"

#include "os/input_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

namespace os {

namespace {

// The SIGBUS guard: the mappings it covers, and the handler that was in place before it. A fault inside a
// covered mapping has zero pages mapped from the faulting page to the mapping's end, and the read goes on;
// any other fault goes to the previous handler (or ends the program as it would have without the guard).
struct GuardedRegion {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
};
constexpr int guardSlots = 256;
GuardedRegion guarded[guardSlots];
struct sigaction previousBusAction;
std::uintptr_t pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
    auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardedRegion& region : guarded) {
        std::uintptr_t begin = region.begin.load();
        std::uintptr_t end = region.end.load();
        if (at < begin || at >= end) continue;
        std::uintptr_t page = at & ~(pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0) != MAP_FAILED)
            return;
    }
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
    } else {
        // Returning repeats the faulting read, which now ends the program.
        std::signal(signal, SIG_DFL);
    }
}

// Puts the guard in place, again when a handler installed since has replaced it; the handler it finds is
// the one that other faults go to.
void installGuard() {
    struct sigaction current;
    if (::sigaction(SIGBUS, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onBusError) return;
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    previousBusAction = current;
    struct sigaction guard {};
    guard.sa_sigaction = onBusError;
    sigemptyset(&guard.sa_mask);
    guard.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigaction(SIGBUS, &guard, nullptr);
}

// A free slot of the guard's table now covering [begin, end); -1 when every slot is taken.
int guardRegion(const void* data, std::size_t size) {
    auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (int slot = 0; slot < guardSlots; ++slot) {
        std::uintptr_t free = 0;
        if (guarded[slot].begin.compare_exchange_strong(free, begin)) {
            guarded[slot].end.store(begin + size);
            return slot;
        }
    }
    return -1;
}

} // namespace

MappedFile::~MappedFile() {
    unmap();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guardSlot_ = std::exchange(other.guardSlot_, -1);
    }
    return *this;
}

int MappedFile::open(const std::string& path) {
    unmap();
    InputFile file = openInputFile(path);
    if (file.error != 0) return file.error;
    if (file.size == 0) return 0;
    auto size = static_cast<std::size_t>(file.size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor.get(), 0);
    if (data == MAP_FAILED) return errno;
    // The guard comes first: once the mapping is handed out, any read may fault.
    installGuard();
    int slot = guardRegion(data, size);
    if (slot < 0) {
        ::munmap(data, size);
        return EMFILE;
    }
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = size;
    guardSlot_ = slot;
    return 0;
}

void MappedFile::unmap() {
    if (data_ == nullptr) return;
    ::munmap(const_cast<std::uint8_t*>(data_), size_);
    guarded[guardSlot_].end.store(0);
    guarded[guardSlot_].begin.store(0);
    data_ = nullptr;
    size_ = 0;
    guardSlot_ = -1;
}

void MappedFile::release(std::uint64_t begin, std::uint64_t end) const {
    end = std::min<std::uint64_t>(end, size_);
    if (data_ == nullptr || begin >= end) return;
    auto first = (reinterpret_cast<std::uintptr_t>(data_ + begin) + pageSize - 1) & ~(pageSize - 1);
    auto last = reinterpret_cast<std::uintptr_t>(data_ + end) & ~(pageSize - 1);
    if (first >= last) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace os

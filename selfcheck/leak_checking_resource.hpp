// A memory resource for tests: counts the blocks and bytes it has handed out and not yet taken
// back, and can be told to fail one chosen allocation by throwing std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <new>

namespace orvo_ui::selfcheck {

class LeakCheckingResource final : public std::pmr::memory_resource {
  public:
    static constexpr std::uint64_t no_failure = std::numeric_limits<std::uint64_t>::max();

    explicit LeakCheckingResource(
        std::pmr::memory_resource* upstream = std::pmr::new_delete_resource()) noexcept
        : upstream_(upstream) {}

    LeakCheckingResource(const LeakCheckingResource&) = delete;
    LeakCheckingResource& operator=(const LeakCheckingResource&) = delete;

    /// Blocks allocated and not yet deallocated.
    std::size_t liveBlocks() const noexcept { return live_blocks_; }
    /// Bytes of those blocks.
    std::size_t liveBytes() const noexcept { return live_bytes_; }
    /// Allocation requests seen so far, failed ones included; the next request has this index.
    std::uint64_t allocationCount() const noexcept { return allocation_count_; }

    /// Makes the request with the given index (0-based, counted since construction) throw
    /// std::bad_alloc; `no_failure` turns failing off.
    void failAllocation(std::uint64_t index) noexcept { fail_index_ = index; }

  private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        const std::uint64_t index = allocation_count_++;
        if (index == fail_index_) {
            throw std::bad_alloc();
        }
        void* block = upstream_->allocate(bytes, alignment);
        ++live_blocks_;
        live_bytes_ += bytes;
        return block;
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
        --live_blocks_;
        live_bytes_ -= bytes;
        upstream_->deallocate(block, bytes, alignment);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::pmr::memory_resource* upstream_;
    std::size_t live_blocks_ = 0;
    std::size_t live_bytes_ = 0;
    std::uint64_t allocation_count_ = 0;
    std::uint64_t fail_index_ = no_failure;
};

}  // namespace orvo_ui::selfcheck

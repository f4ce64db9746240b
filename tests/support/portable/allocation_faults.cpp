#include "allocation_faults.h"

#include <cstdlib>
#include <new>

namespace {

struct Counter {
    bool counting = false;
    std::size_t made = 0;
    std::size_t failAt = 0;  // 0: none fails
};

// Plain storage, so that counting itself never allocates.
Counter counter;

// Like the standard operator new: malloc, and the new handler while that finds no memory.
void* allocate(std::size_t size) {
    if (size == 0) {
        size = 1;
    }
    bool failing = false;
    if (counter.counting) {
        ++counter.made;
        failing = counter.made == counter.failAt;
    }
    for (;;) {
        void* block = failing ? nullptr : std::malloc(size);
        if (block != nullptr) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
        failing = false;
    }
}

}  // namespace

AllocationFaults::AllocationFaults() { counter = Counter{true, 0, 0}; }

AllocationFaults::~AllocationFaults() { counter = Counter{}; }

void AllocationFaults::failAllocation(std::size_t n) { counter.failAt = counter.made + n; }

std::size_t AllocationFaults::count() const { return counter.made; }

// The replacements of the global allocation functions. The aligned forms are left to the
// library: nothing in the program asks for over-aligned memory.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t& /*unused*/) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t& /*unused*/) noexcept { std::free(block); }

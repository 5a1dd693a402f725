// NODE_POOL: single objects of one size handed out from large slabs, freed ones kept for
// reuse, without a heap header per object.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// The free objects of one size: a list threaded through them, refilled a slab at a time.
// The pools that of() hands out are never destroyed (lists with static storage may free
// into them at exit); their slabs stay reachable through them.
class NODE_POOL {
 public:
  explicit NODE_POOL(std::size_t size)
      : objectSize(size < sizeof(void*) ? sizeof(void*) : (size + 7) & ~std::size_t{7}) {}
  NODE_POOL(const NODE_POOL&) = delete;
  NODE_POOL& operator=(const NODE_POOL&) = delete;
  // Releases the slabs, with every object in them.
  ~NODE_POOL() {
    for (char* slab : slabs) ::operator delete(slab);
  }

  void* take() {
    if (!freeList) refill();
    void* object = freeList;
    freeList = *static_cast<void**>(freeList);
    return object;
  }
  void give(void* object) {
    *static_cast<void**>(object) = freeList;
    freeList = object;
  }

  template <std::size_t Size>
  static NODE_POOL& of() {
    static NODE_POOL* pool = new NODE_POOL(Size);
    return *pool;
  }

 private:
  static constexpr std::size_t SlabBytes = std::size_t{1} << 16;
  void refill() {
    std::size_t count = SlabBytes / objectSize;
    char* slab = static_cast<char*>(::operator new(count * objectSize));
    slabs.push_back(slab);
    for (std::size_t i = count; i-- > 0;) give(slab + i * objectSize);
  }

  std::size_t objectSize;
  void* freeList = nullptr;
  std::vector<char*> slabs;
};

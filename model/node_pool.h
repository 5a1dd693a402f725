// NODE_POOL: single objects of one size handed out from large slabs, freed ones kept for
// reuse, without a heap header per object; slabs whose objects are all free can go back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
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
    --freeObjects;
    return object;
  }
  void give(void* object) {
    *static_cast<void**>(object) = freeList;
    freeList = object;
    ++freeObjects;
  }

  // Releases every slab whose objects are all free (the free list keeps the others' free
  // objects, in their order). Costs a pass over the free list, so it suits moments when
  // much has just been freed, not the paths that take and give.
  void trim() {
    if (!freeList) return;
    std::sort(slabs.begin(), slabs.end(), std::less<char*>());
    std::vector<std::size_t> freeCount(slabs.size(), 0);
    for (void* object = freeList; object; object = next(object)) ++freeCount[slabOf(object)];
    const std::size_t perSlab = SlabBytes / objectSize;
    void* kept = nullptr;
    void** tail = &kept;
    for (void* object = freeList; object; object = next(object))
      if (freeCount[slabOf(object)] != perSlab) {
        *tail = object;
        tail = static_cast<void**>(object);
      }
    *tail = nullptr;
    freeList = kept;
    std::size_t out = 0;
    for (std::size_t i = 0; i < slabs.size(); ++i)
      if (freeCount[i] == perSlab) {
        ::operator delete(slabs[i]);
        freeObjects -= perSlab;
      } else {
        slabs[out++] = slabs[i];
      }
    slabs.resize(out);
    freeAfterTrim = freeObjects;
  }
  // trim() once the free objects have grown by half since the last one, and by two slabs:
  // cheap enough to ask for often, as each trim's pass is paid for by the objects freed
  // since the one before.
  void trimIfGrown() {
    if (freeObjects >= freeAfterTrim + freeAfterTrim / 2 + 2 * (SlabBytes / objectSize)) trim();
  }

  // The number of slabs held, and of free objects in them.
  std::size_t slabCount() const { return slabs.size(); }
  std::size_t freeCount() const { return freeObjects; }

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

  static void* next(void* object) { return *static_cast<void**>(object); }
  // The position in the sorted slabs of the slab holding the object.
  std::size_t slabOf(void* object) const {
    auto after = std::upper_bound(slabs.begin(), slabs.end(), static_cast<char*>(object),
                                  std::less<char*>());
    return static_cast<std::size_t>(after - slabs.begin()) - 1;
  }

  std::size_t objectSize;
  void* freeList = nullptr;
  std::size_t freeObjects = 0;
  std::size_t freeAfterTrim = 0;
  std::vector<char*> slabs;
};

// NAME_ARENA: the output builder's atom names by id, their texts end to end in blocks that
// never move (no doubling copy, no slack beyond the last block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "grounding/chunked_store.h"

// Texts lie at positions of one virtual line cut into regions of 2^RegionBits bytes; a block
// covers one or more whole regions, so a text never leaves its block. Blocks double from one
// region up to MaxBlockRegions, so a run with few names holds little. Id i ends at end(i)
// and starts where id i - 1 ends, or, when it opened a new block, at that block's start.
// Ends are kept in 32 bits; wraps lists, for every multiple of 2^32 the line has grown
// past, the first id ending beyond it.
class NAME_ARENA {
 public:
  NAME_ARENA() = default;
  NAME_ARENA(const NAME_ARENA&) = delete;
  NAME_ARENA& operator=(const NAME_ARENA&) = delete;

  void clear() {
    blocks.clear();
    regionBase.clear();
    regionBlockStart.clear();
    nextBlockRegions = 1;
    ends.release();
    wraps.clear();
    used = 0;
    blockEnd = 0;
  }
  std::size_t count() const { return ends.size(); }

  // Adds the text as the next id (count() - 1 afterwards); an empty text stores nothing.
  void add(std::string_view text) {
    if (!text.empty()) {
      if (text.size() > blockEnd - used) openBlock(text.size());
      std::memcpy(at(used), text.data(), text.size());
      used += text.size();
    }
    std::uint32_t id = static_cast<std::uint32_t>(ends.size());
    while ((used >> 32) > wraps.size()) wraps.push_back(id);
    ends.push_back(static_cast<std::uint32_t>(used));
  }

  // Adds count empty texts as the next ids.
  void addEmpty(std::size_t count) {
    const std::uint32_t end = static_cast<std::uint32_t>(used);
    for (std::size_t i = 0; i < count; ++i) ends.push_back(end);
  }

  std::string_view name(unsigned id) const {
    std::uint64_t last = end(id);
    std::uint64_t first = id == 0 ? 0 : end(id - 1);
    if (last == first) return {};
    // A text that opened a block starts at the block, past the slack of the one before.
    std::uint64_t blockStart = regionBlockStart[(last - 1) >> RegionBits] << RegionBits;
    if (blockStart > first) first = blockStart;
    return std::string_view(at(first), last - first);
  }

 private:
  static constexpr unsigned RegionBits = 16;
  static constexpr std::uint64_t RegionSize = std::uint64_t{1} << RegionBits;
  static constexpr std::uint64_t MaxBlockRegions = 16;

  std::uint64_t end(unsigned id) const {
    std::uint64_t high = 0;
    for (unsigned first : wraps) high += first <= id;
    return (high << 32) | ends[id];
  }
  char* at(std::uint64_t position) const {
    return regionBase[position >> RegionBits] + (position & (RegionSize - 1));
  }
  // A new block for a text of size bytes, from the next region on.
  void openBlock(std::size_t size) {
    std::uint64_t regions = (size + RegionSize - 1) >> RegionBits;
    if (regions < nextBlockRegions) regions = nextBlockRegions;
    if (nextBlockRegions < MaxBlockRegions) nextBlockRegions *= 2;
    std::uint64_t first = regionBase.size();
    // Left uninitialised: pages are touched only as texts fill them.
    blocks.emplace_back(new char[regions << RegionBits]);
    for (std::uint64_t r = 0; r < regions; ++r) {
      regionBase.push_back(blocks.back().get() + (r << RegionBits));
      regionBlockStart.push_back(first);
    }
    used = first << RegionBits;
    blockEnd = (first + regions) << RegionBits;
  }

  std::vector<std::unique_ptr<char[]> > blocks;
  std::vector<char*> regionBase;               // by region: where its bytes lie
  std::vector<std::uint64_t> regionBlockStart;  // by region: the first region of its block
  CHUNKED_STORE<std::uint32_t, 10> ends;
  std::vector<unsigned> wraps;
  std::uint64_t used = 0;      // the line's length so far
  std::uint64_t blockEnd = 0;  // where the newest block ends
  std::uint64_t nextBlockRegions = 1;  // the least size of the next block, in regions
};

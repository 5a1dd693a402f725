// OrderedIndexSet: a set of indices below a fixed size whose members are walked in ascending
// order in time proportional to their number, with every changed word reported for undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A tree of 32-bit words: the bottom row holds a bit per index, each row above a bit per
// non-empty word of the row below, up to a single word. Insert and erase change at most one
// word per row and call record(word) before each change, so that a trail of the words can
// restore the set; the words never move between two resets.
class OrderedIndexSet {
 public:
  static constexpr std::size_t NONE = ~std::size_t{0};

  OrderedIndexSet() { reset(0); }

  // The empty set over the indices below size.
  void reset(std::size_t size) {
    rows.clear();
    limit = size;
    std::size_t words = size;
    do {
      words = (words + 31) / 32;
      rows.emplace_back(words == 0 ? 1 : words, 0u);
    } while (words > 1);
  }

  std::size_t size() const { return limit; }
  bool contains(std::size_t i) const {
    return i < limit && (rows[0][i >> 5] >> (i & 31) & 1u) != 0;
  }

  // i must be below size and not a member.
  template <class Record>
  void insert(std::size_t i, Record&& record) {
    for (std::vector<std::uint32_t>& row : rows) {
      std::uint32_t& word = row[i >> 5];
      bool wasEmpty = word == 0;
      record(word);
      word |= 1u << (i & 31);
      if (!wasEmpty) return;
      i >>= 5;
    }
  }

  // i must be a member.
  template <class Record>
  void erase(std::size_t i, Record&& record) {
    for (std::vector<std::uint32_t>& row : rows) {
      std::uint32_t& word = row[i >> 5];
      record(word);
      word &= ~(1u << (i & 31));
      if (word != 0) return;
      i >>= 5;
    }
  }

  // The least member at or above from, NONE when there is none.
  std::size_t next(std::size_t from) const { return nextIn(0, from); }

  // Calls visit(i) for every member i in ascending order; visit must not change the set.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (std::size_t w = nextWord(0); w != NONE; w = nextWord(w + 1))
      for (std::uint32_t bits = rows[0][w]; bits != 0; bits &= bits - 1)
        visit((w << 5) | static_cast<std::size_t>(__builtin_ctz(bits)));
  }

 private:
  // The least non-empty word of the bottom row at or after w, NONE when there is none.
  std::size_t nextWord(std::size_t w) const {
    if (rows.size() > 1) return nextIn(1, w);
    return w == 0 && rows[0][0] != 0 ? 0 : NONE;
  }

  // The least set bit of the row at or after i, NONE when there is none: rows above skip
  // the empty words.
  std::size_t nextIn(std::size_t row, std::size_t i) const {
    std::size_t r = row;
    for (;;) {
      const std::vector<std::uint32_t>& words = rows[r];
      std::size_t w = i >> 5;
      if (w >= words.size()) return NONE;
      std::uint32_t bits = words[w] & (~0u << (i & 31));
      if (bits != 0) {
        i = (w << 5) | static_cast<std::size_t>(__builtin_ctz(bits));
        break;
      }
      if (++r == rows.size()) return NONE;
      i = w + 1;
    }
    // Descend along the lowest set bits.
    while (r > row) {
      --r;
      i = (i << 5) | static_cast<std::size_t>(__builtin_ctz(rows[r][i]));
    }
    return i;
  }

  std::vector<std::vector<std::uint32_t> > rows;
  std::size_t limit = 0;
};

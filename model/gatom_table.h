// GATOM_TABLE: the ground atoms interned as dense indices from 0, atom to index through an
// open-addressing table of slots and index to atom through chunks of atoms that never move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/atom.h"

// A slot holds an index + 1 (0: free); the table is at most three quarters full, so an atom
// costs its own 12 bytes and about 6 of slots. Growing hashes the atoms again.
class GATOM_TABLE {
 public:
  GATOM_TABLE() = default;
  GATOM_TABLE(const GATOM_TABLE&) = delete;
  GATOM_TABLE& operator=(const GATOM_TABLE&) = delete;
  ~GATOM_TABLE() { clear(); }

  std::size_t size() const { return atoms; }
  bool empty() const { return atoms == 0; }
  // The atom of index i (i < size()); its address stays valid until clear.
  const ATOM* operator[](std::size_t i) const {
    return chunks[i >> ChunkBits].get() + (i & ChunkMask);
  }
  // 1 when the atom is interned, 0 otherwise.
  std::size_t count(const ATOM& atom) const { return find(atom) ? 1 : 0; }
  // (index, true) for an atom interned now as the next index, (index, false) for a known one.
  std::pair<unsigned, bool> intern(const ATOM& atom);
  void clear();

 private:
  static constexpr unsigned ChunkBits = 12;
  static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;
  static constexpr std::size_t ChunkMask = ChunkSize - 1;
  using Slot = std::uint32_t;  // index + 1, 0 for a free slot
  struct FreeChunk {
    void operator()(ATOM* p) const { ::operator delete(p); }
  };

  // The slot of the atom, or the free slot where probing for it ends (slots not empty).
  std::size_t probe(const ATOM& atom) const;
  // The atom's slot when interned, else null.
  const Slot* find(const ATOM& atom) const;
  void grow();

  // Raw memory, in which the first atoms (size() of them) are built.
  std::vector<std::unique_ptr<ATOM, FreeChunk> > chunks;
  std::vector<Slot> slots;
  std::size_t atoms = 0;
};

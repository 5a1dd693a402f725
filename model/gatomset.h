// GATOMSET: a set of ground atoms as one byte per ground-atom index, all of one run-wide
// size; copying, clearing and the byte-wise order.
#pragma once

#include <functional>
#include <memory>

class GATOMSET {
 public:
  // An empty set of SIZE bytes.
  GATOMSET();
  GATOMSET(const GATOMSET& other);
  GATOMSET& operator=(const GATOMSET& other);

  // Makes every atom a non-member.
  void reset();

  // Lexicographic order of the bytes from atom 0 on.
  friend bool operator<(const GATOMSET& a, const GATOMSET& b);

  // Byte per ground atom: non-zero (1 when written) for a member. Read and written directly.
  std::unique_ptr<unsigned char[]> membership;

  // The number of ground atoms; set once grounding is complete, before any set is made.
  static unsigned SIZE;
};

// RULE_SPOOL: the text of the ground program's rule lines as grounding produces them, kept
// in an unnamed temporary file rather than in memory, until the names table is written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The lines must follow the names table, which is complete only at the end; they go to a
// temporary file in blocks of 1 MiB. Where no temporary file can be made or written, the
// rest stays in memory: nothing is lost either way.
class RULE_SPOOL {
 public:
  RULE_SPOOL() = default;
  RULE_SPOOL(const RULE_SPOOL&) = delete;
  RULE_SPOOL& operator=(const RULE_SPOOL&) = delete;
  ~RULE_SPOOL();

  // The buffer to append text to; call spill() after appending.
  std::string& text() { return buffer; }
  void spill() {
    if (buffer.size() >= BlockSize && !fileFailed) writeBlock();
  }
  // Hands everything spooled, in order, to write; then the spool is empty. A temporary
  // file that cannot be read back ends the run as an internal error.
  void drain(const std::function<void(std::string_view)>& write);
  // Forgets everything spooled.
  void clear();

 private:
  static constexpr std::size_t BlockSize = std::size_t{1} << 20;
  void writeBlock();

  std::string buffer;
  std::FILE* file = nullptr;
  std::size_t filed = 0;  // bytes in the file
  bool fileFailed = false;
};

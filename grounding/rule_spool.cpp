// RULE_SPOOL: spilling rule text to an unnamed temporary file, reading it back in order, and
// the fall-back to memory.
#include "grounding/rule_spool.h"

#include <vector>

#include "driver/exit.h"

RULE_SPOOL::~RULE_SPOOL() { clear(); }

void RULE_SPOOL::writeBlock() {
  if (!file) {
    file = std::tmpfile();
    // Unbuffered: a short write then tells exactly how much of the block is in the file.
    if (!file || std::setvbuf(file, nullptr, _IONBF, 0) != 0) {
      if (file) std::fclose(file);
      file = nullptr;
      fileFailed = true;
      return;
    }
  }
  std::size_t written = std::fwrite(buffer.data(), 1, buffer.size(), file);
  filed += written;
  buffer.erase(0, written);
  // From a failed write on, the rest stays in memory, after what the file holds.
  if (!buffer.empty()) fileFailed = true;
}

void RULE_SPOOL::drain(const std::function<void(std::string_view)>& write) {
  if (file && filed > 0) {
    if (std::fseek(file, 0, SEEK_SET) != 0) InternalError("cannot reread the rule spool");
    std::vector<char> block(BlockSize);
    for (std::size_t left = filed; left > 0;) {
      std::size_t want = left < block.size() ? left : block.size();
      std::size_t got = std::fread(block.data(), 1, want, file);
      if (got != want) InternalError("cannot reread the rule spool");
      write(std::string_view(block.data(), got));
      left -= got;
    }
  }
  if (!buffer.empty()) write(buffer);
  clear();
}

void RULE_SPOOL::clear() {
  if (file) std::fclose(file);
  file = nullptr;
  filed = 0;
  fileFailed = false;
  std::string().swap(buffer);
}

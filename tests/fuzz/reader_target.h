// The frame of the in-memory reader targets: the program emptied between inputs, one input
// read from memory by one reader, and the reader's calls of exit() brought back to the target.
#pragma once

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/arithmetic.h"
#include "driver/grammar.h"
#include "driver/parse_state.h"
#include "driver/parser_terms.h"
#include "driver/program.h"
#include "driver/program_flags.h"
#include "driver/rule_reader.h"
#include "model/term.h"

// The linker sends the program's calls of exit() here (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __real_exit(int status);

namespace fuzz {

inline bool Reading = false;
inline std::jmp_buf BackToTarget;
// The highest stack address of the reading: the frame of readInMemory.
inline const char* StackTop = nullptr;
// The reader's semantic value of the lookahead token (a global the next input overwrites).
inline const void* Lookahead = nullptr;
inline std::size_t LookaheadSize = 0;

// Empties what one input leaves behind in the rule-language program and the parse state,
// so that every input is read as the first one.
inline void resetProgram(const char* fileName) {
  EDB.clear();
  IDB.clear();
  Constraints.clear();
  WConstraints.clear();
  releaseObjects();
  registerDefaultObject();
  CurrentOID = 0;
  NegativeAtoms.clear();
  NamedConstants.clear();
  LocalVariables.clear();
  auxLiteralsForExpressions.clear();
  StrictRulesExist = false;
  ObjectsExist = false;
  IsIDBGround = IsConstraintsGround = IsWConstraintsGround = IsQueryGround = true;
  MaxInteger = -1;
  MaxIntegerSeen = 0;
  hasQuery = false;
  parser_errors = 0;
  parser_file = fileName;
  parser_line = 1;
  ParserStateInternal = false;
}

// Whether the input's first line starts with "%!" and holds word as one of its words (the
// options a seed of a command-line case carries there). prefix: word only needs to start one.
inline bool firstLineHas(const std::uint8_t* data, std::size_t size, const char* word,
                         bool prefix = false) {
  if (size < 2 || data[0] != '%' || data[1] != '!') return false;
  const char* text = reinterpret_cast<const char*>(data);
  const void* newline = std::memchr(text, '\n', size);
  std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text)
                            : size;
  std::size_t n = std::strlen(word);
  for (std::size_t i = 2; i + n <= end; ++i) {
    bool starts = text[i - 1] == ' ' || text[i - 1] == '!' || text[i - 1] == '\t';
    bool ends = prefix || i + n == end || text[i + n] == ' ' || text[i + n] == '\t' ||
                text[i + n] == '\r';
    if (starts && ends && std::memcmp(text + i, word, n) == 0) return true;
  }
  return false;
}

// The number after a first-line word such as "-N=", or fallback when there is none.
inline int firstLineNumber(const std::uint8_t* data, std::size_t size, const char* word,
                           int fallback) {
  if (!firstLineHas(data, size, word, true)) return fallback;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t n = std::strlen(word);
  for (std::size_t i = 2; i + n < size && text[i] != '\n'; ++i)
    if (std::memcmp(text + i, word, n) == 0) {
      long value = 0;
      for (std::size_t j = i + n; j < size && j < i + n + 9 && text[j] >= '0' && text[j] <= '9'; ++j)
        value = value * 10 + (text[j] - '0');
      return static_cast<int>(value);
    }
  return fallback;
}

// Reads the input from memory: input is the reader's input handle, parse its entry point,
// lookahead its token value. A reading that ends by exit() comes back here.
template <class Value>
void readInMemory(const std::uint8_t* data, std::size_t size, FILE*& input, int (*parse)(),
                  const Value& lookahead) {
  Lookahead = &lookahead;
  LookaheadSize = sizeof lookahead;
  // fmemopen refuses an empty buffer; an empty input is read from an empty file instead.
  static char empty[1];
  FILE* file = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r")
                        : fmemopen(empty, 1, "w+");
  if (file == nullptr) return;
  char top;
  StackTop = &top;
  input = file;
  Reading = true;
  if (setjmp(BackToTarget) == 0) parse();
  Reading = false;
  std::fclose(file);
  input = nullptr;
}

// Keeps the heap blocks that the words of [low, high) point to from the leak check.
__attribute__((no_sanitize("address"))) inline void keepPointedTo(std::uintptr_t low,
                                                                  std::uintptr_t high) {
  low = (low + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
  for (std::uintptr_t at = low; at + sizeof(void*) <= high; at += sizeof(void*)) {
    void* word = *reinterpret_cast<void* const volatile*>(at);
    if (word != nullptr && __sanitizer_get_ownership(word)) __lsan_ignore_object(word);
  }
}

// A process that ends by exit() still holds what its frames and its lookahead token point
// to. The frames are left by the jump back to the target and the token is overwritten by
// the next input, so what they point to is kept from the leak check instead of being
// reported as lost. (The stack is read past the frames' red zones.)
__attribute__((noinline, no_sanitize("address"))) inline void keepWhatTheFramesHold() {
  __builtin_unwind_init();  // the callee-saved registers onto the stack
  char bottom;
  keepPointedTo(reinterpret_cast<std::uintptr_t>(&bottom),
                reinterpret_cast<std::uintptr_t>(StackTop));
  auto value = reinterpret_cast<std::uintptr_t>(Lookahead);
  keepPointedTo(value, value + LookaheadSize);
}

}  // namespace fuzz

// A fatal input error ends the reading the way it ends the process; an internal error
// (status 99) is a finding.
extern "C" void __wrap_exit(int status) {
  if (!fuzz::Reading) __real_exit(status);
  fuzz::Reading = false;
  if (status == 99) {
    std::fputs("fuzz: internal error while reading\n", stderr);
    std::abort();
  }
  fuzz::keepWhatTheFramesHold();
  std::longjmp(fuzz::BackToTarget, 1);
}

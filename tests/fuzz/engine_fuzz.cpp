// Fuzz target for the answer-set engine: a small ground program made from the input's bytes,
// solved by the model generator and checked against the brute force, in a child per input.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_counters.h"
#include "driver/options.h"
#include "engine/answer_sets.h"
#include "tests/unit/brute_force.h"
#include "tests/unit/engine_fixture.h"

namespace {

constexpr unsigned Atoms = 6;
using fuzz::CounterBytes;
using fuzz::Counters;
using fuzz::SharedCounters;

std::vector<std::vector<bool> > reported;

bool collect(MODEL_GENERATOR*, const INTERPRET*, const GINTERPRET* model) {
  std::vector<bool> atoms(GINTERPRET::SIZE);
  for (unsigned i = 0; i < GINTERPRET::SIZE; ++i) atoms[i] = isTrueValue(model->values[i]);
  reported.push_back(atoms);
  return true;
}

std::string atom(std::uint8_t byte) { return "r" + std::to_string(byte % Atoms); }

// Three bytes per rule: the kind and the heads (disjunction of one or two atoms, or a
// constraint), the positive body and the negative body atoms (bit 7 adds a second one).
std::string programOf(const std::uint8_t* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 1; i + 2 < size && i < 1 + 3 * 12; i += 3) {
    std::uint8_t kind = data[i], pos = data[i + 1], neg = data[i + 2];
    std::string head = kind % 4 == 3 ? "" : atom(kind >> 2);
    if (kind % 4 == 1) head += " v " + atom(kind >> 5);
    std::vector<std::string> body;
    if (pos & 0x40) body.push_back(atom(pos));
    if (pos & 0x80) body.push_back(atom(pos >> 3));
    if (neg & 0x40) body.push_back("not " + atom(neg));
    if (neg & 0x80) body.push_back("not " + atom(neg >> 3));
    if (head.empty() && body.empty()) continue;
    if (head.find(" v ") != std::string::npos && head.substr(0, 2) == head.substr(5, 2))
      head = head.substr(0, 2);
    std::string rule = head;
    for (std::size_t b = 0; b < body.size(); ++b) rule += (b == 0 ? " :- " : ", ") + body[b];
    text += rule + ". ";
  }
  return text;
}

struct Harness : EngineFixture {
  void TestBody() override {}
  using EngineFixture::SetUp;
  // The generator's answer sets against the brute force; false on a difference.
  bool agrees(const std::string& text, MODEL_GENERATOR::FLAGS flags, bool heuristics) {
    resetGroundAtoms();
    for (unsigned i = 0; i < Atoms; ++i) groundAtom("r" + std::to_string(i));
    load(text);
    OptionUseHeuristics = heuristics;
    build(flags);
    generator->modelCallback = collect;
    runToOptimum(*generator, COST(program.levels, 0));
    std::vector<std::vector<bool> > expected;
    for (const BruteForceAnswerSet& s : bruteForceAnswerSets(program)) expected.push_back(s.atoms);
    std::sort(expected.begin(), expected.end());
    std::sort(reported.begin(), reported.end());
    return expected == reported;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (CounterBytes == 0) return 0;
  void* p = mmap(nullptr, CounterBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  SharedCounters = static_cast<std::uint8_t*>(p);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text = programOf(data, size);
  // Stability checks always; the byte chooses greatest-unfounded-set propagation and the
  // heuristics.
  MODEL_GENERATOR::FLAGS flags = MODEL_GENERATOR::FLAG_MODEL_CHECKS;
  if (data[0] & 1) flags = static_cast<MODEL_GENERATOR::FLAGS>(flags | MODEL_GENERATOR::FLAG_GUS);
  bool heuristics = data[0] & 2;
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    Harness harness;
    harness.SetUp();
    bool same = harness.agrees(text, flags, heuristics);
    if (!same) std::fprintf(stderr, "fuzz: wrong answer sets of: %s\n", text.c_str());
    if (SharedCounters != nullptr) std::memcpy(SharedCounters, Counters, CounterBytes);
    _exit(same ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (SharedCounters != nullptr && WIFEXITED(status))
    std::memcpy(Counters, SharedCounters, CounterBytes);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "fuzz: the engine's child ended with status %d\n", status);
    std::abort();
  }
  return 0;
}

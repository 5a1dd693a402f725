// Whole runs on generated inputs too large for a command-line case: a 10 MB line, names,
// strings and numbers of a million characters, and nesting far beyond the parser's stack.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/ost.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The ground program of facts whose atoms are named in order.
std::string factsOutput(const std::vector<std::string>& atoms) {
  std::string out = "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n";
  std::string ids;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    out += std::to_string(i + 1) + "\t\t" + atoms[i] + "\n";
    ids += " " + std::to_string(i + 1);
  }
  out += "-4 " + std::to_string(atoms.size() + 1) + "\n\n-1 Parsed program:\n";
  return out + "2 " + std::to_string(atoms.size()) + ids + "\n";
}

// Inside a death test: the whole run on one file, its output kept in base.out and base.err.
[[noreturn]] void runOn(std::string input, const std::string& base) {
  if (!std::freopen((base + ".out").c_str(), "w", stdout) ||
      !std::freopen((base + ".err").c_str(), "w", stderr))
    std::abort();
  char name[] = "ostrel";
  char* argv[] = {name, input.data(), nullptr};
  std::exit(ostMain(2, argv));
}

const char* const ParseErrorOutput = "0 2 0\n\n-1 Parsed Program:\n-3 0 1\n\n";

struct Row {
  const char* name;
  std::string input;
  int status;
  std::string out;
  std::string err;  // after "FILE: " on each line; empty for no messages
};

TEST(HostileInput, LargeInputsEndWithTheirOutputOrMessage) {
  const std::string longName = "p" + std::string(1000000, 'x');
  const std::string longString = "\"" + std::string(1000000, 's') + "\"";
  const std::string digits(1000000, '7');
  const int depth = 100000;
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "f(";
  nested += "a" + std::string(depth, ')');

  const Row rows[] = {
      // One token of 5 MB blanks and one of a 5 MB comment on one 10 MB line.
      {"line", "a. " + std::string(5000000, ' ') + "b. %" + std::string(5000000, 'c') + "\n", 0,
       factsOutput({"a", "b"}), ""},
      {"name", longName + ".\n", 0, factsOutput({longName}), ""},
      {"string", "p(" + longString + ").\n", 0, factsOutput({"p(" + longString + ")"}), ""},
      {"number", "p(" + digits + ").\n", 1, ParseErrorOutput,
       "line 1: numeric constant " + digits + " is too long.\n@line 1: syntax error.\n"},
      {"nesting", "p(" + nested + ").\n", 1, ParseErrorOutput, "line 1: memory exhausted.\n"},
  };

  const std::string dir = ::testing::TempDir();
  const std::size_t binaryTag =
      std::hash<std::string>{}(std::filesystem::read_symlink("/proc/self/exe").string());
  for (const Row& row : rows) {
    // Named by the test binary's path, which the death test's child shares, so that runs
    // of several checkouts at once keep apart.
    const std::string base = dir + "ostrel_hostile_" + std::to_string(binaryTag) + "_" + row.name;
    const std::string input = base + ".lp";
    writeFile(input, row.input);
    EXPECT_EXIT(runOn(input, base), ::testing::ExitedWithCode(row.status), "") << row.name;

    // Every message line starts with the file name; "@" in the table marks a line start.
    std::string err;
    if (!row.err.empty()) {
      err = input + ": ";
      for (char c : row.err) err += c == '@' ? input + ": " : std::string(1, c);
    }
    EXPECT_TRUE(readFile(base + ".out") == row.out) << row.name << ": standard output";
    EXPECT_TRUE(readFile(base + ".err") == err) << row.name << ": standard error";
    for (const char* suffix : {".lp", ".out", ".err"}) std::remove((base + suffix).c_str());
  }
}

}  // namespace

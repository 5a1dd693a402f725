// Whole runs on generated inputs too large for a command-line case: a 10 MB line, names,
// strings and numbers of a million characters, nesting far beyond the parser's stack, and
// planning, hypothesis and SQL files of many statements, items or nestings or huge plan lengths.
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

// Inside a death test: the whole run with the options on the files.
[[noreturn]] void runWith(std::vector<std::string> args, const std::string& base) {
  if (!std::freopen((base + ".out").c_str(), "w", stdout) ||
      !std::freopen((base + ".err").c_str(), "w", stderr))
    std::abort();
  std::vector<char*> argv{const_cast<char*>("ostrel")};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::exit(ostMain(static_cast<int>(argv.size()) - 1, argv.data()));
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

struct FrontEndRow {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::pair<std::string, std::string>> files;  // suffix, text
  int status;
  std::string err;  // "@N" stands for the path of file N
  std::function<void(const std::string& out)> checkOut;
};

TEST(HostileInput, FrontEndInputsEndWithTheirOutputOrMessage) {
  std::string facts;
  std::string statements = "fluents: f(X) requires n(X).\nactions: a.\nalways:\n";
  for (int i = 0; i < 100000; ++i) {
    facts += "n(" + std::to_string(i) + ").\n";
    statements += "caused f(" + std::to_string(i) + ") after a.\n";
  }
  statements += "goal: f(1) ? (1)\n";
  const std::string lightSwitch =
      "fluents: on.\nactions: toggle.\nalways: executable toggle.\n"
      "caused on after toggle, -on.\ncaused -on after toggle, on.\ngoal: on ? ";
  std::string hypotheses;
  for (int i = 0; i < 1000000; ++i) hypotheses += "h(" + std::to_string(i) + "). [1]\n";
  const std::string tooLong = "Plan length 999999999 exceeds the supported maximum of 100000.\n";
  const std::string schema = "DATALOG SCHEMA r(a);\n";
  std::string selectItems = "a";
  std::string fromItems = "r r0";
  std::string parentheses;
  std::string withElements = "w0(a) AS (SELECT a FROM r)";
  std::string nestedWith;
  for (int i = 1; i < 100000; ++i) {
    selectItems += ", a";
    fromItems += ", r r" + std::to_string(i);
  }
  for (int i = 1; i < 10000; ++i)
    withElements += ", w" + std::to_string(i) + "(a) AS (SELECT a FROM r)";
  for (int i = 0; i < 10000; ++i) {
    parentheses += "(";
    nestedWith += "WITH w AS (";
  }
  std::string selectAll = "(_0";
  for (int i = 1; i < 100000; ++i) selectAll += ",_0";
  auto empty = [](const std::string& out) { EXPECT_EQ(out, ""); };
  auto parseError = [](const std::string& out) { EXPECT_EQ(out, ParseErrorOutput); };

  const FrontEndRow rows[] = {
      // Every one of 10^5 statements becomes its rule.
      {"plan_statements", {"-FP", "-O0", "--print-idb"}, {{".lp", facts}, {".plan", statements}},
       0, "",
       [](const std::string& out) {
         EXPECT_EQ(occurrences(out, ":- n("), 100000u);
         EXPECT_NE(out.find("\nf(99999,_0) :- n(99999), a(_1), $nexttime(_1,_0).\n"),
                   std::string::npos);
       }},
      {"plan_length_option", {"-FP", "-planlength=999999999"}, {{".plan", lightSwitch}}, 1,
       tooLong, empty},
      {"plan_length_goal", {"-FP"}, {{".plan", lightSwitch + "(999999999)\n"}}, 1, tooLong,
       empty},
      // The longest plan length supported is a bounded run: three time facts per step.
      {"plan_length_largest", {"-FP", "-O0", "--print-edb", "-planlength=100000"},
       {{".plan", lightSwitch}}, 0, "",
       [](const std::string& out) {
         EXPECT_EQ(occurrences(out, "$time("), 100001u);
         EXPECT_NE(out.find(" $nexttime(99999,100000) "), std::string::npos);
       }},
      // An error after 10^6 hypotheses still fails the run.
      {"hypotheses_stray",
       {"-FDmincost"},
       {{".hyp", hypotheses + "h(x). [1] ^\n"}},
       1,
       "@0: line 1000001: syntax error (^).\n",
       parseError},
      {"hypotheses_weight",
       {"-FDmincost"},
       {{".hyp", hypotheses + "h(x). [2147484]\n"}},
       1,
       "@0: line 1000001: Weight must not be greater than 2147483.\n",
       parseError},
      // 10^5 select items make one head of 10^5 arguments, 10^5 FROM items one body of
      // 10^5 atoms, 10^4 WITH elements 10^4 rules.
      {"sql_select_items", {"-FS", "-O0", "--print-idb"},
       {{".sql", schema + "SELECT " + selectItems + " FROM r;\n"}}, 0, "",
       [&](const std::string& out) {
         EXPECT_EQ(out.find("sql2ost__intern0" + selectAll + ") :- r(_0).\n"), 0u);
       }},
      {"sql_from_items", {"-FS", "-O0", "--print-idb"},
       {{".sql", schema + "SELECT r0.a FROM " + fromItems + ";\n"}}, 0, "",
       [](const std::string& out) {
         EXPECT_EQ(occurrences(out, " r(_"), 100000u);
         EXPECT_EQ(out.find("sql2ost__intern0(_0) :- r(_0), r(_1), "), 0u);
         EXPECT_NE(out.find(", r(_99999).\n"), std::string::npos);
       }},
      {"sql_with_elements", {"-FS", "-O0", "--print-idb"},
       {{".sql", schema + "WITH " + withElements + " SELECT a FROM w9999;\n"}}, 0, "",
       [](const std::string& out) {
         EXPECT_EQ(occurrences(out, "(_0) :- r(_0).\n"), 10000u);
         EXPECT_NE(out.find("\nw9999(_0) :- r(_0).\nsql2ost__intern0(_0) :- w9999(_0).\n"),
                   std::string::npos);
       }},
      // Nesting beyond the parser's stack fails the run.
      {"sql_nested_parentheses", {"-FS"},
       {{".sql", schema + parentheses + "SELECT a FROM r" + std::string(10000, ')') + ";\n"}},
       1, "@0: line 2: memory exhausted.\n", parseError},
      {"sql_nested_with", {"-FS"},
       {{".sql", schema + nestedWith + "SELECT a FROM r" + std::string(10000, ')') + ";\n"}},
       1, "@0: line 2: memory exhausted.\n", parseError},
  };

  const std::string dir = ::testing::TempDir();
  const std::size_t binaryTag =
      std::hash<std::string>{}(std::filesystem::read_symlink("/proc/self/exe").string());
  for (const FrontEndRow& row : rows) {
    const std::string base = dir + "ostrel_hostile_" + std::to_string(binaryTag) + "_" + row.name;
    std::vector<std::string> args = row.options;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < row.files.size(); ++i) {
      paths.push_back(base + "_" + std::to_string(i) + row.files[i].first);
      writeFile(paths.back(), row.files[i].second);
      args.push_back(paths.back());
    }
    EXPECT_EXIT(runWith(args, base), ::testing::ExitedWithCode(row.status), "") << row.name;

    std::string err;
    for (std::size_t i = 0; i < row.err.size(); ++i)
      if (row.err[i] == '@' && i + 1 < row.err.size())
        err += paths[static_cast<std::size_t>(row.err[++i] - '0')];
      else
        err += row.err[i];
    row.checkOut(readFile(base + ".out"));
    EXPECT_TRUE(readFile(base + ".err") == err) << row.name << ": standard error";
    for (const std::string& path : paths) std::remove(path.c_str());
    for (const char* suffix : {".out", ".err"}) std::remove((base + suffix).c_str());
  }
}

// A directory named as a front-end file opens but cannot be read: the scanner's read error
// ends the run with status 2.
TEST(HostileInput, FrontEndDirectoriesEndWithTheReadError) {
  const std::string dir = ::testing::TempDir();
  const std::size_t binaryTag =
      std::hash<std::string>{}(std::filesystem::read_symlink("/proc/self/exe").string());
  const std::pair<const char*, const char*> rows[] = {
      {"-FD", ".hyp"}, {"-FD", ".obs"}, {"-FP", ".plan"}, {"-FS", ".sql"}};
  for (const auto& [option, suffix] : rows) {
    const std::string base = dir + "ostrel_hostile_" + std::to_string(binaryTag) + "_dir";
    const std::string path = base + suffix;
    std::filesystem::create_directory(path);
    EXPECT_EXIT(runWith({option, path}, base), ::testing::ExitedWithCode(2), "") << suffix;
    EXPECT_EQ(readFile(base + ".out"), "") << suffix;
    EXPECT_EQ(readFile(base + ".err"), "input in flex scanner failed\n") << suffix;
    std::filesystem::remove(path);
    for (const char* end : {".out", ".err"}) std::remove((base + end).c_str());
  }
}

}  // namespace

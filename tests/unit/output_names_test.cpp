// Tests of the ground-program writer's atom names and ids: the name text against the atoms'
// printed form, and ids that stay put while the key and name tables grow.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "grounding/printer_output_builder.h"
#include "model/atom.h"
#include "model/complex_term.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;

TERM num(int v) { return TERM(v, 0); }

// The arity goes into the predicate name, so two arguments under "on_p" give "on_p/2". An empty
// argument list is passed as a null pointer. The type is set through the atom's index, so the atom
// has to be built first.
ATOM at(const std::string& name, Args args, P::TYPE type = P::typeIDB) {
  std::string full = name + "/" + std::to_string(args.size());
  ATOM a(full.c_str(), args.empty() ? nullptr : &args, P::typeUndef);
  ATOM::Predicates.setType(a.getIndex(), type);
  return a;
}

std::string printed(const ATOM& atom) {
  std::ostringstream out;
  out << atom;
  return out.str();
}

TEST(OutputNames, NameTextIsThePrintedForm) {
  TERM f = COMPLEX_TERM::makeFunction("on_f", {num(-7), TERM("\"q s\"")}, true);
  TERM empty = COMPLEX_TERM::makeFunction("on_g", {}, true);
  // The inner empty list is an ordinary last element here, since the final flag is false. In
  // `open` that flag is true, which makes the variable the tail after the head 2.
  TERM list = COMPLEX_TERM::makeList({num(1), f, COMPLEX_TERM::makeList({}, true, false)}, true,
                                     false);
  TERM var(TERM::KIND::VARIABLE, 3);
  TERM open = COMPLEX_TERM::makeList({num(2), var}, false, true);
  TERM nested = COMPLEX_TERM::makeFunction("on_h", {list, open, TERM()}, false);
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const std::vector<Args> cases = {
      {num(0)},           {num(2147483647), num(-2147483647 - 1)},
      {TERM("on_c"), f},  {empty, list},
      {open},             {nested, var},
  };
  for (const Args& args : cases) {
    ATOM a = at("on_p", args);
    ASSERT_FALSE(a.isCensored());
    EXPECT_EQ(PrinterOutputBuilder::getFullName(a), printed(a));
  }
}

TEST(OutputNames, IdsStayWhileTheTablesGrow) {
  // These are process-wide, and facts left in EDB by another test would change the text compared
  // below.
  EDB.clear();
  I.clear();
  hasQuery = false;
  haveToExit = false;
  PrinterOutputBuilder b;
  const int n = 5000;
  std::vector<ATOM> atoms;
  // Only seven distinct og_s terms exist, shared by all the atoms: i = 8 gives og_p(8,og_s(1)).
  for (int i = 0; i < n; ++i)
    atoms.push_back(at("og_p", {num(i), COMPLEX_TERM::makeFunction("og_s", {num(i % 7)}, true)}));
  // Every other atom is also a fact, named again when the program is written.
  for (int i = 0; i < n; i += 2) EDB.add(atoms[i]);

  testing::internal::CaptureStdout();
  b.startBuilding();
  for (int i = 0; i < n; ++i) ASSERT_EQ(b.atomId(atoms[i]), static_cast<unsigned>(i + 1));
  // The second pass runs backwards over known atoms, so a lookup that handed out a new id or lost
  // an old one would fail at once.
  for (int i = n - 1; i >= 0; --i) ASSERT_EQ(b.atomId(atoms[i]), static_cast<unsigned>(i + 1));
  b.stopBuilding(false);
  std::string out = testing::internal::GetCapturedStdout();

  std::string table = "-1 Names Table\n-2\n0\t\t#false\n";
  // The facts are the even i, so 2500 of them with the odd ids 1, 3, up to 4999.
  std::string facts = "2 " + std::to_string(n / 2);
  for (int i = 0; i < n; ++i) {
    table += std::to_string(i + 1) + "\t\tog_p(" + std::to_string(i) + ",og_s(" +
             std::to_string(i % 7) + "))\n";
    if (i % 2 == 0) facts += " " + std::to_string(i + 1);
  }
  // For n = 5000 this is 5001, which matches the number of table entries with #false included.
  table += "-4 " + std::to_string(n + 1) + "\n\n-1 Parsed program:\n";
  EXPECT_EQ(out, "0 2 0\n\n" + table + facts + "\n");
  EDB.clear();
}

}  // namespace

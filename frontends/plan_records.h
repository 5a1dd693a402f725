// The records of a read action description (atoms, literals, statements and declarations,
// all held as text), their printed K syntax, and the state the planning front-end shares.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/predicates.h"

// One to three argument texts, the fixed argument lists of the built-ins.
struct KPARAMS {
  KPARAMS(const char* first, const char* second = nullptr, const char* third = nullptr);
  std::vector<std::string> items;
};

// An atom of the planning languages; a built-in is an atom named after it ("#int", "<", ...).
struct KATOM {
  KATOM(bool negated, const char* name, const KPARAMS* params);
  // Appends one argument text, creating the list when the atom has none.
  void push_back_param(const char* text);

  bool negated;  // written with "-" or "~"
  std::string name;  // never with a leading "-"
  // The argument texts; absent when the atom was written without an argument list.
  std::optional<std::vector<std::string>> params;
};

struct KLITERAL {
  bool naf;  // written with "not" or "non"
  KATOM atom;
};

using KLITERALS = std::vector<KLITERAL>;

// One statement or declaration. For a declaration the if-list is its requires-part and the
// after-list its where-part. An absent list and an empty one differ.
struct KRULE {
  KRULE(const KATOM* head, const KLITERALS* ifList, const KLITERALS* afterList, bool initial,
        bool guess, bool isDecl, const char* costs);

  // Adds the typing literals (requires-parts) of the declarations of the atoms that no
  // positive literal of the finished rule binds.
  void save();
  // Appends the time arguments, writes the rule text and hands it to the rule-language
  // parser; a rejected rule ends the run.
  void translate();

  bool initial;  // about the initial state (declarations: see processDecl)
  bool guess;    // the head is guessed true or false
  bool isDecl;
  std::optional<std::string> costs;  // "value:level" of an action declaration with costs
  std::optional<KATOM> headAtom;     // absent for "false"
  std::optional<KLITERALS> ifList;
  std::optional<KLITERALS> afterList;
};

std::ostream& operator<<(std::ostream& out, const KATOM& atom);
// Literals joined by "," without blanks.
std::ostream& operator<<(std::ostream& out, const KLITERALS& literals);
// The statement or declaration in K syntax, ending with ".".
std::ostream& operator<<(std::ostream& out, const KRULE& rule);

// Declared names (arity: parameters plus the time argument), looked up by name only.
extern PREDICATE_NAMES fluents;
extern PREDICATE_NAMES actions;
bool isFluent(const std::string& name);
bool isAction(const std::string& name);

extern std::vector<KRULE> krules;        // statements in reading order
extern std::vector<KRULE> declarations;  // declarations in source order
extern KLITERALS* Goal;                  // the last goal query; null when none
// The length written with the last goal query when "-planlength=" is not given, else -1.
// (maxPlanLength, minActions and maxActions are option values, see driver/options.h.)
extern int maxPlanLengthParsed;
extern unsigned maxActionArity;  // the most parameters of a declared action
extern bool costsUsed;
extern bool costLevelsUsed;
extern bool execCyclic;  // executability conditions of actions depend on each other

// Reader state, kept from one file to the next: 0 in an actions section, 1 in a fluents
// section; statements of an "initially" section; "time" allowed as a term.
extern int declType;
extern bool init;
extern bool timeAllowed;

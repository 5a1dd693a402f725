// The planning reader's checks: declarations, the statement forms and goal queries, each
// reported through yyerror and counted, and stored as statement records.
#include <iostream>
#include <sstream>
#include <string>

#include "driver/options.h"
#include "driver/parse_state.h"
#include "frontends/plan_reader.h"

namespace {

// Reduces the surface forms of the planning languages to plain records: each statement form checks
// its own restrictions, rewrites shorthand such as inertial, default and nonexecutable, and ends
// in processRule, which appends to krules. Errors are reported and counted but do not stop the
// storing, so parser_errors tells whether the records are usable. Names are checked against the
// declarations read so far, so a declaration must precede its uses. The reader state init and
// declType decides how a record is marked, and goal queries replace one another.
bool languageC() { return OptionFrontend == 6; }

// A statement whose literal list is empty has nothing to state; storing it would leave a
// record without the literals the translation expects.
bool ignoredWithoutLiterals(const KLITERALS* literals, const char* statement) {
  // A null list gives a warning, which does not count in parser_errors; true tells the caller to
  // store nothing.
  if (literals != nullptr) return false;
  std::string line = "Warning: ";
  if (!parser_file.empty()) line += parser_file + ": ";
  line += "line " + std::to_string(parser_line) + ": " + statement +
          " statement without literals ignored.\n";
  std::cerr << line;
  return true;
}

// The literal "not" over the atom with its strong negation flipped (language K), or the
// literal itself (language C).
KLITERAL defaultingLiteral(const KLITERAL& literal) {
  if (languageC()) return literal;
  // In K, on(a) gives "not -on(a)" and -on(a) gives "not on(a)": the value holds unless its
  // opposite is known.
  KLITERAL result{true, literal.atom};
  result.atom.negated = !result.atom.negated;
  return result;
}

void reportNaf(const KLITERALS& literals, const char* msg) {
  for (const KLITERAL& literal : literals)
    if (literal.naf) planError(msg);
}

}  // namespace

void planError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

void processRule(const KATOM* head, const KLITERALS* ifList, const KLITERALS* afterList,
                 bool guess) {
  if (head == nullptr && ifList == nullptr && afterList == nullptr)
    planError("Empty rules not allowed");
  if (init && afterList != nullptr) planError("No dynamic rules allowed in initial section");
  // Guessed heads are exempt because they may be actions; executableStatement and totalStatement
  // check their own heads. A null head stands for "false" and needs no declaration.
  if (head != nullptr && !guess && !isFluent(head->name)) planError("Only fluents can be caused");
  krules.emplace_back(head, ifList, afterList, init, guess, false, nullptr);
}

void processDecl(const KATOM* atom, const KLITERALS* requiresPart, const char* costs,
                 const KLITERALS* where) {
  if (costs != nullptr && declType == 1) planError("Costs not allowed for fluents");
  std::size_t parameters = atom->params ? atom->params->size() : 0;
  for (std::size_t i = 0; i < parameters; ++i) {
    const std::string& param = (*atom->params)[i];
    // A variable is recognised by its first character alone, which must be one of A to Z; an empty
    // text is refused too.
    if (param.empty() || param[0] < 'A' || param[0] > 'Z')
      planError("Only variables allowed in action/fluent declaration");
  }
  if (isFluent(atom->name) || isAction(atom->name)) planError("Action/Fluent name already in use");
  // The extra place is for the time argument: move(X,Y) is entered with arity 3, while
  // maxActionArity counts only its 2 written parameters.
  unsigned arity = static_cast<unsigned>(parameters + 1);
  if (declType == 1) {
    fluents.add(atom->name.c_str(), arity, PREDICATE_NAMES::typeIDB);
  } else {
    actions.add(atom->name.c_str(), arity, PREDICATE_NAMES::typeIDB);
    if (parameters > maxActionArity) maxActionArity = static_cast<unsigned>(parameters);
  }
  // The where-part travels as the record's after-list. The initial flag is set for every
  // declaration in K, but only for fluents in C.
  declarations.emplace_back(atom, requiresPart, where, !languageC() || declType == 1, true, true,
                            costs);
}

void planDeclaration(const KATOM* atom, const KLITERALS* requiresPart, const char* costs,
                     const KLITERALS* where) {
  if (costs == nullptr) {
    processDecl(atom, requiresPart, nullptr, nullptr);
    if (languageC()) {
      // Under C a fluent is guessed as part of the initial state and an action is not. This must
      // be set before processRule, which copies init into the record.
      init = declType == 1;
      processRule(atom, requiresPart, nullptr, true);
    }
    return;
  }
  if (languageC()) planError("Costs not allowed inPlanning Language C");
  processDecl(atom, requiresPart, costs, where);
}

void causedStatement(const KATOM* head, const PlanCondition& condition) {
  processRule(head, condition.ifPart, condition.afterPart, false);
}

void nonexecutableStatement(const KLITERALS* literals, const PlanCondition& condition) {
  if (condition.afterPart != nullptr)
    planError("No after part allowed in nonexecutable statements");
  if (literals != nullptr)
    for (const KLITERAL& literal : *literals) {
      if (literal.naf)
        planError("Negation as failure not allowed for A in rule: nonexecutable A if B");
      if (!isAction(literal.atom.name))
        planError("Only actions allowed for A in rule: nonexecutable A if B");
    }
  // This has to come before the insertion below, which dereferences literals.
  if (ignoredWithoutLiterals(literals, "nonexecutable")) return;
  // A constraint on the transition: the actions must not be executed where B holds.
  KLITERALS transition;
  // The if-part moves to the after-part, since B speaks about the state in which the actions would
  // be executed: "nonexecutable move(a) if on(a)" becomes "caused false after on(a),move(a)". In
  // an initially section processRule therefore reports it as a dynamic rule.
  if (condition.ifPart != nullptr) transition = *condition.ifPart;
  transition.insert(transition.end(), literals->begin(), literals->end());
  processRule(nullptr, nullptr, &transition, false);
}

void executableStatement(const KATOM* action, const PlanCondition& condition) {
  if (languageC())
    planError("Executable not allowed in Frontend -FPc");
  else if (!isAction(action->name))
    planError("Only actions allowed for A in rule: executable A if B");
  if (condition.afterPart != nullptr) planError("No after part allowed in executable statements");
  // Executability is never about the initial state, even when written in an initially section, so
  // init is switched off while the record is made and then restored.
  bool initial = init;
  init = false;
  processRule(action, condition.ifPart, nullptr, true);
  init = initial;
}

void inertialStatement(const KLITERALS* literals, const PlanCondition& condition) {
  if (languageC() && (condition.ifPart != nullptr || condition.afterPart != nullptr))
    planError("inertial ... if... after ... not allowed in Frontend -FPc");
  if (literals != nullptr)
    reportNaf(*literals, "Negation as failure not allowed for A in rule: inertial A if B after C");
  if (ignoredWithoutLiterals(literals, "inertial")) return;
  // One rule per literal, each with its own copy of the condition. In K, "inertial on(a)" becomes
  // "caused on(a) if not -on(a) after on(a)"; in C the if-part is on(a) itself. Literals of the
  // written condition come first.
  for (const KLITERAL& literal : *literals) {
    KLITERALS ifList = condition.ifPart ? *condition.ifPart : KLITERALS();
    ifList.push_back(defaultingLiteral(literal));
    KLITERALS afterList = condition.afterPart ? *condition.afterPart : KLITERALS();
    afterList.push_back(literal);
    processRule(&literal.atom, &ifList, &afterList, false);
  }
}

void totalStatement(const KATOM* fluent, const PlanCondition& condition) {
  // A total fluent is guessed true or false, so the statement names it without a sign.
  if (fluent->negated) planError("True negation not allowed for A in rule: total A if B after C");
  if (languageC())
    planError("Total not allowed in Frontend -FPc");
  else if (!isFluent(fluent->name))
    planError("Only fluents allowed for A in rule: total A if B");
  processRule(fluent, condition.ifPart, condition.afterPart, true);
}

void defaultStatement(const KLITERALS* literals) {
  if (literals != nullptr) reportNaf(*literals, "Negation as failure not allowed for A in rule: default A");
  if (ignoredWithoutLiterals(literals, "default")) return;
  for (const KLITERAL& literal : *literals) {
    // "default -on(a)" becomes "caused -on(a) if not on(a)" in K. With no after-part, it is also
    // allowed in an initially section.
    KLITERALS ifList{defaultingLiteral(literal)};
    processRule(&literal.atom, &ifList, nullptr, false);
  }
}

void noConcurrencyStatement() {
  // Takes effect only while both action limits are 0; limits set otherwise are kept.
  if (minActions == 0 && maxActions == 0) maxActions = 1;
}

void securePlanStatement() {
  if (languageC()) planError("Secure Planning not allowed in Frontend -FPc");
  // Bit 2 takes precedence: when it is set, the statement leaves FPlan as it is. Bit 1 is what
  // makes PlanCallbackCheck examine the candidates.
  if ((FPlan & 2) == 0) FPlan |= 1;
}

namespace {

std::string listText(const KLITERALS* literals) {
  std::ostringstream out;
  if (literals != nullptr) out << *literals;
  return out.str();
}

}  // namespace

void goalQuery(KLITERALS* literals, int length) {
  // The warning needs the old goal's text and old parsed length, so it comes before the delete and
  // the update below. A non-negative maxPlanLength is shown for both goals; otherwise each shows
  // its own length, or 0 when it has none.
  if (Goal != nullptr) {
    int a = maxPlanLength >= 0 ? maxPlanLength : (length >= 0 ? length : 0);
    int b = maxPlanLength >= 0 ? maxPlanLength : (maxPlanLengthParsed >= 0 ? maxPlanLengthParsed : 0);
    std::cerr << "Warning: goal: " << listText(literals) << "? (" << a << ") replaces goal:"
              << (length >= 0 ? " " : "") << listText(Goal) << "? (" << b << ")\n";
  }
  delete Goal;
  // Goal now owns the list, and the next query deletes it, so the caller must not free it.
  Goal = literals;
  // A query without a length also clears the length of the query it replaces. A written length is
  // stored only while maxPlanLength is negative.
  if (length < 0)
    maxPlanLengthParsed = -1;
  else if (maxPlanLength < 0)
    maxPlanLengthParsed = length;
}

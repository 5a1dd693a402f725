// Tests of the rule-language grammar through in-memory rule text: what statements store,
// the arithmetic that belongs to one statement, recovery, stack overflow, nested parses, and
// the plain facts that the scanner stores itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "driver/grammar_seams.h"
#include "driver/listings.h"
#include "driver/odbc.h"
#include "driver/plain_fact.h"
#include "driver/rule_construction.h"
#include "driver/ost.tab.h"
#include "driver/scanner.h"
#include "model/constraint.h"
#include "program_fixture.h"

// The generated parser's look-ahead token (not part of its header).
extern int yychar;

namespace {

class GrammarTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    auxLiteralsForExpressions.clear();
    MaxInteger = -1;
  }
  void TearDown() override {
    auxLiteralsForExpressions.clear();
    CurrentOID = 0;
    ProgramFixture::TearDown();
  }

  // Parses the text, returning what parseStringStream returns; stderr goes to `errors`.
  bool parse(const std::string& text) {
    std::ostringstream stream;
    stream << text;
    testing::internal::CaptureStderr();
    bool ok = parseStringStream(stream);
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stream.str().empty());
    return ok;
  }

  static std::string listing(unsigned mask) {
    std::ostringstream out;
    printListingsBeforeGrounding(mask, out);
    return out.str();
  }

  // A plain fact stored the scanner's way.
  static bool storePlain(const char* text) {
    return storePlainFact(text, text + std::strlen(text)) != nullptr;
  }

  std::string errors;
};

// Statements and how they are stored, shown in the listing form.
TEST_F(GrammarTest, StatementsAsListed) {
  struct Case {
    const char* input;
    const char* rules;
  } cases[] = {
      // "*" before "+": the product is made first, so its literal comes first.
      {"p(X+Y*Z) :- q(X,Y,Z).", "p(_4) :- q(_0,_1,_2), *(_1,_2,_3), +(_0,_3,_4).\n"},
      // Left to right on one level.
      {"p(X-Y-Z) :- q(X,Y,Z).", "p(_4) :- q(_0,_1,_2), -(_0,_1,_3), -(_3,_2,_4).\n"},
      // Z = X op Y is the built-in itself, never folded.
      {"p(Z) :- Z = 3 + 4.", "p(_0) :- +(3,4,_0).\n"},
      {"p(X) :- q(X), X < 2 * 3.", "p(_0) :- q(_0), <(_0,6).\n"},
      {"p(X) :- q(X), X + 1 < 3.", "p(_0) :- q(_0), <(_1,3), +(_0,1,_1).\n"},
      {"p :- +(1,2,X), #int(0,3,X).", "p :- +(1,2,_0), #int(0,3,_0).\n"},
      {"p(X) :- q(X), #length([a|T], X), r(T).",
       "p(_0) :- q(_0), #length([a|_1],_0), r(_1).\n"},
      // A repeated body literal is kept once; "not" literals after the positive ones.
      {"a :- not b, c, not b, c.", "a :- c, not b.\n"},
      // Anonymous variables are all different.
      {"p(X) :- q(X,_,_).", "p(_0) :- q(_0,_1,_2).\n"},
      {"p([X|[a,b]]) :- q(X).", "p([_0|[a,b]]) :- q(_0).\n"},
      {"v v w :- v.", "v v w :- v.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_TRUE(parse(c.input)) << c.input << "\n" << errors;
    EXPECT_EQ(listing(ListIDB), c.rules) << c.input;
  }
}

TEST_F(GrammarTest, RangeFactsUnderStrongNegation) {
  EXPECT_TRUE(parse("-p(1..2). ~q(3..3)."));
  EXPECT_EQ(listing(ListEDB), "{-p(1) -p(2) -q(3) }\n");
  EXPECT_EQ(NegativeAtoms.size(), 2u);
}

// The arithmetic of a statement goes to that statement only: a query keeps its literal, and
// a broken statement's literal is dropped with it.
TEST_F(GrammarTest, PendingArithmeticStaysWithItsStatement) {
  EXPECT_TRUE(parse("q(X), p(X+1)?\nr(Y) :- s(Y)."));
  ASSERT_NE(Query, nullptr);
  EXPECT_EQ(Query->size(), 3u);
  EXPECT_EQ(listing(ListIDB), "r(_0) :- s(_0).\n");

  SetUp();
  EXPECT_FALSE(parse("p(X+1) :- q(X) r.\ns(Y) :- t(Y)."));
  EXPECT_EQ(listing(ListIDB), "s(_0) :- t(_0).\n");
  EXPECT_TRUE(auxLiteralsForExpressions.empty());

  SetUp();
  EXPECT_TRUE(parse(":~ a. [1, X+1]\nr(Y) :- s(Y)."));
  EXPECT_EQ(listing(ListWConstraints | ListIDB), "r(_0) :- s(_0).\n:~ a. [1:1]\n");
}

TEST_F(GrammarTest, WeightsInThousandths) {
  EXPECT_TRUE(parse(":~ a. [2.5@2]\n:~ b. [7]\n:~ c(W). [W@3]"));
  ASSERT_EQ(WConstraints.size(), 3u);
  EXPECT_EQ(WConstraints[0].getWeight().getInt(), 2500);
  EXPECT_EQ(WConstraints[0].getLevel().getInt(), 2);
  EXPECT_EQ(WConstraints[1].getWeight().getInt(), 7000);
  EXPECT_EQ(WConstraints[1].getLevel().getInt(), 1);
  EXPECT_TRUE(WConstraints[2].getWeight().isVar());
  EXPECT_FALSE(IsWConstraintsGround);
}

// An error inside an object body leaves that object current: later statements go there.
TEST_F(GrammarTest, SyntaxErrorInsideObjectKeepsItCurrent) {
  // Predicate names of their own: a name that another test gave rules is rule-defined.
  EXPECT_FALSE(parse("o { oa. ob oc. } oe."));
  ASSERT_EQ(ObjectIDs.size(), 2u);
  EXPECT_EQ(CurrentOID, 1u);
  std::ostringstream facts;
  ObjectIDs[1].facts->foreach([&facts](const ATOM& a) { facts << a << ' '; });
  EXPECT_EQ(facts.str(), "oa oc oe ");
  EXPECT_EQ(listing(ListEDB), "{}\n");
}

TEST_F(GrammarTest, ObjectsWithParents) {
  EXPECT_TRUE(parse("a { p. }\nb { q. }\nc : a, b { r :- p. }\nd."));
  ASSERT_EQ(ObjectIDs.size(), 4u);
  EXPECT_EQ(CurrentOID, 0u);
  ASSERT_NE(ObjectIDs[3].parents, nullptr);
  EXPECT_EQ(*ObjectIDs[3].parents, (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(ObjectIDs[1].parents, nullptr);
  EXPECT_EQ(ObjectIDs[3].rules->size(), 1u);
  EXPECT_EQ(listing(ListEDB), "{d }\n");
}

TEST_F(GrammarTest, ImportAndExportRecords) {
  ODBC_Imports.clear();
  ODBC_Exports.clear();
  EXPECT_TRUE(parse("#import(src, \"u\", \"pw\", \"SELECT a\", p, type: A, B)."
                    "\n#export(src, \"u\", \"pw\", p, t, \"x > 1\").\n"
                    "#exportQueryResult(src, \"u\", \"pw\", t).\n"));
  ASSERT_EQ(ODBC_Imports.size(), 1u);
  EXPECT_EQ(ODBC_Imports[0].user, "u");
  EXPECT_EQ(ODBC_Imports[0].query, "SELECT a");
  EXPECT_EQ(ODBC_Imports[0].predicate, "p");
  EXPECT_EQ(ODBC_Imports[0].typeConversion, "A, B");
  ASSERT_EQ(ODBC_Exports.size(), 2u);
  EXPECT_EQ(ODBC_Exports[0].table, "t");
  EXPECT_EQ(ODBC_Exports[0].predicate, "p");
  EXPECT_EQ(ODBC_Exports[0].condition, "x > 1");
  EXPECT_EQ(ODBC_Exports[1].table, "t");
  EXPECT_EQ(ODBC_Exports[1].predicate, "");
  EXPECT_EQ(ODBC_Exports[1].condition, "");
  ODBC_Imports.clear();
  ODBC_Exports.clear();
}

// Beyond 10000 stack entries: reported, counted, the rest not read; the next parse works.
TEST_F(GrammarTest, StackOverflowIsCounted) {
  std::string deep = "p(" + std::string(12000, '[') + std::string(12000, ']') + ").\nq.";
  EXPECT_FALSE(parse(deep));
  EXPECT_EQ(errors, "t.lp: line 7: memory exhausted.\n");
  EXPECT_EQ(parser_errors, 1);
  EXPECT_EQ(listing(ListEDB), "{}\n");

  EXPECT_TRUE(parse("after."));
  EXPECT_EQ(listing(ListEDB), "{after }\n");
}

// Nesting just under the limit is parsed.
TEST_F(GrammarTest, DeepNestingBelowTheLimit) {
  EXPECT_TRUE(parse("p(" + std::string(4000, '[') + std::string(4000, ']') + ")."));
  EXPECT_EQ(parser_errors, 0);
}

TEST_F(GrammarTest, InternalInvocation) {
  ParserStateInternal = true;
  EXPECT_TRUE(parse("internal($x)."));
  EXPECT_EQ(listing(ListEDB), "{internal($x) }\n");
  EXPECT_FALSE(parse("p(."));
  EXPECT_EQ(errors, "Internal parser invocation: syntax error.\n");
}

// A parse nested into another one leaves the outer parser's globals, its statement and its
// scanner input as they were.
TEST_F(GrammarTest, NestedParseRestoresTheOuterParse) {
  char text[] = "outer";
  yychar = ID;
  yylval.string = text;
  LocalVariables.record("Z");
  std::vector<TERM> args{TERM(1, 0), TERM(2, 0), TERM(TERM::KIND::VARIABLE, 0)};
  std::unique_ptr<ATOM> sum(newBuiltinATOM(new ADD_BUILTIN, &args));
  auxLiteralsForExpressions.emplace_back(*sum, false);

  scannerPushString("x y");
  ASSERT_EQ(yylex(), ID);
  std::free(yylval.string);
  yylval.string = text;

  EXPECT_TRUE(parse("p(X+1) :- q(X, Y)."));
  EXPECT_EQ(listing(ListIDB), "p(_1) :- q(_0,_2), +(_0,1,_1).\n");

  EXPECT_EQ(yychar, ID);
  EXPECT_EQ(yylval.string, text);
  EXPECT_EQ(LocalVariables.getCount(), 1u);
  EXPECT_EQ(auxLiteralsForExpressions.size(), 1u);
  ASSERT_EQ(yylex(), ID);
  EXPECT_STREQ(yylval.string, "y");
  std::free(yylval.string);
  EXPECT_EQ(yylex(), 0);
  scannerPopString();
}

// In-memory text that is the first input the scanner ever reads (as generated rule text
// may be): its facts are stored once, here as rules without body of a predicate that has
// rules. Run as a process of its own, as ctest runs each test, it is the first scan.
TEST_F(GrammarTest, PlainFactsOfTheFirstInputStoredOnce) {
  HEAD head = headOf({atom("pf_o", {var(0)})});
  BODY body = bodyOf({LIT(atom("pf_p", {var(0)}), false)});
  RULE rule(&head, &body);
  newRule(rule);
  ASSERT_TRUE(parse("pf_o(1). pf_o(2)."));
  EXPECT_EQ(listing(ListIDB), "pf_o(_0) :- pf_p(_0).\npf_o(1).\npf_o(2).\n");
}

// Plain facts, which the scanner stores itself at the start of a statement. What the grammar
// must read itself: keywords where a name stands, numbers above the bound
// (also behind a minus), and any fact while arithmetic waits for a body. Nothing is stored.
TEST_F(GrammarTest, PlainFactsLeftToTheGrammar) {
  struct Case {
    const char* text;
    int maxInteger;
  } cases[] = {
      {"not.", -1},           {"non(1).", -1},        {"pf_k(not).", -1},
      {"pf_k(a,non).", -1},   {"pf_k(f(not)).", -1},  {"pf_b(6).", 5},
      {"pf_b(g(6)).", 5},     {"pf_b(-6).", 5},
  };
  for (const Case& c : cases) {
    SetUp();
    MaxInteger = c.maxInteger;
    EXPECT_FALSE(storePlain(c.text)) << c.text;
    EXPECT_EQ(listing(ListEDB), "{}\n") << c.text;
  }

  SetUp();
  MaxInteger = 5;
  EXPECT_TRUE(storePlain("pf_b(5,-5,nota,\"s6\")."));
  EXPECT_EQ(listing(ListEDB), "{pf_b(5,-5,nota,\"s6\") }\n");

  SetUp();
  std::vector<TERM> args{TERM(1, 0), TERM(2, 0), TERM(TERM::KIND::VARIABLE, 0)};
  std::unique_ptr<ATOM> sum(newBuiltinATOM(new ADD_BUILTIN, &args));
  auxLiteralsForExpressions.emplace_back(*sum, false);
  EXPECT_FALSE(storePlain("pf_p(1)."));
  EXPECT_EQ(listing(ListEDB), "{}\n");
}

// Arguments as the grammar builds them: named constants replaced (not inside strings), the
// negated number, function terms; the bound seen so far is raised by every number.
TEST_F(GrammarTest, PlainFactAtomsAsTheGrammarBuildsThem) {
  NamedConstants.emplace(NAMES_ITEM("c"), TERM(7, 0));
  struct Case {
    const char* text;
    const char* atom;
  } cases[] = {
      {"pf_t.", "pf_t"},
      {"pf_t(c,\"c\",d).", "pf_t(7,\"c\",d)"},
      {"pf_t(f(c,-2),-0,g(h)).", "pf_t(f(7,-2),0,g(h))"},
      {"v(v,1).", "v(v,1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(readPlainFact(c.text)), c.atom) << c.text;
  EXPECT_EQ(ATOM::Predicates.getArity(readPlainFact("pf_t(1,2).").getIndex()), 2u);

  MaxIntegerSeen = 0;
  readPlainFact("pf_m(12,f(-4711)).");
  EXPECT_EQ(MaxIntegerSeen, 4711);
}

// Numbers of every length, with and without a minus and read in one block of eight bytes or
// digit by digit (a short rest of the text): up to nine digits are a number, leading zeros
// included; the value drops them.
TEST_F(GrammarTest, PlainFactNumbersOfEveryLength) {
  const std::string digits[] = {"0",       "7",        "42",        "907",       "1234",
                                "98765",   "123456",   "1234567",   "12345678",  "123456789",
                                "0000001", "00000000", "000000001", "1234567890"};
  for (const std::string& d : digits) {
    for (const char* sign : {"", "-"}) {
      for (const char* rest : {").", ",xyzxyzxyz)."}) {
        SetUp();
        const std::string fact = "pf_d(" + std::string(sign) + d + rest;
        const bool fits = d.size() <= 9;
        EXPECT_EQ(storePlain(fact.c_str()), fits) << fact;
        if (!fits) continue;
        std::string value = std::to_string(std::stoi(d));
        if (*sign != '\0' && value != "0") value = "-" + value;
        const std::string atom = "pf_d(" + value + (*rest == ',' ? ",xyzxyzxyz)" : ")");
        EXPECT_EQ(listing(ListEDB), "{" + atom + " }\n") << fact;
      }
    }
  }
}

// Stored like a fact statement: once in the fact set while the predicate has facts only,
// as a rule without body once it has rules.
TEST_F(GrammarTest, PlainFactsPlacedLikeFactStatements) {
  EXPECT_TRUE(storePlain("pf_s(1)."));
  EXPECT_TRUE(storePlain("pf_s(1)."));
  EXPECT_EQ(listing(ListEDB), "{pf_s(1) }\n");
  EXPECT_EQ(ATOM::Predicates.getType(readPlainFact("pf_s(1).").getIndex()),
            PREDICATE_NAMES::typeEDB);

  HEAD head = headOf({atom("pf_r", {num(1)})});
  BODY body = bodyOf({LIT(atom("pf_q", {num(1)}), false)});
  RULE rule(&head, &body);
  newRule(rule);
  EXPECT_TRUE(storePlain("pf_r(2)."));
  ASSERT_EQ(IDB.size(), 2u);
  EXPECT_FALSE(IDB[1].hasBody());
  EXPECT_EQ(text((*IDB[1].getHead())[0]), "pf_r(2)");
}

}  // namespace

// What a file (read in blocks into a buffer of 16384 bytes) gives where the buffer's data
// end inside, just before or just after an item: the same program, messages and line count
// as the same text read from memory in one buffer.
TEST_F(GrammarTest, PlainFactsReadAlikeWhereverTheBufferEnds) {
  const char* items[] = {
      "pf_i(123456789,\"s t\",f(4,-5),g).\n",
      "pf_i(1).\r\npf_i(2).\n",
      "% comment\r\npf_i(3).",
      "  #import x\n",
      "pf_i(8).%c\n  #import y\n",
      " \tpf_i(4). pf_i(5).\n",
      "pf_i(X) :- pf_j(X).\n",
      "pf_i(1234567890).\n",
      "pf_i(f(not)).\n",
      "pf_i(6).\rpf_i(7).\n",
  };
  const std::size_t bufferSize = 16384;
  for (const char* item : items) {
    const std::size_t length = std::strlen(item);
    for (std::size_t start = bufferSize - length - 4; start <= bufferSize + 4; ++start) {
      // Facts up to the item's start, the last line a comment that fills the gap.
      std::string text;
      for (int i = 0; text.size() + 40 < start; ++i) text += "pf_f(" + std::to_string(i) + ").\n";
      text += "%" + std::string(start - text.size() - 2, 'x') + "\n";
      text += item;
      text += "\npf_t(1).\n";

      SetUp();
      testing::internal::CaptureStderr();
      FILE* file = std::tmpfile();
      std::fputs(text.c_str(), file);
      std::rewind(file);
      yyin = file;
      yyparse();
      yyrestart(stdin);
      std::fclose(file);
      const std::string fileErrors = testing::internal::GetCapturedStderr();
      const std::string fromFile = listing(ListEDB | ListIDB);
      const int fileErrorCount = parser_errors;
      // Every line feed ends a line (a carriage return before it is part of the break).
      EXPECT_EQ(parser_line, 7 + std::count(text.begin(), text.end(), '\n')) << item;

      SetUp();
      parse(text);
      EXPECT_EQ(fromFile, listing(ListEDB | ListIDB)) << item << " at " << start;
      EXPECT_EQ(fileErrors, errors) << item << " at " << start;
      EXPECT_EQ(fileErrorCount, parser_errors) << item << " at " << start;
    }
  }
}

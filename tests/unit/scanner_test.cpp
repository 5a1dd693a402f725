// Tests of the rule-language scanner: the token stream and its texts, the lexical errors and
// their message forms, line counting, the directives, and restarted and nested inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "driver/options.h"
#include "driver/ost.tab.h"
#include "driver/parse_state.h"
#include "driver/scanner.h"

// The generated scanner's own stack pop (public, but not part of the driver's interface).
void yypop_buffer_state();

namespace {

struct Token {
    int kind;
    std::string text;  // ID and NUMBER only
    bool operator==(const Token& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& token) {
    out << token.kind;
    if (!token.text.empty()) out << " '" << token.text << "'";
    return out;
}

Token id(const char* text) { return {ID, text}; }
Token num(const char* text) { return {NUMBER, text}; }
Token tok(int kind) { return {kind, ""}; }

char Untouched[] = "untouched";

// Every token up to the end of the current input. ID texts are taken over and freed, NUMBER
// digits read; every other token must leave yylval alone.
std::vector<Token> drain() {
    std::vector<Token> tokens;
    for (;;) {
        yylval.string = Untouched;
        int kind = yylex();
        if (kind == 0) break;
        Token token{kind, ""};
        if (kind == ID) {
            EXPECT_NE(yylval.string, Untouched);
            token.text = yylval.string;
            std::free(yylval.string);
        } else if (kind == NUMBER) {
            EXPECT_NE(yylval.digits, Untouched);
            token.text = yylval.digits;
        } else {
            EXPECT_EQ(yylval.string, Untouched) << "token " << kind;
        }
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<Token> scan(const std::string& text) {
    scannerPushString(text.c_str());
    std::vector<Token> tokens = drain();
    scannerPopString();
    return tokens;
}

FILE* fileWith(const std::string& text) {
    FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    std::rewind(file);
    return file;
}

class Scanner : public testing::Test {
protected:
    void SetUp() override {
        WhoAmI = "PROG";
        parser_file = "f";
        parser_line = 1;
        parser_errors = 0;
        ParserStateInternal = false;
        OptionVerbosity = 0;
    }
    void TearDown() override {
        WhoAmI.clear();
        parser_file.clear();
        parser_line = 0;
        parser_errors = 0;
        ParserStateInternal = true;
        OptionVerbosity = 0;
    }
};

struct Case {
    const char* input;
    std::vector<Token> tokens;
};

TEST_F(Scanner, TokenStream) {
    const Case cases[] = {
        {"p(X, 12) :- q.", {id("p"), tok(278), id("X"), tok(262), num("12"), tok(279),
                            tok(275), id("q"), tok(263)}},
        {", . : ; ! + * / - = | @ :- <- :~ _ ( ) [ ] { } == != <> < > <= >= ~ ?",
         {tok(262), tok(263), tok(264), tok(265), tok(266), tok(267), tok(268), tok(269),
          tok(270), tok(271), tok(272), tok(273), tok(275), tok(275), tok(276), tok(277),
          tok(278), tok(279), tok(280), tok(281), tok(282), tok(283), tok(284), tok(285),
          tok(285), tok(286), tok(287), tok(288), tok(289), tok(317), tok(320)}},
        {"#int #prec #succ #mod #absdiff #rand",
         {tok(290), tok(291), tok(292), tok(293), tok(294), tok(295)}},
        {"#any #avg #count #max #min #sum #times",
         {tok(296), tok(297), tok(298), tok(299), tok(300), tok(301), tok(302)}},
        {"#member #last #length #append #insnth #getnth #delnth #insLast #reverse #subList "
         "#head #tail #flatten",
         {tok(303), tok(304), tok(305), tok(306), tok(307), tok(308), tok(309), tok(310),
          tok(311), tok(312), tok(313), tok(314), tok(315)}},
        {"#maxint #const", {tok(318), tok(319)}},
        // No word boundary after keywords; a longer identifier beats "v", "not" and "non".
        {"#countx #maxi #maxint #maxintx",
         {tok(298), id("x"), tok(299), id("i"), tok(318), tok(318), id("x")}},
        {"a v b", {id("a"), tok(274), id("b")}},
        {"vx v1 v_ V", {id("vx"), id("v1"), id("v_"), id("V")}},
        {"not non note nonx Not", {tok(316), tok(316), id("note"), id("nonx"), id("Not")}},
        {"_X a_1", {tok(277), id("X"), id("a_1")}},
        {"a:-b,c<=d<>e<-f", {id("a"), tok(275), id("b"), tok(262), id("c"), tok(288), id("d"),
                              tok(285), id("e"), tok(275), id("f")}},
        {"X=Y-1", {id("X"), tok(271), id("Y"), tok(270), num("1")}},
        {"123456789 000000012 0", {num("123456789"), num("000000012"), num("0")}},
        {"\"a b\" \"\" \"p(1).\"", {id("\"a b\""), id("\"\""), id("\"p(1).\"")}},
        {"p. % q. :- r\n\tq.", {id("p"), tok(263), id("q"), tok(263)}},
        {"%", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(scan(c.input), c.tokens) << c.input;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.input;
        EXPECT_EQ(parser_errors, 0) << c.input;
    }
}

TEST_F(Scanner, DigitsStayWhileLaterNumbersAreRead) {
    // The grammar reads a number's digits after at most one more token.
    scannerPushString("123456789 0042 7 9");
    std::vector<const char*> digits;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(yylex(), NUMBER);
        digits.push_back(yylval.digits);
    }
    EXPECT_STREQ(digits[0], "123456789");
    EXPECT_STREQ(digits[1], "0042");
    EXPECT_STREQ(digits[2], "7");
    EXPECT_STREQ(digits[3], "9");
    EXPECT_EQ(yylex(), 0);
    scannerPopString();
}

TEST_F(Scanner, TextsAreFreshCopies) {
    scannerPushString("ab ab 7");
    ASSERT_EQ(yylex(), ID);
    char* first = yylval.string;
    ASSERT_EQ(yylex(), ID);
    char* second = yylval.string;
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, "ab");
    first[0] = 'X';  // the grammar may keep or change its copy
    EXPECT_STREQ(second, "ab");
    ASSERT_EQ(yylex(), NUMBER);
    EXPECT_STREQ(yylval.digits, "7");
    std::free(first);
    std::free(second);
    EXPECT_EQ(yylex(), 0);
    scannerPopString();
}

struct ErrorCase {
    const char* input;
    std::vector<Token> tokens;
    std::string messages;
    int errors;
};

TEST_F(Scanner, LexicalErrors) {
    const ErrorCase cases[] = {
        {"p(1234567890).", {id("p"), tok(278), tok(SCAN_ERROR), tok(279), tok(263)},
         "f: line 1: numeric constant 1234567890 is too long.\n", 1},
        {"0000000012", {tok(SCAN_ERROR)}, "f: line 1: numeric constant 0000000012 is too long.\n",
         1},
        {"#foo.", {tok(SCAN_ERROR), id("foo"), tok(263)}, "f: line 1: syntax error (#).\n", 1},
        {"p. #import", {id("p"), tok(263), tok(SCAN_ERROR), id("import")},
         "f: line 1: syntax error (#).\n", 1},
        {"$x.", {tok(SCAN_ERROR), tok(263)}, "f: line 1: identifier starts with '$'.\n", 1},
        {"X$y $", {tok(SCAN_ERROR), tok(SCAN_ERROR)},
         "f: line 1: identifier starts with '$'.\nf: line 1: identifier starts with '$'.\n", 2},
        {"a & b", {id("a"), tok(SCAN_ERROR), id("b")}, "f: line 1: syntax error (&).\n", 1},
        {"'\\^`", {tok(SCAN_ERROR), tok(SCAN_ERROR), tok(SCAN_ERROR), tok(SCAN_ERROR)},
         "f: line 1: syntax error (').\nf: line 1: syntax error (\\).\n"
         "f: line 1: syntax error (^).\nf: line 1: syntax error (`).\n", 4},
        {"\"open p.", {tok(SCAN_ERROR), id("open"), id("p"), tok(263)},
         "f: line 1: syntax error (\").\n", 1},
        {"a\rb", {id("a"), tok(SCAN_ERROR), id("b")}, "f: line 1: syntax error (\r).\n", 1},
        {"\xC3\xA9", {tok(SCAN_ERROR), tok(SCAN_ERROR)},
         "f: line 1: syntax error (\xC3).\nf: line 1: syntax error (\xA9).\n", 2},
        {"\x01", {tok(SCAN_ERROR)}, "f: line 1: syntax error (\x01).\n", 1},
        {"p.\n\n#x", {id("p"), tok(263), tok(SCAN_ERROR), id("x")},
         "f: line 3: syntax error (#).\n", 1},
    };
    for (const ErrorCase& c : cases) {
        parser_line = 1;
        parser_errors = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(scan(c.input), c.tokens) << c.input;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.input;
        EXPECT_EQ(parser_errors, c.errors) << c.input;
    }
}

TEST_F(Scanner, ThousandsOfDigitsAreQuotedWhole) {
    const std::string digits(5000, '7');
    testing::internal::CaptureStderr();
    EXPECT_EQ(scan(digits + "."), (std::vector<Token>{tok(SCAN_ERROR), tok(263)}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "f: line 1: numeric constant " + digits + " is too long.\n");
    EXPECT_EQ(parser_errors, 1);
}

TEST_F(Scanner, DollarNamesAreIdentifiersInInternalParsing) {
    ParserStateInternal = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(scan("$x. X$y$_1 $"), (std::vector<Token>{id("$x"), tok(263), id("X$y$_1"),
                                                         id("$")}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(parser_errors, 0);
}

TEST_F(Scanner, MessageForms) {
    struct Form {
        int verbosity;
        const char* file;
        bool internal;
        const char* message;
    };
    const Form forms[] = {
        {0, "f", false, "f: line 3: syntax error (&).\n"},
        {0, "", false, "line 3: syntax error (&).\n"},
        {1, "f", false, "PROG (f: line 3): syntax error (&).\n"},
        {2, "", false, "PROG (line 3): syntax error (&).\n"},
        {1, "f", true, "Internal parser invocation: syntax error (&).\n"},
    };
    for (const Form& form : forms) {
        OptionVerbosity = form.verbosity;
        parser_file = form.file;
        ParserStateInternal = form.internal;
        parser_line = 3;
        testing::internal::CaptureStderr();
        scan("&");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), form.message);
    }
}

TEST_F(Scanner, LineCounting) {
    struct LineCase {
        const char* input;
        std::vector<Token> tokens;
        int line;  // parser_line afterwards, starting from 1
    };
    const LineCase cases[] = {
        {"a\nb\r\nc\n", {id("a"), id("b"), id("c")}, 4},
        {"% one\r\n% two\n%", {}, 3},
        // A line break inside a quoted string is kept and not counted.
        {"\"x\ny\" z\n", {id("\"x\ny\""), id("z")}, 2},
        {"a\r\r\nb", {id("a"), tok(SCAN_ERROR), id("b")}, 2},
    };
    for (const LineCase& c : cases) {
        parser_line = 1;
        testing::internal::CaptureStderr();
        scannerPushString(c.input);
        EXPECT_EQ(drain(), c.tokens) << c.input;
        EXPECT_EQ(parser_line, c.line) << c.input;
        scannerPopString();
        testing::internal::GetCapturedStderr();
    }

    // Later messages therefore name a line lower by the breaks inside strings.
    parser_line = 1;
    testing::internal::CaptureStderr();
    scan("\"a\nb\"\n&");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "f: line 2: syntax error (&).\n");
}

TEST_F(Scanner, Directives) {
    const Case cases[] = {
        {"#import(a).\nq.", {tok(321), tok(278), id("a"), tok(279), tok(263), tok(NEWLINE),
                             id("q"), tok(263)}},
        {" \t#export x\n", {tok(322), id("x"), tok(NEWLINE)}},
        {"#exportQueryResult\r\n", {tok(323), tok(NEWLINE)}},
        {"#import % a comment\n", {tok(321), tok(NEWLINE)}},
        {"#importx\n", {tok(321), id("x"), tok(NEWLINE)}},
        // Only the first line break after the directive is a token.
        {"p.\n  #import\n\nq\n", {id("p"), tok(263), tok(321), tok(NEWLINE), id("q")}},
        {"\"s\ns\" #export\n", {id("\"s\ns\""), tok(SCAN_ERROR), id("export")}},
        {"p. %c\n#export\n", {id("p"), tok(263), tok(322), tok(NEWLINE)}},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(scan(c.input), c.tokens) << c.input;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(Scanner, RestartOnEachFile) {
    // The driver's way: yyrestart per file drops what was buffered from the previous one.
    FILE* first = fileWith("p(1). q(2).\n");
    yyrestart(first);
    ASSERT_EQ(yylex(), ID);
    std::free(yylval.string);
    FILE* second = fileWith("#import r\n");
    yyrestart(second);
    EXPECT_EQ(drain(), (std::vector<Token>{tok(321), id("r"), tok(NEWLINE)}));
    EXPECT_EQ(parser_line, 2);

    // Pointing yyin at a new stream after the end of the last one also continues there;
    // the start condition survives (this directive has no line break yet).
    FILE* third = fileWith("#export");
    yyrestart(third);
    EXPECT_EQ(drain(), (std::vector<Token>{tok(322)}));
    FILE* fourth = fileWith("\n#import\n");
    yyin = fourth;
    EXPECT_EQ(drain(), (std::vector<Token>{tok(NEWLINE), tok(321), tok(NEWLINE)}));
    EXPECT_EQ(parser_line, 4);

    yyrestart(stdin);
    for (FILE* file : {first, second, third, fourth}) std::fclose(file);
}

TEST_F(Scanner, LongInputsCrossBufferBoundaries) {
    // Many block reads, and one token longer than the whole buffer.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "p(123).\n";
    const std::string longString = "\"" + std::string(40000, 'x') + "\"";
    text += longString + "\n";
    FILE* file = fileWith(text);
    yyrestart(file);
    std::vector<Token> tokens = drain();
    ASSERT_EQ(tokens.size(), 5000u * 5 + 1);
    EXPECT_EQ(tokens[4999 * 5 + 2], num("123"));
    EXPECT_EQ(tokens.back(), id(longString.c_str()));
    EXPECT_EQ(parser_line, 5002);
    yyrestart(stdin);
    std::fclose(file);
}

TEST_F(Scanner, InMemoryTextInterruptsAFile) {
    FILE* file = fileWith("a #export\nb\n");
    yyrestart(file);
    ASSERT_EQ(yylex(), ID);
    std::free(yylval.string);

    // The pushed text starts at the beginning of a line in the default condition and
    // ends in ODBC_LINE; its line breaks do not stay in parser_line.
    scannerPushString("x\n#import");
    EXPECT_EQ(drain(), (std::vector<Token>{id("x"), tok(321)}));
    EXPECT_EQ(parser_line, 2);
    scannerPopString();
    EXPECT_EQ(parser_line, 1);

    // The file goes on where it stood: mid-line, in the default condition.
    testing::internal::CaptureStderr();
    EXPECT_EQ(drain(), (std::vector<Token>{tok(SCAN_ERROR), id("export"), id("b")}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "f: line 1: syntax error (#).\n");
    EXPECT_EQ(parser_line, 3);
    yyrestart(stdin);
    std::fclose(file);
}

TEST_F(Scanner, ScanStringAndDeleteBuffer) {
    // Start without any buffer, as the first parse of a run does.
    for (int i = 0; i < 16; ++i) yypop_buffer_state();

    YY_BUFFER_STATE text = yy_scan_string("#import(q)");
    EXPECT_EQ(drain(), (std::vector<Token>{tok(321), tok(278), id("q"), tok(279)}));
    yy_delete_buffer(text);

    // The next call opens a fresh buffer on yyin, still in ODBC_LINE.
    FILE* file = fileWith("\nz");
    yyin = file;
    EXPECT_EQ(drain(), (std::vector<Token>{tok(NEWLINE), id("z")}));
    yyrestart(stdin);
    std::fclose(file);
}

// Whether a pseudo-terminal can be opened here; a container without a devpts mount has
// none.
bool pseudoTerminalAvailable() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    bool available = false;
    if (grantpt(master) == 0 && unlockpt(master) == 0) {
        const char* name = ptsname(master);
        int slave = name ? open(name, O_RDONLY | O_NOCTTY) : -1;
        if (slave >= 0) {
            available = true;
            close(slave);
        }
    }
    close(master);
    return available;
}

TEST_F(Scanner, TerminalIsReadUpToTheLineBreak) {
    if (!pseudoTerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    // A block read would wait for more than the one line the terminal has; the alarm ends
    // such a wait with a failure instead of a hang.
    EXPECT_EXIT(
        {
            alarm(5);
            int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::exit(3);
            FILE* terminal = std::fopen(ptsname(master), "r");
            if (terminal == nullptr || write(master, "p.\n", 3) != 3) std::exit(3);
            yyrestart(terminal);
            if (yylex() != ID) std::exit(4);
            std::free(yylval.string);
            std::exit(yylex() == DOT ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Scanner, PopWithoutPushIsAnInternalError) {
    EXPECT_EXIT(scannerPopString(), testing::ExitedWithCode(99), "internal error");
}

TEST_F(Scanner, ReadErrorEndsWithStatusTwo) {
    EXPECT_EXIT(
        {
            FILE* writeOnly = std::fopen("/dev/null", "w");
            yyrestart(writeOnly);
            yylex();
        },
        testing::ExitedWithCode(2), "input in flex scanner failed");
}

}  // namespace

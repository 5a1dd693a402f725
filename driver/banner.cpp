// The texts the driver writes about itself: the banner with the build identification,
// the licence and the short and full usage texts.
#include "driver/banner.h"

#include <cstring>
#include <string>

#include "driver/options.h"
#include "driver/parse_state.h"

// Assembles the driver's texts from literals, fixed tables and the program name, and writes them
// with C stdio: the banner to standard output, the usage text to the stream its caller names. The
// banner loop takes the licence as paragraphs with one blank line between them and counts those
// lines to know where to stop. The usage text sends one table per section through a common
// template that lays out the columns. Nothing here parses options, so a table row only describes
// an option and does not make it work.
const char* const LicenseText =
    "Copyright (C) 2026 The Ostrel developers.\n"
    "\n"
    "This program may be used and copied free of charge for research and teaching.\n"
    "Any other use, and the distribution of changed copies, needs the written\n"
    "consent of the authors.\n"
    "\n"
    "Contact: The Ostrel developers, ostrel@example.org.\n"
    "Please send bug reports and questions to this address.\n"
    "\n"
    "This program is provided \"as is\", without warranty of any kind, express or\n"
    "implied. The authors are not liable for any damage arising from its use.";

// The licence is copied character by character, so the compact form needs no second copy of the
// wording. Adding or removing a paragraph before the disclaimer changes which ones are shown,
// because the loop counts blank lines.
void printBanner() {
  // Both macros must expand to string literals, since the pieces are joined into one string at
  // compile time. As fputs takes no format, a percent sign in them is printed as it is.
  std::fputs("Ostrel [build QOR/" OSTREL_BUILD_DATE "   " OSTREL_COMPILER "]\n\n", stdout);
  if (OptionVerbosity > 0) {
    // The first three paragraphs, the blank lines between them dropped.
    int blankLines = 0;
    for (const char* p = LicenseText; *p != '\0'; ++p) {
      // A '\n' right after another '\n' is a blank line. The test against LicenseText comes first
      // so that p[-1] is not read before the start of the text.
      if (*p == '\n' && p != LicenseText && p[-1] == '\n') {
        // The third blank line follows the contact paragraph, so the loop ends before the
        // disclaimer. The first two are skipped; the '\n' ending the paragraph's last line has
        // already been written.
        if (++blankLines == 3) break;
        continue;
      }
      std::fputc(*p, stdout);
    }
    std::fputc('\n', stdout);
  }
}

namespace {

struct UsageRow {
  const char* option;
  const char* description;  // a second line, if any, follows a '\n'
};

const UsageRow FrontendRows[] = {
    {"-FD", "Abductive diagnosis."},
    {"-FDmin", "Abductive diagnosis, subset-minimal diagnoses only."},
    {"-FDsingle", "Abductive diagnosis, single-error diagnoses only."},
    {"-FDmincost", "Abductive diagnosis, minimal-cost diagnoses only."},
    {"-FR", "Consistency-based diagnosis."},
    {"-FRmin", "Consistency-based diagnosis, subset-minimal diagnoses only."},
    {"-FRsingle", "Consistency-based diagnosis, single-error diagnoses only."},
    {"-FP", "Planning in language K, interactive."},
    {"-FPopt", "Planning in language K, optimistic plans."},
    {"-FPsec", "Planning in language K, secure plans."},
    {"-FPc", "Planning in language C."},
    {"-FPcheck=<n>", "Secure plans, checked by method <n> (1 or 2)."},
    {"-FPsoundcheck=<n>", "Check the soundness of secure plans by method <n> (1 or 2)."},
    {"-FPcompletecheck=<n>", "Check the completeness of secure plans by method <n> (1 or 2)."},
    {"-planlength=<N>", "Maximum plan length."},
    {"-planminactions=<N>", "Minimum number of actions per time step."},
    {"-planmaxactions=<N>", "Maximum number of actions per time step."},
    {"-plancache=<N>", "Size of the plan cache (number of plans, defaults to 10000)"},
    {"-FS", "SQL3 front-end."},
};

const UsageRow GeneralRows[] = {
    {"--", "Read standard input after the files."},
    {"-brave", "Brave reasoning over the query."},
    {"-cautious", "Cautious reasoning over the query."},
    {"-costbound=<N,..,N>",
     "Compute the models with cost <= <N,..,N> (N=_ indicates that no bound is required)."},
    {"-det", "Compute the deterministic consequences only."},
    {"-wf, --well-founded", "Compute the well-founded model only."},
    {"-instantiate", "Instantiate the program only."},
    {"-n=<n>", "Compute at most <n> models (-n=all: every model)."},
    {"-N=<N>", "Limit integers to [0,<N>]."},
    {"-wait", "Wait for a line of standard input before exiting."},
    {"-finitecheck", "Check that grounding terminates (default)."},
    {"-nofinitecheck", "Do not check that grounding terminates."},
    {"-maxnesting=<N>", "Maximum nesting level for function terms. Default is 0 (no limits)."},
    {"-maxlist=<N>", "Maximum length of lists. Default is 0 (no limits)."},
    {"--print-magic", "Print the program after the magic-sets rewriting and stop."},
};

const UsageRow OutputRows[] = {
    {"-filter=X[,Y[,...]", "Show only the predicates X, Y, ... (strongly negated too)."},
    {"-pfilter=X[,Y[,...]", "Show only the positive atoms of the predicates X, Y, ..."},
    {"-facts", "Include the input facts in answers (default)."},
    {"-nofacts", "Omit the input facts from answers."},
    {"-license", "Print the licence and stop."},
    {"-silent", "Omit the empty line after each answer."},
    {"-stats", "Print statistics."},
    {"-v", "Verbose output."},
    {"-wctrace", "Print every model found while the best cost\nis searched for."},
    {"--witness", "Print a witness for each answer."},
};

const UsageRow OptimizationRows[] = {
    {"-OMS[-]", "Use optimised magic sets (-: use no magic sets)."},
    {"-ODMS[-]", "Use (do not use) disjunctive magic sets."},
    {"-OODMS[-]", "Use (do not use) optimised disjunctive magic sets."},
    {"-OS[-]", "Use (do not use) subsumption checking."},
    {"-O0", "Disable all optimizations."},
    {"-OR[-]", "Use (do not use) basic and projection rewriting."},
    {"-ORb[-]", "Use (do not use) basic rewriting."},
    {"-ORp[-]", "Use (do not use) projection rewriting."},
    {"-ORdr[-]", "Basic rewriting may (may not) delete rules with\nundefined body predicates."},
    {"-OGp[-]", "Use (do not use) the propositional grounder."},
    {"-OGo(0|1|2)", "Grounding performs (no|simple|advanced)\ndynamic body reordering."},
    {"-OGs", "Use semi-naive grounding."},
    {"-OH[-]", "Use (do not use) heuristics."},
    {"-OM-", "Do not check models."},
    {"-OPf[-]", "Use (do not use) forward partial checks."},
};

// Counted from 0. An option of 14 or more characters pushes its description to the right instead
// of being cut.
constexpr std::size_t UsageColumn = 14;

// N is deduced from the array, so a row added to a table is printed without a count to keep in
// step.
template <std::size_t N>
void printSection(std::FILE* stream, const char* title, const UsageRow (&rows)[N]) {
  std::fprintf(stream, "%s\n\n", title);
  for (const UsageRow& row : rows) {
    std::string line = row.option;
    // The option -FD is padded with 11 spaces to 14 characters. -plancache=<N> has exactly 14 and
    // gets two spaces, -planlength=<N> has 15 and gets one, so option and description never touch.
    if (line.size() < UsageColumn)
      line.resize(UsageColumn, ' ');
    else
      line += line.size() == UsageColumn ? "  " : " ";
    for (const char* p = row.description; *p != '\0'; ++p) {
      line += *p;
      // The second line starts at UsageColumn even when a long option moved the first one further
      // right.
      if (*p == '\n') line.append(UsageColumn, ' ');
    }
    std::fprintf(stream, "%s\n", line.c_str());
  }
}

}  // namespace

void printUsage(std::FILE* stream, bool full) {
  std::fprintf(stream, "usage: %s {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n",
               WhoAmI.c_str());
  if (!full) {
    std::fputs("Specify -help for more detailed usage information.\n\n", stream);
    return;
  }
  printSection(stream, "Frontends:", FrontendRows);
  std::fputs("\n", stream);
  printSection(stream, "General Options:", GeneralRows);
  std::fputs("\n", stream);
  printSection(stream, "Output Options:", OutputRows);
  std::fputs("\n", stream);
  printSection(stream, "Optimizations:", OptimizationRows);
  // This list is a literal and is not derived from the option variables, so a changed default has
  // to be entered here too. The leading '\n' sets it off from the last section by an empty line.
  std::fputs("\nDefault options: -OR -ORdr -OGp -OGo2 -OGs -OH -OPf\n\n", stream);
}

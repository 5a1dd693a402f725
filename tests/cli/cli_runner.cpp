// Runs one command-line case: writes its files into a fresh folder, runs ostrel there and
// compares standard output, standard error and the exit status with the case exactly.
//
// Case format: sections that start with a line "=== NAME"; a section's text is every line up
// to the next section line. "=== args" (one argument a line, blank lines ignored),
// "=== file NAME" (a file to create), "=== stdin", "=== stdout", "=== stderr" and
// "=== status" (a number, 0 when absent). A section line ending in " -n" drops the text's
// last line break. Lines before the first section and lines "=== #..." are comments.
// "=== runner engine" runs the case through the engine runner (--engine) instead of ostrel.
// "=== stderr lines" replaces the exact comparison of standard error: each of its lines must
// be a line of it (for output that holds times).
// In expected output, "@BANNER@" stands for the banner line of this build.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One parsed case. The defaults are what a section that is absent from the case file means: no
// arguments, no files, empty expected output and exit status 0.
struct Case {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  // Tells an absent stdin section from an empty one: without the section the child reads
  // /dev/null, with it a file that may be empty.
  bool hasStdin = false;
  std::string stdinText;
  std::string stdoutText;
  std::string stderrText;
  bool stderrLinesOnly = false;
  int status = 0;
  bool engine = false;
};

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// from must not be empty, since an empty string is found at every position and the loop would not
// end. Stepping over the inserted text keeps a replacement that itself contains from from being
// replaced again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

bool parseCase(const std::string& text, Case& c, std::string& error) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at line breaks without yielding an extra empty line for a final one: "a\nb" and
  // "a\nb\n" both give two lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::string section;
  std::string body;
  bool chop = false;
  bool inSection = false;
  // Stores the collected body under the section's name. It runs when the next section line appears
  // and once more at the end of the text, and does nothing before the first section.
  auto finish = [&]() -> bool {
    if (!inSection) return true;
    // Each body line was stored with a line break, so " -n" is the only way to express text
    // without a final one: "abc\n" becomes "abc".
    if (chop && !body.empty() && body.back() == '\n') body.pop_back();
    if (section == "args") {
      std::istringstream in(body);
      std::string line;
      while (std::getline(in, line))
        if (!line.empty()) c.args.push_back(line);
    } else if (section.rfind("file ", 0) == 0) {
      c.files.emplace_back(section.substr(5), body);
    } else if (section == "stdin") {
      c.hasStdin = true;
      c.stdinText = body;
    } else if (section == "stdout") {
      c.stdoutText = body;
    } else if (section == "stderr") {
      c.stderrText = body;
    } else if (section == "stderr lines") {
      c.stderrLinesOnly = true;
      c.stderrText = body;
    } else if (section == "status") {
      c.status = std::atoi(body.c_str());
    } else if (section == "runner engine") {
      c.engine = true;
    } else if (!section.empty() && section[0] == '#') {
      // comment section
    } else {
      error = "unknown section '" + section + "'";
      return false;
    }
    return true;
  };
  for (const std::string& line : lines) {
    // Tested before the line can join a body, so section text cannot itself hold a line starting
    // with "=== ".
    if (line.rfind("=== ", 0) == 0) {
      if (!finish()) return false;
      section = line.substr(4);
      chop = false;
      // The suffix is cut before finish compares names, so "stdout -n" is handled as "stdout" with
      // chop set.
      if (section.size() >= 3 && section.compare(section.size() - 3, 3, " -n") == 0) {
        chop = true;
        section.resize(section.size() - 3);
      }
      body.clear();
      inSection = true;
    } else if (inSection) {
      body += line;
      body += '\n';
    }
  }
  // The last section has no section line after it to close it.
  return finish();
}

// Makes whitespace differences readable in a report: a tab shows as \t and each line end is marked
// with $, so "a \n" prints as "a $".
std::string visible(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\t') out += "\\t";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\n') out += "$\n";
    else if (static_cast<unsigned char>(ch) < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
      out += buf;
    } else out += ch;
  }
  return out;
}

// Whether every line of wanted is a whole line of text.
bool hasAllLines(const std::string& text, const std::string& wanted) {
  // Order and repetition are not checked: a line wanted twice is satisfied by one occurrence.
  std::istringstream in(wanted);
  std::string line;
  // The line breaks around both strings force whole-line matches: "b" is not found in "ab\ncd\n",
  // because "\nb\n" does not occur in "\nab\ncd\n".
  while (std::getline(in, line))
    if (("\n" + text).find("\n" + line + "\n") == std::string::npos) return false;
  return true;
}

}  // namespace

// Exits with 0 when the case matches, 1 when it differs and 2 when it could not be set up or run.
int main(int argc, char** argv) {
  std::string binary;
  std::string engine;
  std::string banner;
  std::string casePath;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--binary" && i + 1 < argc) binary = argv[++i];
    else if (arg == "--engine" && i + 1 < argc) engine = argv[++i];
    else if (arg == "--banner" && i + 1 < argc) banner = argv[++i];
    else if (arg == "--print") print = true;
    else casePath = arg;
  }
  if (binary.empty() || casePath.empty()) {
    std::cerr << "usage: ostrel_cli_runner --binary PATH [--engine PATH] [--banner TEXT] [--print] CASE\n";
    return 2;
  }
  std::string text;
  if (!readFile(casePath, text)) {
    std::cerr << "cannot read " << casePath << "\n";
    return 2;
  }
  Case c;
  std::string error;
  if (!parseCase(text, c, error)) {
    std::cerr << casePath << ": " << error << "\n";
    return 2;
  }
  if (c.engine) {
    if (engine.empty()) {
      std::cerr << casePath << ": the case needs --engine\n";
      return 2;
    }
    binary = engine;
  }
  // Replaced only after parsing, so the banner's text cannot be taken for section lines.
  replaceAll(c.stdoutText, "@BANNER@", banner);
  replaceAll(c.stderrText, "@BANNER@", banner);

  // A writable array, because mkdtemp overwrites the X's in place with the name it chose.
  char dirTemplate[] = "/tmp/ostrel-cli-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("mkdtemp");
    return 2;
  }
  std::string dir = dirTemplate;
  for (const auto& [name, body] : c.files) {
    std::string path = dir + "/" + name;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      std::string sub = dir + "/" + name.substr(0, slash);
      ::mkdir(sub.c_str(), 0755);
    }
    if (!writeFile(path, body)) {
      std::cerr << "cannot write " << path << "\n";
      return 2;
    }
  }
  std::string inPath = dir + "/.stdin";
  std::string outPath = dir + "/.stdout";
  std::string errPath = dir + "/.stderr";
  writeFile(inPath, c.stdinText);

  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  // The child changes folder before anything else, so relative paths in the arguments, and a
  // relative binary path, resolve inside the case folder. Failures leave through _exit, which
  // skips flushing stdio buffers copied from the parent; the parent sees 120 to 122 as an ordinary
  // exit status.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    int in = open(c.hasStdin ? inPath.c_str() : "/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The array only points into name and c.args, which must stay unchanged until execv; the null
    // pointer ends the list.
    std::vector<char*> args;
    std::string name = "ostrel";
    args.push_back(name.data());
    for (std::string& a : c.args) args.push_back(a.data());
    args.push_back(nullptr);
    execv(binary.c_str(), args.data());
    // Reached only when execv fails.
    _exit(122);
  }

  int wstatus = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool timedOut = false;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which lets the loop check the deadline between
    // polls.
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      std::perror("waitpid");
      return 2;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so that no zombie stays behind and wstatus is filled in.
      waitpid(pid, &wstatus, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  std::string gotOut, gotErr;
  readFile(outPath, gotOut);
  readFile(errPath, gotErr);
  int status = -1;
  // A death by signal is reported as shells do, 128 plus the signal number: SIGKILL (9) gives 137.
  if (WIFEXITED(wstatus)) status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) status = 128 + WTERMSIG(wstatus);

  // rmdir removes only empty folders, so the files go first.
  for (const char* f : {".stdin", ".stdout", ".stderr"}) ::unlink((dir + "/" + f).c_str());
  for (const auto& file : c.files) ::unlink((dir + "/" + file.first).c_str());
  ::rmdir(dir.c_str());

  // Prints the results in the case format, ready to paste into a case file, and skips the
  // comparison. Output "abc" without a line break appears under "=== stdout -n", with a break
  // added so that the next section line starts a line.
  if (print) {
    std::cout << "=== stdout" << (gotOut.empty() || gotOut.back() == '\n' ? "" : " -n") << "\n"
              << gotOut << (gotOut.empty() || gotOut.back() == '\n' ? "" : "\n");
    std::cout << "=== stderr" << (gotErr.empty() || gotErr.back() == '\n' ? "" : " -n") << "\n"
              << gotErr << (gotErr.empty() || gotErr.back() == '\n' ? "" : "\n");
    std::cout << "=== status\n" << status << "\n";
    return 0;
  }

  // The checks do not stop at the first mismatch, so one run reports every difference.
  bool ok = true;
  if (timedOut) {
    std::cout << "timed out\n";
    ok = false;
  }
  if (gotOut != c.stdoutText) {
    std::cout << "--- stdout expected:\n" << visible(c.stdoutText) << "\n--- stdout got:\n"
              << visible(gotOut) << "\n";
    ok = false;
  }
  if (c.stderrLinesOnly ? !hasAllLines(gotErr, c.stderrText) : gotErr != c.stderrText) {
    std::cout << "--- stderr expected:\n" << visible(c.stderrText) << "\n--- stderr got:\n"
              << visible(gotErr) << "\n";
    ok = false;
  }
  if (status != c.status) {
    std::cout << "--- status expected " << c.status << ", got " << status << "\n";
    ok = false;
  }
  return ok ? 0 : 1;
}

// Fuzz target for the whole run: ostMain reads the input as its one program file, in a fresh
// child process per input, so that every run starts from pristine globals and ends by exit().

// A first line "%! -opt ..." (a comment to the program and to the front-end readers) adds
// those options to the command line, so a finding is reproduced with: ostrel -opt ... FILE.
// A word ".SUFFIX" there names the file with that suffix, which selects its reader; without
// one the file has the target's own suffix (OSTREL_FUZZ_SUFFIX, empty for the rule language).
// A ".sql" file gets "-FS" before those options.
//
// The children come from a fork server started before the fuzzer sets itself up: forking
// that small process is much cheaper than forking the fuzzer. A child hands its coverage
// counters and its exit status back through shared memory.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "child_counters.h"
#include "driver/ost.h"

#ifndef OSTREL_FUZZ_SUFFIX
#define OSTREL_FUZZ_SUFFIX ""
#endif

// The linker sends the program's calls of exit() here (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __real_exit(int status);
// Where sanitizer reports go.
extern "C" void __sanitizer_set_report_fd(void* fd);

namespace {

// A child's address space may grow by this much beyond what it has at the fork.
constexpr long ChildMemoryMb = 2048;
// The status of a child whose leak check found memory that nothing refers to any more.
constexpr int LeakStatus = 98;
// The status of a child whose allocation failed under its memory cap.
constexpr int OutOfMemoryStatus = 97;
// A leak check triples the cost of a run, so only the first run and every tenth do one.
constexpr unsigned long LeakCheckEvery = 10;

// Shared by the fuzzer, the server and the children.
struct Shared {
  int checkLeaks;  // the child checks for leaks at its end
  int exited;      // the child reached exit()
  int status;      // and with this status
  int sqlInput;    // the child read its input as SQL (whose errors end with statuses 1 to 9)
};
Shared* State = nullptr;
using fuzz::CounterBytes;
using fuzz::Counters;
using fuzz::SharedCounters;

bool InChild = false;
int InputFd = -1;
char InputPath[64];
// The folder of the input's names with a suffix: links to InputPath, made when first used.
char LinkFolder[] = "/tmp/ostrel-fuzz-XXXXXX";
char LinkPath[128];
pid_t Server = -1;
int ToServer = -1;
int FromServer = -1;
int ReportFd = -1;

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

void* sharedMemory(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) fail("fuzz: mmap");
  return p;
}

bool readAll(int fd, void* buffer, std::size_t size) {
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The data segment's current size in kB (VmData), or -1.
long dataSizeKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmData: %ld kB", &kb) == 1) break;
  std::fclose(status);
  return kb;
}

// A runaway allocation in a child then fails (and is reported by the sanitizer) instead of
// exhausting the machine; the shadow memory already mapped is left out of the count.
void limitChildMemory() {
  long kb = dataSizeKb();
  if (kb < 0) return;
  rlim_t limit = static_cast<rlim_t>(kb) * 1024 + (static_cast<rlim_t>(ChildMemoryMb) << 20);
  rlimit r{limit, limit};
  setrlimit(RLIMIT_DATA, &r);
}

// Options a finding may not use: "-nofinitecheck" allows groundings that never end, and
// "-wait" and "--" read standard input.
bool excludedOption(const char* word) {
  return std::strcmp(word, "-nofinitecheck") == 0 || std::strcmp(word, "-wait") == 0 ||
         std::strcmp(word, "--") == 0;
}

// The suffixes that select a reader of their own.
const char* const ReaderSuffixes[] = {".hyp", ".obs", ".plan", ".sql"};

bool suffixWord(const char* word) {
  for (const char* suffix : ReaderSuffixes)
    if (std::strcmp(word, suffix) == 0) return true;
  return false;
}

// The input's name with the suffix: a link to InputPath (a name without a suffix when the
// suffix is empty).
const char* inputName(const char* suffix) {
  if (suffix[0] == '\0') return InputPath;
  std::snprintf(LinkPath, sizeof LinkPath, "%s/input%s", LinkFolder, suffix);
  if (symlink(InputPath, LinkPath) != 0 && errno != EEXIST) fail("fuzz: symlink");
  return LinkPath;
}

// The options of a first line "%! -opt ...": the words that start with "-", at most 16; the
// last suffix word there, if any, replaces suffix.
int readOptions(char** argv, int max, const char*& suffix) {
  static char line[1024];
  FILE* input = std::fopen(InputPath, "r");
  if (input == nullptr) return 0;
  bool found = std::fgets(line, sizeof line, input) != nullptr && std::strncmp(line, "%!", 2) == 0;
  std::fclose(input);
  if (!found) return 0;
  int count = 0;
  for (char* word = std::strtok(line + 2, " \t\r\n"); word != nullptr;
       word = std::strtok(nullptr, " \t\r\n"))
    if (suffixWord(word))
      suffix = word;
    else if (word[0] == '-' && !excludedOption(word) && count < max)
      argv[count++] = word;
  return count;
}

[[noreturn]] void runChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A report file descriptor is taken per process.
  if (ReportFd >= 0)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(ReportFd)));
  limitChildMemory();
  std::set_new_handler([] { _exit(OutOfMemoryStatus); });
  InChild = true;
  static char name[] = "ostrel";
  static char sqlFrontend[] = "-FS";
  char* argv[16 + 4] = {name};
  const char* suffix = OSTREL_FUZZ_SUFFIX;
  int argc = 2 + readOptions(argv + 2, 16, suffix);
  // A ".sql" file is read only with the SQL front-end: "-FS" comes first, so that a front-end
  // option of the first line still overrides it.
  State->sqlInput = std::strcmp(suffix, ".sql") == 0;
  if (State->sqlInput)
    argv[1] = sqlFrontend;
  else
    std::memmove(argv + 1, argv + 2, sizeof(char*) * static_cast<std::size_t>(--argc - 1));
  argv[argc++] = const_cast<char*>(inputName(suffix));
  argv[argc] = nullptr;
  // ostMain returns only for the ends of the option scan; every other end is exit().
  int status = ostMain(argc, argv);
  std::exit(status);
}

// The server: one child per request, the child's wait status as the answer. It ends with
// the fuzzer (end of its request pipe, or the parent-death signal).
[[noreturn]] void serve(int requests, int answers) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program's own output is of no use here; sanitizer reports keep the fuzzer's stderr
  // (so -close_fd_mask must not be given: it would discard them).
  ReportFd = dup(2);
  int devNull = open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
  }
  char request;
  while (readAll(requests, &request, 1)) {
    pid_t child = fork();
    if (child < 0) _exit(1);
    if (child == 0) runChild();
    int wstatus = 0;
    while (waitpid(child, &wstatus, 0) < 0)
      if (errno != EINTR) _exit(1);
    if (!writeAll(answers, &wstatus, sizeof wstatus)) _exit(1);
  }
  _exit(0);
}

// Removes the links made and their folder.
void removeLinks() {
  for (const char* suffix : ReaderSuffixes) {
    std::snprintf(LinkPath, sizeof LinkPath, "%s/input%s", LinkFolder, suffix);
    unlink(LinkPath);
  }
  rmdir(LinkFolder);
}

}  // namespace

// In a child every end of the run comes here: check for leaks when asked (the program's
// globals still hold what they own, so only lost memory counts), hand the counters and the
// status over and leave without the exit handlers.
extern "C" void __wrap_exit(int status) {
  if (!InChild) {
    // The fuzzer's own end: the server ends with its request pipe.
    if (Server > 0) {
      close(ToServer);
      waitpid(Server, nullptr, 0);
      removeLinks();
    }
    __real_exit(status);
  }
  std::fflush(nullptr);
  if (State->checkLeaks && __lsan_do_recoverable_leak_check() != 0) status = LeakStatus;
  if (CounterBytes > 0) std::memcpy(SharedCounters, Counters, CounterBytes);
  State->status = status & 0xff;
  State->exited = 1;
  _exit(status);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InputFd = memfd_create("ostrel-fuzz-input", 0);
  if (InputFd < 0) fail("fuzz: memfd_create");
  std::snprintf(InputPath, sizeof InputPath, "/proc/self/fd/%d", InputFd);
  if (mkdtemp(LinkFolder) == nullptr) fail("fuzz: mkdtemp");
  State = static_cast<Shared*>(sharedMemory(sizeof(Shared)));
  if (CounterBytes > 0) SharedCounters = static_cast<std::uint8_t*>(sharedMemory(CounterBytes));

  int requests[2], answers[2];
  if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) fail("fuzz: pipe");
  std::fflush(nullptr);
  Server = fork();
  if (Server < 0) fail("fuzz: fork");
  if (Server == 0) {
    close(requests[1]);
    close(answers[0]);
    serve(requests[0], answers[1]);
  }
  close(requests[0]);
  close(answers[1]);
  ToServer = requests[1];
  FromServer = answers[0];
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(InputFd, 0) != 0 || pwrite(InputFd, data, size, 0) != static_cast<ssize_t>(size))
    fail("fuzz: input file");
  static unsigned long runs = 0;
  State->checkLeaks = runs++ % LeakCheckEvery == 0;
  State->exited = 0;
  State->status = -1;
  State->sqlInput = 0;
  int wstatus = 0;
  char request = 'r';
  if (!writeAll(ToServer, &request, 1) || !readAll(FromServer, &wstatus, sizeof wstatus))
    fail("fuzz: fork server");
  if (State->exited && CounterBytes > 0) std::memcpy(Counters, SharedCounters, CounterBytes);

  // A normal run ends with 0, with 1 for input errors or 255 for a bad option; the SQL
  // translation ends its errors with statuses 1 to 9. Anything else is a finding; a
  // sanitizer has then written its report already.
  int status = State->status;
  if (State->exited && State->sqlInput && status >= 2 && status <= 9) return 0;
  // Running out of memory under the child's cap ends through the standard allocation
  // failure; that is not a fault of the program (OutOfMemoryStatus, see runChild).
  if (State->exited && (status == 0 || status == 1 || status == 255 || status == OutOfMemoryStatus))
    return 0;
  if (State->exited && status == LeakStatus)
    std::fprintf(stderr, "fuzz: the run leaked memory\n");
  else if (State->exited)
    std::fprintf(stderr, "fuzz: the run ended with status %d\n", status);
  else if (WIFSIGNALED(wstatus))
    std::fprintf(stderr, "fuzz: the run was killed by signal %d\n", WTERMSIG(wstatus));
  else
    std::fprintf(stderr, "fuzz: the run ended without exit() (status %d)\n",
                 WEXITSTATUS(wstatus));
  std::abort();
}

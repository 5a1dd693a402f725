// Seeds for the fuzz targets: the program files of command-line cases written into a folder.
// Usage: ostrel_fuzz_seeds OUT_DIR CASE...

// One seed file per "=== file" section, and one more with the case's options in a first line
// "%! ..." when the case has any (the run targets pass them on). The seeds go into a folder
// per reader, chosen by the file's suffix, and keep it: a front-end file's options line also
// names the suffix (".obs" seeds then reach the reader of observations).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

void writeSeed(const std::string& path, const std::string& body) {
  std::ofstream out(path, std::ios::binary);
  out << body;
}

// A seed name from the case path and the file name: every character outside [A-Za-z0-9.]
// becomes '_'.
std::string seedName(const std::string& casePath, const std::string& file) {
  std::string name = casePath + "-" + file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
  return name;
}

// The folder of each suffix that selects a reader of its own; every other file is rule
// language.
struct ReaderFolder {
  const char* suffix;
  const char* folder;
};
constexpr ReaderFolder ReaderFolders[] = {
    {".hyp", "diag"}, {".obs", "diag"}, {".plan", "plan"}, {".sql", "sql"}};
constexpr const char* RulesFolder = "rules";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The reader's entry for the file name, or null for rule language.
const ReaderFolder* readerOf(const std::string& file) {
  for (const ReaderFolder& reader : ReaderFolders)
    if (endsWith(file, reader.suffix)) return &reader;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ostrel_fuzz_seeds OUT_DIR CASE...\n";
    return 2;
  }
  std::string dir = argv[1];
  int written = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "cannot read " << argv[i] << "\n";
      return 2;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();

    // The same sections as the case runner: a line "=== NAME" starts one, " -n" drops the
    // last line break of its text.
    std::vector<std::pair<std::string, std::string>> files;
    std::string options;
    std::string section;
    std::string body;
    bool chop = false;
    auto finish = [&] {
      if (chop && !body.empty() && body.back() == '\n') body.pop_back();
      if (section.rfind("file ", 0) == 0) files.emplace_back(section.substr(5), body);
      if (section == "args") {
        std::istringstream lines(body);
        std::string arg;
        while (std::getline(lines, arg))
          if (arg.size() > 1 && arg[0] == '-') options += " " + arg;
      }
      section.clear();
      body.clear();
    };
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.rfind("=== ", 0) == 0) {
        finish();
        section = line.substr(4);
        chop = section.size() >= 3 && section.compare(section.size() - 3, 3, " -n") == 0;
        if (chop) section.resize(section.size() - 3);
      } else if (!section.empty()) {
        body += line;
        body += '\n';
      }
    }
    finish();
    for (const auto& [name, content] : files) {
      const ReaderFolder* reader = readerOf(name);
      std::string folder = dir + "/" + (reader ? reader->folder : RulesFolder);
      std::filesystem::create_directories(folder);
      std::string seed = seedName(argv[i], name);
      writeSeed(folder + "/" + seed, content);
      ++written;
      std::string line = reader ? std::string(" ") + reader->suffix + options : options;
      if (!line.empty()) {
        std::string suffix = reader ? reader->suffix : "";
        std::string optSeed = seed.substr(0, seed.size() - suffix.size()) + ".opt" + suffix;
        writeSeed(folder + "/" + optSeed, "%!" + line + "\n" + content);
        ++written;
      }
    }
  }
  std::cout << written << " seeds\n";
  return 0;
}

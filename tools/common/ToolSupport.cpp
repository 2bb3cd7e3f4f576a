/*
 * Checks a tool's arguments and input before work starts, and holds back its output until all of
 * it is written. Parse sorts the arguments into given options and positionals, which Has, Value
 * and Number then search. The number parsers serve both Parse and the tools, and leave their
 * result untouched on failure. OutputSet records each temporary beside its final path; Commit
 * renames them in that order, and the destructor removes them if Commit did not succeed.
 */
#include "ToolSupport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace tool {

CommandLine::CommandLine(std::string tool, std::string usage, std::vector<Option> options, int minPositional,
                         int maxPositional)
    : m_Tool(std::move(tool)),
      m_Usage(std::move(usage)),
      m_Options(std::move(options)),
      m_MinPositional(minPositional),
      m_MaxPositional(maxPositional) {}

// The pointer leads into m_Options, so it is good only as long as this object lives. Null means
// the name was not declared.
const Option* CommandLine::Find(const std::string& name) const {
  for (const Option& option : m_Options)
    if (option.name == name) return &option;
  return nullptr;
}

int CommandLine::UsageError(const std::string& reason) {
  std::cerr << m_Tool << ": " << reason << "\nusage: " << m_Usage << "\n";
  m_ExitCode = BadUsage;
  return m_ExitCode;
}

// Stops at the first problem, so one reason is printed per run, and the argument counts are
// checked only when the options were fine. Nothing empties m_Given or m_Positional, so call it
// once per object.
bool CommandLine::Parse(int argc, char** argv) {
  bool optionsEnd = false;
  std::string problem;
  for (int i = 1; i < argc && problem.empty(); ++i) {
    const std::string arg = argv[i];
    if (!optionsEnd && (arg == "--help" || arg == "-h")) {
      std::cout << "usage: " << m_Usage << "\n";
      m_ExitCode = Done;
      return false;
    }
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      // A bare "-" does not get here and counts as positional. "-5" does, and is an unknown option
      // unless "--" came before it.
      const Option* option = Find(arg);
      if (!option) {
        problem = "unknown option " + arg;
      } else if (option->takesValue && i + 1 >= argc) {
        problem = arg + " needs a value";
      } else {
        // The branch above has made sure that a next argument exists. It is taken whatever it
        // looks like, so an option with a value followed by "--help" gets "--help" as its value.
        const std::string value = option->takesValue ? argv[++i] : "";
        double number;
        if (option->numeric && !ParseNumber(value, &number))
          problem = arg + " takes a number, not \"" + value + "\"";
        else
          m_Given.emplace_back(arg, value);
      }
    } else {
      m_Positional.push_back(arg);
    }
  }
  const int count = static_cast<int>(m_Positional.size());
  if (problem.empty() && count < m_MinPositional) problem = "too few arguments";
  if (problem.empty() && count > m_MaxPositional) problem = "too many arguments";
  if (problem.empty()) return true;
  UsageError(problem);
  return false;
}

bool CommandLine::Has(const std::string& name) const {
  for (const auto& [given, value] : m_Given)
    if (given == name) return true;
  return false;
}

// When an option is repeated the last value wins. An absent option and one given an empty value
// both yield "", so use Has to tell them apart.
std::string CommandLine::Value(const std::string& name) const {
  std::string last;
  for (const auto& [given, value] : m_Given)
    if (given == name) last = value;
  return last;
}

// Gives 0.0 when the option is absent, because ParseNumber does not write to value when it fails.
double CommandLine::Number(const std::string& name) const {
  double value = 0.0;
  ParseNumber(Value(name), &value);
  return value;
}

bool ParseNumber(const std::string& text, double* value) {
  // strtod would skip leading blanks and accept " 5", so they are refused first.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  // "12px" leaves end at the "p" and fails; "inf" and "nan" are read to the end, and only the
  // finite test turns them away.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

bool ParseInteger(const std::string& text, long* value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  // Base 10 is fixed: "010" is 10, and "0x10" stops at the "x" and is refused.
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *value = parsed;
  return true;
}

bool ReadInput(const std::string& path, std::string* text, std::string* error) {
  std::error_code code;
  // The error_code form does not throw. A missing path gives false here and is reported by the
  // failed open below.
  if (std::filesystem::is_directory(path, code)) {
    *error = path + ": is a directory, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be opened";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  if (in.bad()) {
    *error = path + ": cannot be read";
    return false;
  }
  if (text->empty()) {
    *error = path + ": is empty";
    return false;
  }
  return true;
}

std::string Where(const std::string& file, int line, const std::string& record, const std::string& message) {
  std::string out = file + ":" + std::to_string(line) + ": ";
  if (!record.empty()) out += record + ": ";
  return out + message;
}

int Fail(const std::string& tool, const std::string& message) {
  std::cerr << tool << ": error: " << message << "\n";
  return BadInput;
}

OutputSet::~OutputSet() {
  if (m_Committed) return;
  std::error_code ignored;
  for (const auto& [temporary, final] : m_Files) std::filesystem::remove(temporary, ignored);
}

// Recorded before the file exists, so that even a half-written temporary is known to the
// destructor. Being in the same directory as its target, it can be moved by a plain rename.
std::string OutputSet::TemporaryFor(const std::string& path) {
  const std::string temporary = path + ".tmp";
  m_Files.emplace_back(temporary, path);
  return temporary;
}

bool OutputSet::Write(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string temporary = TemporaryFor(path);
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk shows up in the test below, which also catches a
  // failed open or write.
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool OutputSet::Commit(std::string* error) {
  for (const auto& [temporary, final] : m_Files) {
    std::error_code code;
    // An existing file at the final path is replaced.
    std::filesystem::rename(temporary, final, code);
    if (code) {
      *error = "cannot move " + temporary + " to " + final + ": " + code.message();
      return false;
    }
  }
  m_Committed = true;
  return true;
}

}  // namespace tool

// What every asset tool does alike: its command line (with --help), its exit codes, reading an input file and
// writing its outputs so that a failed run leaves nothing half-made behind.
#pragma once

#include <string>
#include <vector>

namespace tool {

// 0 done, 1 bad input (a file that cannot be read or a record that is wrong), 2 bad usage.
constexpr int Done = 0;
constexpr int BadInput = 1;
constexpr int BadUsage = 2;

struct Option {
  std::string name;  // "--output"
  bool takesValue = false;
  bool numeric = false;  // the value must be a number
};

class CommandLine {
public:
  // usage: the lines after "usage: "; positional: how many plain arguments, at least and at most.
  CommandLine(std::string tool, std::string usage, std::vector<Option> options, int minPositional,
              int maxPositional);
  // False when the tool ends now with ExitCode(): after --help (usage on standard output, 0) or a usage error
  // (the reason and the usage on standard error, 2).
  bool Parse(int argc, char** argv);
  int ExitCode() const { return m_ExitCode; }
  bool Has(const std::string& name) const;
  std::string Value(const std::string& name) const;
  double Number(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return m_Positional; }

private:
  int UsageError(const std::string& reason);
  const Option* Find(const std::string& name) const;

  std::string m_Tool, m_Usage;
  std::vector<Option> m_Options;
  int m_MinPositional, m_MaxPositional;
  std::vector<std::pair<std::string, std::string>> m_Given;
  std::vector<std::string> m_Positional;
  int m_ExitCode = Done;
};

// The whole text is a number (no trailing letters, not empty, finite).
bool ParseNumber(const std::string& text, double* value);
// The whole text is a whole number within long's range.
bool ParseInteger(const std::string& text, long* value);

// A missing file, a directory and an empty file are errors, named in the message.
bool ReadInput(const std::string& path, std::string* text, std::string* error);

// "file:line: record: message", the record left out when empty.
std::string Where(const std::string& file, int line, const std::string& record, const std::string& message);

// "tool: error: message" on standard error; returns BadInput.
int Fail(const std::string& tool, const std::string& message);

// The outputs of one run: each is written to a temporary beside it and all are moved into place at Commit, so
// a run that fails leaves no new file and every earlier output as it was.
class OutputSet {
public:
  OutputSet() = default;
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  // Removes the temporaries of a run that did not commit.
  ~OutputSet();
  // The temporary to write for path (the caller writes it itself).
  std::string TemporaryFor(const std::string& path);
  bool Write(const std::string& path, const std::string& bytes, std::string* error);
  bool Commit(std::string* error);

private:
  std::vector<std::pair<std::string, std::string>> m_Files;  // temporary, final
  bool m_Committed = false;
};

}  // namespace tool

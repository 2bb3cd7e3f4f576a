// The names of a dump's stack addresses, resolved when the report is made (not inside the fault) from the module
// map the dump carries; added to the dump as its "Symbols:" part.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dbghelp.h>
#include <windows.h>

#include "Engine/Report/CrashReporter.h"
#include "FileBytes.h"

namespace {

// One mapped range: end is the first address past it, and offset is the place in the file where
// the range begins.
struct Mapping {
  DWORD64 start = 0, end = 0;
  bool executable = false;
  std::string path;
  DWORD64 offset = 0;
};

// "start-end perms offset dev inode path"
bool ParseMapping(const std::string &line, Mapping &m) {
  std::istringstream in(line);
  std::string range, perms, offset, device, inode;
  if (!(in >> range >> perms >> offset >> device >> inode)) return false;
  // The path is the rest of the line, so spaces inside it survive.
  std::getline(in >> std::ws, m.path);
  const size_t dash = range.find('-');
  // Anonymous mappings have no path and special ones such as [stack] do not begin with a slash;
  // neither has a file to take names from.
  if (dash == std::string::npos || m.path.empty() || m.path[0] != '/') return false;
  m.start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
  m.end = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
  m.offset = std::strtoull(offset.c_str(), nullptr, 16);
  // For rights such as "r-xp" the third character is the execute right.
  m.executable = perms.size() >= 3 && perms[2] == 'x';
  return true;
}

}  // namespace

namespace CrashReporter {

// True also when the names are already there. False covers a file that is no such dump, a dump
// without stack addresses, and a failed read, symbol set-up or write.
bool AddSymbols(const std::string &dumpPath) {
  std::string dump;
  if (!ReportFiles::Read(dumpPath, dump) || dump.rfind("FERNMOOR MINIDUMP 1\n", 0) != 0) return false;
  // Makes a repeated call do nothing instead of adding a second part.
  if (dump.find("\nSymbols:\n") != std::string::npos) return true;
  std::vector<DWORD64> frames;
  std::vector<Mapping> mappings;
  std::istringstream lines(dump);
  std::string section;
  for (std::string line; std::getline(lines, line);) {
    // A line that ends in a colon and has no space opens a section, as "Stack:" and "Modules:" do.
    if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos) {
      section = line;
      continue;
    }
    // A stream header or the end mark closes the section, so the lines after it are not taken for
    // frames or mappings.
    if (line.rfind("Stream ", 0) == 0 || line == "End") section.clear();
    if (section == "Stack:" && line.rfind("0x", 0) == 0) frames.push_back(std::strtoull(line.c_str() + 2, nullptr, 16));
    Mapping m;
    if (section == "Modules:" && ParseMapping(line, m)) mappings.push_back(m);
  }
  if (frames.empty()) return false;

  // Each module where its file starts in the map (its first mapping).
  std::map<std::string, DWORD64> bases;
  // A file listed at 400000 with offset 0 and at 401000 with offset 1000 gets the base 400000.
  for (const Mapping &m : mappings)
    if (m.offset == 0 && !bases.count(m.path)) bases[m.path] = m.start;
  const HANDLE process = GetCurrentProcess();
  SymSetOptions(SYMOPT_UNDNAME);
  // FALSE keeps dbghelp from loading the modules of the present process, which need not be the one
  // that crashed; modules come from the dump's map instead.
  if (!SymInitialize(process, nullptr, FALSE)) return false;
  std::map<std::string, bool> loaded;
  std::string symbols = "Symbols:\n";
  for (size_t i = 0; i < frames.size(); ++i) {
    // A return address is the instruction after the call: the call itself is one byte before it.
    const DWORD64 address = i == 0 ? frames[i] : frames[i] - 1;
    const Mapping *in = nullptr;
    for (const Mapping &m : mappings)
      if (m.executable && address >= m.start && address < m.end) in = &m;
    char line[96];
    std::snprintf(line, sizeof line, "0x%llx ", static_cast<unsigned long long>(frames[i]));
    symbols += line;
    if (in == nullptr) {
      symbols += "?\n";
      continue;
    }
    // Each module is tried once; a failure is remembered as well, and a module without a base
    // counts as one.
    if (!loaded.count(in->path)) loaded[in->path] = bases.count(in->path) &&
                                                    SymLoadModuleEx(process, nullptr, in->path.c_str(), nullptr,
                                                                    bases[in->path], 0, nullptr, 0) != 0;
    const std::string module = in->path.substr(in->path.find_last_of('/') + 1);
    // SYMBOL_INFO ends in a name of variable length, so room for it is allocated behind the struct
    // and MaxNameLen tells dbghelp how much there is.
    std::vector<char> storage(sizeof(SYMBOL_INFO) + MAX_SYM_NAME);
    auto *symbol = reinterpret_cast<SYMBOL_INFO *>(storage.data());
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = MAX_SYM_NAME;
    DWORD64 displacement = 0;
    if (loaded[in->path] && SymFromAddr(process, address, &displacement, symbol)) {
      // Adds back the byte taken off for the lookup: a displacement of 0x14 is printed as +0x15,
      // which fits the return address at the start of the line.
      std::snprintf(line, sizeof line, "+0x%llx", static_cast<unsigned long long>(displacement + (i == 0 ? 0 : 1)));
      symbols += module + "!" + symbol->Name + line + "\n";
    } else {
      std::snprintf(line, sizeof line, "+0x%llx", static_cast<unsigned long long>(frames[i] - bases[in->path]));
      symbols += module + line + "\n";
    }
  }
  SymCleanup(process);
  // The names go in before the closing "End" line, which so stays last; without that line they are
  // appended.
  const size_t end = dump.rfind("End\n");
  dump.insert(end == std::string::npos ? dump.size() : end, symbols);
  return ReportFiles::Write(dumpPath, dump);
}

}  // namespace CrashReporter

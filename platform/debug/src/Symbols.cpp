// DbgHelp's symbols for the addresses of a dump: a module's ELF symbol tables (.symtab, else .dynsym) read from
// its file and placed at the base it had in the dumped process; names demangled.
#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dbghelp.h"
#include "winbase.h"

namespace {

// One function as SymFromAddr looks it up: start already includes the module's bias, size is 0
// when the file gives none, and name is kept as the file spells it, still mangled.
struct Symbol {
  DWORD64 start;
  DWORD64 size;
  std::string name;
};

// Covers addresses from base up to but not including end, both as placed in the dumped process.
struct Module {
  DWORD64 base;
  DWORD64 end;
  std::vector<Symbol> symbols;  // by start
};

struct Session {
  std::vector<Module> modules;
};

// Guards the sessions and g_Options; each exported function takes it before touching either.
std::mutex g_Lock;
std::map<HANDLE, Session> &Sessions() {
  // Allocated once and never deleted, so a call made while the program's static objects are being
  // destroyed still finds the map.
  static auto *sessions = new std::map<HANDLE, Session>;
  return *sessions;
}
DWORD g_Options = 0;

std::string Demangled(const char *name) {
  int status = 0;
  char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that isn't a mangled C++ one, such as "main", fails here and is returned unchanged. On
  // success the text comes from malloc, hence the free below.
  if (status != 0 || text == nullptr) return name;
  std::string out = text;
  std::free(text);
  return out;
}

template <typename T>
bool At(const std::string &file, size_t offset, T &out) {
  // The offset is tested first so that the subtraction can't wrap. In a file of 100 bytes, a
  // 24-byte read at 90 fails because only 10 bytes are left. Copying with memcpy also means the
  // offset needn't be aligned.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

// The functions of one symbol table section, placed at `bias`.
void ReadTable(const std::string &file, const Elf64_Shdr &table, const Elf64_Shdr &strings, DWORD64 bias,
               std::vector<Symbol> &out) {
  if (table.sh_entsize != sizeof(Elf64_Sym)) return;
  for (size_t i = 0; i < table.sh_size / sizeof(Elf64_Sym); ++i) {
    Elf64_Sym symbol{};
    // A table that runs past the end of the file stops here, and the symbols read before that
    // point are kept.
    if (!At(file, table.sh_offset + i * sizeof(Elf64_Sym), symbol)) return;
    // A value of 0 marks a function this module only imports, which has no address here to look
    // up.
    if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= strings.sh_size) continue;
    const size_t nameAt = strings.sh_offset + symbol.st_name;
    if (nameAt >= file.size()) continue;
    const char *name = file.data() + nameAt;
    // The name is taken as a C string, so its terminating zero has to lie inside the file.
    if (std::memchr(name, '\0', file.size() - nameAt) == nullptr) continue;
    out.push_back(Symbol{symbol.st_value + bias, symbol.st_size, name});
  }
}

bool LoadElf(const std::string &path, DWORD64 base, Module &module) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header{};
  if (!At(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return false;
  // Where the file's addresses land: its lowest loaded address goes to the base (a program not made to move
  // stays where it is).
  DWORD64 lowest = ~DWORD64{0}, highest = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    if (!At(file, header.e_phoff + i * header.e_phentsize, segment)) return false;
    if (segment.p_type != PT_LOAD) continue;
    // Rounded down to a 4096-byte page, since a segment is mapped from the start of its page:
    // 0x1234 counts as 0x1000.
    lowest = std::min<DWORD64>(lowest, segment.p_vaddr & ~DWORD64{0xFFF});
    highest = std::max<DWORD64>(highest, segment.p_vaddr + segment.p_memsz);
  }
  if (highest == 0) return false;
  // With a lowest address of 0 and a base of 0x7f0000000000, a function at 0x1139 lands at
  // 0x7f0000001139. For a fixed program the bias is 0 and the given base isn't used.
  const DWORD64 bias = header.e_type == ET_DYN ? base - lowest : 0;
  module.base = lowest + bias;
  module.end = highest + bias;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i)
    if (!At(file, header.e_shoff + i * header.e_shentsize, sections[i])) return false;
  // The full table is tried first and the dynamic one only when that gave no function, so the two
  // never add the same function twice. A table's sh_link is the index of the section with its
  // names.
  for (const Elf64_Word wanted : {static_cast<Elf64_Word>(SHT_SYMTAB), static_cast<Elf64_Word>(SHT_DYNSYM)}) {
    for (const Elf64_Shdr &section : sections)
      if (section.sh_type == wanted && section.sh_link < sections.size())
        ReadTable(file, section, sections[section.sh_link], bias, module.symbols);
    if (!module.symbols.empty()) break;
  }
  // SymFromAddr searches by halves and depends on this order.
  std::sort(module.symbols.begin(), module.symbols.end(),
            [](const Symbol &a, const Symbol &b) { return a.start < b.start; });
  return true;
}

}  // namespace

DWORD WINAPI SymSetOptions(DWORD options) {
  std::lock_guard<std::mutex> lock(g_Lock);
  g_Options = options;
  return options;
}

BOOL WINAPI SymInitialize(HANDLE process, PCSTR, BOOL invadeProcess) {
  // Modules aren't found by themselves: the caller adds each one with SymLoadModuleEx after this
  // call.
  if (invadeProcess) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_Lock);
  // A second call for the same process replaces its session, and the modules loaded before are
  // dropped.
  Sessions()[process] = Session{};
  return TRUE;
}

DWORD64 WINAPI SymLoadModuleEx(HANDLE process, HANDLE, PCSTR imageName, PCSTR, DWORD64 baseOfDll, DWORD, PVOID,
                               DWORD) {
  if (imageName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Module module;
  // The file is read before the lock is taken, so lookups in other threads don't wait for it.
  if (!LoadElf(imageName, baseOfDll, module)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_Lock);
  auto session = Sessions().find(process);
  if (session == Sessions().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  session->second.modules.push_back(std::move(module));
  return baseOfDll;
}

BOOL WINAPI SymFromAddr(HANDLE process, DWORD64 address, PDWORD64 displacement, PSYMBOL_INFO symbol) {
  if (symbol == nullptr || symbol->SizeOfStruct < sizeof(SYMBOL_INFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_Lock);
  auto session = Sessions().find(process);
  if (session == Sessions().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (const Module &module : session->second.modules) {
    if (address < module.base || address >= module.end) continue;
    // Finds the first symbol that starts above the address; the one before it is the candidate.
    // With starts 0x100 and 0x200, address 0x180 stops at 0x200, steps back to 0x100 and gives a
    // displacement of 0x80.
    auto after = std::upper_bound(module.symbols.begin(), module.symbols.end(), address,
                                  [](DWORD64 a, const Symbol &s) { return a < s.start; });
    // The address lies below the module's first symbol, or the module has none.
    if (after == module.symbols.begin()) break;
    const Symbol &found = *std::prev(after);
    // A symbol of known size covers only itself; one without a size runs to the next.
    if (found.size != 0 && address >= found.start + found.size) break;
    const std::string name = (g_Options & SYMOPT_UNDNAME) != 0 ? Demangled(found.name.c_str()) : found.name;
    symbol->ModBase = module.base;
    symbol->Address = found.start;
    symbol->Size = static_cast<ULONG>(found.size);
    // The full length, even when the copy below is cut: a name of 10 characters with MaxNameLen 8
    // is stored as 7 characters and a zero, while NameLen says 10.
    symbol->NameLen = static_cast<ULONG>(name.size());
    const size_t room = symbol->MaxNameLen;
    const size_t copied = room == 0 ? 0 : std::min(name.size(), room - 1);
    std::memcpy(symbol->Name, name.data(), copied);
    if (room != 0) symbol->Name[copied] = '\0';
    if (displacement != nullptr) *displacement = address - found.start;
    return TRUE;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return FALSE;
}

BOOL WINAPI SymCleanup(HANDLE process) {
  std::lock_guard<std::mutex> lock(g_Lock);
  // Frees the process's modules and symbols with its session; a second call finds nothing and
  // fails.
  if (Sessions().erase(process) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

/*
 * Provides the Windows module and resource calls on top of dlopen and a resource table linked into
 * the program. Module handles are either addresses of static markers, for the executable and the
 * built-in system libraries, or pointers to LoadedLibrary records made by LoadLibraryA.
 * GetProcAddress chooses by handle between the export tables, the DbgHelp hook and dlsym. Resource
 * calls accept the executable alone: its table is sorted once into a list, FindResourceA returns a
 * pointer to a table entry, and LoadResource and SizeofResource read that entry back. The set of
 * loaded libraries is shared between threads under a mutex, while the resource list is not changed
 * once built.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "winbase.h"
#include "platform_resources.h"
#include "internal.h"

// DbgHelp's exports, when the debug family is linked into the program (else null).
extern "C" FARPROC fernmoor_dbghelp_export(const char *name) __attribute__((weak));

// The table that fernmoor_add_resources links into an executable; absent (null) in a program without resources.
extern "C" const FernmoorResourceEntry fernmoor_resource_table[] __attribute__((weak));

using namespace fernmoor_platform;

namespace {

// Stand-ins for module handles: the running executable and the system's own exports.
char g_executableModule;
char g_kernelModule;
char g_ntdllModule;
char g_dbghelpModule;
char g_ddrawModule;
// Only the address of a marker matters, and distinct objects have distinct addresses, so comparing
// handles is enough to tell the modules apart.
HMODULE const kExecutable = reinterpret_cast<HMODULE>(&g_executableModule);
HMODULE const kKernel = reinterpret_cast<HMODULE>(&g_kernelModule);
HMODULE const kNtdll = reinterpret_cast<HMODULE>(&g_ntdllModule);
HMODULE const kDbghelp = reinterpret_cast<HMODULE>(&g_dbghelpModule);
HMODULE const kDdraw = reinterpret_cast<HMODULE>(&g_ddrawModule);

// A library loaded with LoadLibraryA.
struct LoadedLibrary {
  // What dlopen returned. The module handle is the address of this record instead, so loading one
  // file twice gives two handles, each holding its own dlopen reference.
  void *handle;
};
// Made on first use and never destroyed, so that calls from static constructors and destructors are safe.
struct Libraries {
  std::mutex mutex;
  // Records whose handles are still valid. A handle is looked up here before it is dereferenced.
  std::set<LoadedLibrary *> live;
};
Libraries &Loaded() {
  static Libraries *libraries = new Libraries;
  return *libraries;
}

// Returns the path of the running program, or an empty string when the link cannot be read.
std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // readlink cuts a long path silently and adds no terminator. A result that fills the buffer
    // may therefore be incomplete: a path of exactly 256 characters takes a second round with 512.
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string FileNamePart(const std::string &path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Matches the bare name or the name with either extension, ignoring case. The extension is added
// to the module's side, so "KERNEL32.DLL" matches "kernel32", and a program file called "tool" is
// also found as "tool.exe".
bool NamesModule(const std::string &given, const std::string &module) {
  return EqualsNoCase(given, module) || EqualsNoCase(given, module + ".dll") || EqualsNoCase(given, module + ".exe");
}

// Exports are kept as generic procedures; callers cast them back to their own type, as with GetProcAddress.
template <typename F>
FARPROC AsProc(F *function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct Export {
  const char *name;
  FARPROC proc;
};

// The names GetProcAddress can find in kernel32. A function missing from this table is reported as
// ERROR_PROC_NOT_FOUND even if the platform implements it.
const Export kKernelExports[] = {
    {"IsWow64Process", AsProc(&IsWow64Process)},
    {"GetNativeSystemInfo", AsProc(&GetNativeSystemInfo)},
    {"GetSystemInfo", AsProc(&GetSystemInfo)},
    {"GetCurrentProcess", AsProc(&GetCurrentProcess)},
    {"GetCurrentProcessId", AsProc(&GetCurrentProcessId)},
    {"GetCurrentThreadId", AsProc(&GetCurrentThreadId)},
    {"GetTickCount", AsProc(&GetTickCount)},
    {"QueryPerformanceCounter", AsProc(&QueryPerformanceCounter)},
    {"QueryPerformanceFrequency", AsProc(&QueryPerformanceFrequency)},
};

// Fills the wide-character structure from GetVersionExA. The caller must have set the size field
// to exactly this structure's size.
NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(RTL_OSVERSIONINFOW)) return STATUS_INVALID_PARAMETER;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return STATUS_INVALID_PARAMETER;
  info->dwMajorVersion = version.dwMajorVersion;
  info->dwMinorVersion = version.dwMinorVersion;
  info->dwBuildNumber = version.dwBuildNumber;
  info->dwPlatformId = version.dwPlatformId;
  size_t i = 0;
  // Stops one element early to leave room for the terminator. The cast through unsigned char keeps
  // a byte such as 0xE9 at 0x00E9 instead of extending its sign.
  for (; i + 1 < sizeof info->szCSDVersion / sizeof info->szCSDVersion[0] && version.szCSDVersion[i]; ++i)
    info->szCSDVersion[i] = static_cast<WCHAR>(static_cast<unsigned char>(version.szCSDVersion[i]));
  info->szCSDVersion[i] = 0;
  return STATUS_SUCCESS;
}

const Export kNtdllExports[] = {
    {"RtlGetVersion", AsProc(&RtlGetVersion)},
};

// DirectDraw's hardware overlays do not exist on this platform: the library loads, but making its object fails as
// on a display without DirectDraw hardware (DDERR_NODIRECTDRAWHW), so programs take their fall-back.
HRESULT WINAPI DirectDrawCreateEx(GUID *, LPVOID *object, const GUID &, void *) {
  // Clears the caller's pointer, so that it does not keep an old value after the failure.
  if (object) *object = nullptr;
  return static_cast<HRESULT>(0x8876023Fu);
}

const Export kDdrawExports[] = {
    {"DirectDrawCreateEx", AsProc(&DirectDrawCreateEx)},
};

// Export names are compared with case, unlike module names.
FARPROC FindExport(const Export *begin, const Export *end, const char *name) {
  for (const Export *e = begin; e != end; ++e)
    if (std::strcmp(e->name, name) == 0) return e->proc;
  return nullptr;
}

// ---- resources -------------------------------------------------------------------------------------------------

// A resource type or name: a number, or an upper-case text.
struct Id {
  // Selects which of the other two fields counts; the unused one stays zero or empty.
  bool numbered;
  WORD number;
  std::string text;
};

Id IdFrom(LPCSTR value) {
  // A small integer may be passed in place of a pointer, so this test must come before the text is
  // read.
  if (IS_INTRESOURCE(value)) return Id{true, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value)), {}};
  // "#101" means number 101. The digit check keeps out the signs and blanks strtoul would accept,
  // and text such as "#12ab" or "#70000", which is above 0xFFFF, stays a name.
  if (value[0] == '#' && value[1] >= '0' && value[1] <= '9') {
    char *end = nullptr;
    const unsigned long number = std::strtoul(value + 1, &end, 10);
    if (*end == '\0' && number <= 0xFFFF) return Id{true, static_cast<WORD>(number), {}};
  }
  // Table entries and search keys both pass through here, so upper-casing makes name lookups
  // ignore case.
  return Id{false, 0, UpperCase(value)};
}

// Named entries first in text order, then numbered ones in number order, as Windows keeps its resource tree.
int CompareIds(const Id &a, const Id &b) {
  if (a.numbered != b.numbered) return a.numbered ? 1 : -1;
  if (a.numbered) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  return a.text.compare(b.text);
}

struct Resource {
  Id type;
  Id name;
  // Points into the linked table; null in the key FindResourceA builds for its search, since the
  // ordering does not look at it.
  const FernmoorResourceEntry *entry;
};

// Ordering by type first keeps the entries of one type together, which the binary search and
// EnumResourceTypesA depend on.
bool ResourceLess(const Resource &a, const Resource &b) {
  const int byType = CompareIds(a.type, b.type);
  return byType != 0 ? byType < 0 : CompareIds(a.name, b.name) < 0;
}

const std::vector<Resource> &Resources() {
  // Never destroyed: resources stay readable from static destructors.
  static const std::vector<Resource> *resources = new std::vector<Resource>([] {
    std::vector<Resource> list;
    // The table is a weak symbol, so its address is null when the program was linked without
    // resources and the list stays empty.
    const FernmoorResourceEntry *table = fernmoor_resource_table;
    if (table) {
      // An entry with a null type ends the table.
      for (const FernmoorResourceEntry *e = table; e->type; ++e) list.push_back({IdFrom(e->type), IdFrom(e->name), e});
    }
    // The stable sort keeps duplicates in table order, and the search then finds the first of
    // them.
    std::stable_sort(list.begin(), list.end(), ResourceLess);
    return list;
  }());
  return *resources;
}

// A null module means the running executable, as in the Windows calls.
bool HasResources(HMODULE module) { return module == nullptr || module == kExecutable; }

// Gives a callback the form Windows uses: a number packed into the pointer, or the text. The text
// comes from the resource list, which is never destroyed, so the pointer stays valid after the
// callback.
LPSTR AsResourceString(const Id &id, const char *text) {
  return id.numbered ? MAKEINTRESOURCEA(id.number) : const_cast<LPSTR>(text);
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return kExecutable;
  const std::string given = FileNamePart(moduleName);
  if (NamesModule(given, "kernel32")) return kKernel;
  if (NamesModule(given, "ntdll")) return kNtdll;
  const std::string self = FileNamePart(ExecutablePath());
  // An unreadable executable path gives an empty name, which would otherwise match an empty or
  // bare ".dll" request.
  if (!self.empty() && NamesModule(given, self)) return kExecutable;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  // Paths are known for the executable alone; other handles, including those of loaded libraries,
  // fail here.
  if (module != nullptr && module != kExecutable) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::string path = ExecutablePath();
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // As on Windows: a path that does not fit is cut to size - 1 characters and the size is returned.
  if (path.size() >= size) {
    // With size 5 and the path "/a/bcd", the buffer gets "/a/b" and a terminator and the call
    // returns 5. A path exactly as long as size is cut too, since the terminator needs a place.
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  // Clears an earlier error, so the last error also tells a complete path from a cut one.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Built-in libraries are recognised by file name before dlopen is tried, whatever folder the
  // caller gives.
  if (NamesModule(FileNamePart(fileName), "kernel32")) return kKernel;
  if (NamesModule(FileNamePart(fileName), "ntdll")) return kNtdll;
  // The hook is a weak symbol. When the debug family is not linked in, the name falls through to
  // dlopen like any other.
  if (NamesModule(FileNamePart(fileName), "dbghelp") && fernmoor_dbghelp_export != nullptr) return kDbghelp;
  if (NamesModule(FileNamePart(fileName), "ddraw")) return kDdraw;
  // RTLD_NOW makes unresolved functions fail the load here instead of at their first call.
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  void *handle = dlopen(NativePath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto *library = new LoadedLibrary{handle};
  std::lock_guard<std::mutex> lock(Loaded().mutex);
  Loaded().live.insert(library);
  return reinterpret_cast<HMODULE>(library);
}

BOOL FreeLibrary(HMODULE module) {
  // The built-in handles own nothing, so freeing them succeeds without effect and they remain
  // usable.
  if (module == kKernel || module == kNtdll || module == kDbghelp || module == kDdraw || module == kExecutable) return TRUE;
  LoadedLibrary *library = reinterpret_cast<LoadedLibrary *>(module);
  {
    std::lock_guard<std::mutex> lock(Loaded().mutex);
    // Erasing is both the validity check and the claim: if two threads free one handle, a single
    // erase succeeds and that thread alone goes on to close it. A null module is not in the set
    // and fails here as well.
    if (!Loaded().live.erase(library)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Runs after the mutex is released, because the library's destructors may call back into these
  // functions and the mutex is not recursive.
  dlclose(library->handle);
  delete library;
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // Lookup by ordinal, where a small number takes the place of the name, is not supported.
  if (!procName || IS_INTRESOURCE(procName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (module == kDbghelp) {
    // The hook needs no null check, since LoadLibraryA gives out this handle only when the hook is
    // linked in.
    const FARPROC proc = fernmoor_dbghelp_export(procName);
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
  }
  if (module == kKernel || module == kNtdll || module == kDdraw) {
    const FARPROC proc = module == kKernel ? FindExport(std::begin(kKernelExports), std::end(kKernelExports), procName)
                         : module == kNtdll ? FindExport(std::begin(kNtdllExports), std::end(kNtdllExports), procName)
                                            : FindExport(std::begin(kDdrawExports), std::end(kDdrawExports), procName);
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
  }
  void *handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(Loaded().mutex);
    auto *library = reinterpret_cast<LoadedLibrary *>(module);
    // Just the pointer value is used until the set confirms it; the record is read under the lock.
    if (Loaded().live.count(library)) handle = library->handle;
  }
  if (!handle) {
    // The executable is a valid module without exports here, so it reports a missing procedure,
    // while an unknown handle is reported as invalid.
    SetLastError(module == nullptr || module == kExecutable ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void *symbol = dlsym(handle, procName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!HasResources(module)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  const Resource wanted{IdFrom(type), IdFrom(name), nullptr};
  const std::vector<Resource> &resources = Resources();
  // Gives the first entry not ordered before the wanted one, which may be a different resource or
  // the end, so both parts are compared again below.
  auto found = std::lower_bound(resources.begin(), resources.end(), wanted, ResourceLess);
  if (found != resources.end() && CompareIds(found->type, wanted.type) == 0 && CompareIds(found->name, wanted.name) == 0)
    return reinterpret_cast<HRSRC>(const_cast<FernmoorResourceEntry *>(found->entry));
  // Entries of one type are adjacent, so if the type exists it shows at the insertion point or
  // just before it. With names 1 and 3 under a type, a search for 2 lands on 3, and one for 5
  // lands behind 3, where the previous entry reveals the type.
  const bool typeSeen = (found != resources.end() && CompareIds(found->type, wanted.type) == 0) ||
                        (found != resources.begin() && CompareIds(std::prev(found)->type, wanted.type) == 0);
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                        : (resources.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND));
  return nullptr;
}

// An HRSRC is a pointer to a table entry, and the result is the address of the linked data itself.
// Nothing is copied, and the data is const in the table, so callers must treat it as read-only.
HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!resource || !HasResources(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto *entry = reinterpret_cast<const FernmoorResourceEntry *>(resource);
  return const_cast<unsigned char *>(entry->data);
}

// LoadResource already returned the data's address, so there is nothing to translate or count.
LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!resource || !HasResources(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<const FernmoorResourceEntry *>(resource)->size);
}

// Resources stay mapped for the life of the process; as on Windows, there is nothing to free.
BOOL FreeResource(HGLOBAL) { return FALSE; }

BOOL EnumResourceTypesA(HMODULE module, ENUMRESTYPEPROCA proc, LONG_PTR param) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!HasResources(module) || Resources().empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  const Resource *previous = nullptr;
  for (const Resource &r : Resources()) {
    // The list is sorted by type, so comparing with the last reported entry is enough to call back
    // once per type.
    if (previous && CompareIds(previous->type, r.type) == 0) continue;
    previous = &r;
    // The callback gets a real handle even when the caller passed null. Returning false from it
    // ends the enumeration and makes the whole call fail.
    if (!proc(module ? module : kExecutable, AsResourceString(r.type, r.type.text.c_str()), param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!proc || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!HasResources(module) || Resources().empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  const Id wanted = IdFrom(type);
  bool typeSeen = false;
  for (const Resource &r : Resources()) {
    if (CompareIds(r.type, wanted) != 0) continue;
    typeSeen = true;
    // The type goes back exactly as the caller passed it, while the name comes from the list,
    // upper-cased or as a number.
    if (!proc(module ? module : kExecutable, type, AsResourceString(r.name, r.name.text.c_str()), param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  // Reached when no entry has the wanted type, which is reported as an error rather than as an
  // empty enumeration.
  if (!typeSeen) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

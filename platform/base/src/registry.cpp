// The registry on disk: one text hive per root key. Every change is a read-modify-write of the whole hive under
// an exclusive flock of "<hive>.lock", written to a temporary file, flushed and renamed over the hive, so that
// processes writing at once never lose each other's values and a reader always sees a whole file. A reader
// re-reads the hive when the file changed on disk. A hive that cannot be read or parsed is never overwritten.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "winreg.h"
#include "synchapi.h"
#include "internal.h"

using namespace fernmoor_platform;

namespace {

// These flags choose between two registry views on Windows. Here a key has one tree only, so
// EffectiveAccess strips them.
constexpr REGSAM kWow64Flags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
// Callers may pass generic rights in place of the KEY_ ones. Resolve compares only specific bits,
// so EffectiveAccess has to add those for each generic right it finds.
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
// Both limits count bytes without the terminating zero. The key limit holds for names from callers
// and for names read from a hive file; the value limit is checked in RegSetValueExA.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Makes "Software" and "SOFTWARE" the same map entry. Its order is also the one RegEnumKeyExA
// indexes by and the one hive files and snapshots are written in.
struct NoCaseLess {
  bool operator()(const std::string &a, const std::string &b) const { return LessNoCase(a, b); }
};

// An empty name stands for the key's default value. The data is kept as raw bytes, zero bytes
// included, and no terminator is added or checked here.
struct Value {
  std::string name;
  DWORD type;
  std::string data;
};

// A node of a hive's tree, which owns its sub-keys: erasing one destroys everything below it. A
// Key pointer is good only until the hive is re-read, because Refresh replaces the whole tree.
struct Key {
  std::vector<Value> values;  // in the order they were first set
  std::map<std::string, std::unique_ptr<Key>, NoCaseLess> children;

  // The pointer leads into the vector, so adding or erasing a value makes it invalid.
  Value *FindValue(const std::string &name) {
    for (Value &v : values)
      if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
  }
  Key *Child(const std::string &name) {
    auto found = children.find(name);
    return found == children.end() ? nullptr : found->second.get();
  }
  // Sets *created when it makes a key and leaves it alone otherwise, so one flag carried along a
  // whole path tells whether any part of it was new. A key that exists keeps the spelling it was
  // first stored with.
  Key *ChildOrNew(const std::string &name, bool *created) {
    auto &slot = children[name];
    if (!slot) {
      slot = std::make_unique<Key>();
      *created = true;
    }
    return slot.get();
  }
};

// Tells one state of a hive file from another without reading it. Saving renames a new file into
// place, so the inode normally differs even when size and time happen to agree. The default value
// stands for a file that does not exist.
struct Stamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Stamp &o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

// The copy in memory of one hive file. A bad hive has an empty root, which must not be taken for
// an empty registry: look at the result of Refresh before using the tree.
struct Hive {
  std::string path;
  Key root;
  Stamp stamp;
  bool loaded = false;
  bool bad = false;  // unreadable or malformed
};

// A key opened through RegOpenKeyExA or RegCreateKeyExA.
struct OpenKey {
  // The key is held by path and not by pointer, since a re-read replaces the tree. A handle whose
  // key was deleted gets ERROR_KEY_DELETED, and works again once a key with the same path exists.
  std::string hivePath;
  std::vector<std::string> path;
  REGSAM access;
};

// A RegNotifyChangeKeyValue request: signalled once, when what its filter watches differs from the snapshot.
struct Notification {
  std::string hivePath;
  std::vector<std::string> path;
  bool subtree;
  DWORD filter;
  // The caller's event, or for a blocking request the one RegNotifyChangeKeyValue made for itself.
  HANDLE event;
  // The handle the request was made with. RegCloseKey ends the requests that carry it, so closing
  // another handle to the same key leaves this request in place.
  HKEY owner;
  std::string snapshot;
};

// The registry of this process: made on first use and never destroyed, so that it can be used from static
// constructors and destructors and by the watch thread up to the end.
struct State {
  // Guards the fields below and the trees they lead to. The exported functions take it and the
  // helpers expect it held; it is not recursive, so a helper that locked it again would hang.
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<Hive>> hives;
  // The handles given out and not yet closed. A handle is looked up here by address before it is
  // dereferenced.
  std::set<OpenKey *> openKeys;
  std::vector<Notification> notifications;
  int inotify = -1;                          // the watch of hive directories, made with the first request
  std::map<int, std::string> watchedDirs;    // inotify watch -> directory
  HANDLE requestEvent = nullptr;             // set when a request is in place (FernmoorSetRegistryRequestEvent)
};

void LockForFork();
void UnlockAfterFork();
void ResetInChild();

State &Registry() {
  // The initializer of a static local runs once even when several threads arrive together, so the
  // fork handlers are registered a single time.
  static State *state = [] {
    auto *made = new State;
    pthread_atfork(LockForFork, UnlockAfterFork, ResetInChild);
    return made;
  }();
  return *state;
}

// A fork copies the registry in a consistent state; the child has no watch thread.
void LockForFork() { Registry().mutex.lock(); }
void UnlockAfterFork() { Registry().mutex.unlock(); }
// Runs in the child, which holds the mutex taken by LockForFork. Closing the descriptor affects
// only the child's copy, and setting it to -1 makes the next WatchDirectoryOf start a new watch
// and thread. The old watch numbers mean nothing to a new inotify instance, hence the clear.
void ResetInChild() {
  State &state = Registry();
  if (state.inotify >= 0) close(state.inotify);
  state.inotify = -1;
  state.watchedDirs.clear();
  state.mutex.unlock();
}

// ---- locations ----------------------------------------------------------------------------------------------

std::string RegistryDirectory() {
  // The first variable that is set and not empty decides. This is evaluated again each time a root
  // key is resolved, whereas an opened key keeps the hive path it was opened with.
  const char *dir = std::getenv("FERNMOOR_REGISTRY_DIR");
  if (dir && *dir) return NativePath(dir);
  const char *config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return NativePath(config) + "/fernmoor/registry";
  const char *home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/fernmoor/registry";
}

// Null for anything but the five root keys, which is also how IsPredefined and Resolve tell a root
// key from an opened one.
const char *HiveFileName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "classes_root.reg";
  if (key == HKEY_CURRENT_USER) return "current_user.reg";
  if (key == HKEY_LOCAL_MACHINE) return "local_machine.reg";
  if (key == HKEY_USERS) return "users.reg";
  if (key == HKEY_CURRENT_CONFIG) return "current_config.reg";
  return nullptr;
}

// Creates each missing level in turn: for "/a/b" the first part is empty and skipped, then "/a"
// and "/a/b" are made. New directories are open to their owner only.
bool MakeDirectories(const std::string &path) {
  std::string partial;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  // EEXIST is accepted above even when a plain file has that name, so the end result is checked
  // here.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- the text format ------------------------------------------------------------------------------------------

const char kHeader[] = "; Fernmoor registry hive: [key\\path], then \"name\"=type:data lines (@ is the default value)\n";

// Escapes what would break the line-based format: quotes, backslashes and control bytes. Bytes
// from 0x80 up pass unchanged, so UTF-8 stays readable. ParseQuoted reverses this exactly.
void AppendQuoted(std::string *out, const std::string &bytes) {
  static const char hex[] = "0123456789abcdef";
  out->push_back('"');
  // The bytes must be unsigned: with a signed char a byte from 0x80 up would be negative and would
  // pass the "c < 0x20" test.
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\0': *out += "\\0"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        // An \x escape has exactly two digits, so a digit that follows in the data cannot be taken
        // for part of it: byte 0x01 and then "2" becomes \x012 and reads back as two bytes.
        if (c < 0x20 || c == 0x7f) {
          *out += "\\x";
          out->push_back(hex[c >> 4]);
          out->push_back(hex[c & 15]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

// Key names are escaped with % and not with a backslash, because the backslash separates the parts
// of a path. The % itself is escaped too: "50%" is written as 50%25.
void AppendKeyName(std::string *out, const std::string &name) {
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '%') {
      out->push_back('%');
      out->push_back(hex[c >> 4]);
      out->push_back(hex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

// Bytes 01 and FF give "01,ff"; empty data gives an empty text, which ParseHexBytes accepts.
std::string HexBytes(const std::string &bytes) {
  std::string out;
  char buffer[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
    out += buffer;
  }
  return out;
}

// Gives a value's line in the hive file. Snapshots use the same text, so a change of name, type or
// data also shows up as a change for notifications.
std::string ValueLine(const Value &v) {
  std::string line;
  if (v.name.empty()) {
    line = "@";
  } else {
    AppendQuoted(&line, v.name);
  }
  line += '=';
  char number[32];
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ) {
    line += v.type == REG_SZ ? "sz:" : (v.type == REG_EXPAND_SZ ? "expand_sz:" : "multi_sz:");
    AppendQuoted(&line, v.data);
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    // The number is written as a value and not byte by byte: on a little-endian machine the bytes
    // 2A 00 00 00 give dword:0000002a. The copy avoids reading the string's bytes through a
    // pointer of another type.
    DWORD d;
    std::memcpy(&d, v.data.data(), 4);
    std::snprintf(number, sizeof(number), "dword:%08x", static_cast<unsigned>(d));
    line += number;
  } else if (v.type == REG_QWORD && v.data.size() == 8) {
    ULONGLONG q;
    std::memcpy(&q, v.data.data(), 8);
    std::snprintf(number, sizeof(number), "qword:%016llx", static_cast<unsigned long long>(q));
    line += number;
  } else if (v.type == REG_BINARY) {
    line += "hex:" + HexBytes(v.data);
  } else {
    // Keeps other types, and numbers whose data has an unexpected size, without loss. A REG_DWORD
    // (type 4) holding just the bytes 01 02 becomes hex(4):01,02.
    std::snprintf(number, sizeof(number), "hex(%x):", static_cast<unsigned>(v.type));
    line += number + HexBytes(v.data);
  }
  line += '\n';
  return line;
}

// Writes a section only for a key that has values or no sub-keys. A key A without values whose
// child is B appears only through [A\B], and Parse makes A again on the way to B. The root needs
// no section when it has no values; with values its section is "[]".
void Serialize(const Key &key, const std::string &path, bool isRoot, std::string *out) {
  if (!key.values.empty() || (key.children.empty() && !isRoot)) {
    *out += "\n[" + path + "]\n";
    for (const Value &v : key.values) *out += ValueLine(v);
  }
  for (const auto &[name, child] : key.children) {
    std::string childPath = path;
    // The root has an empty path, so a separator below it would give an empty first part, which
    // ParseKeyPath rejects.
    if (!isRoot) childPath += '\\';
    AppendKeyName(&childPath, name);
    Serialize(*child, childPath, false, out);
  }
}

// Takes both cases, since numbers are written with lower-case digits and key name escapes with
// upper-case ones. The result is -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at text[*pos]; false when it is not well formed.
bool ParseQuoted(const std::string &text, size_t *pos, std::string *out) {
  if (*pos >= text.size() || text[*pos] != '"') return false;
  out->clear();
  for (size_t i = *pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // Steps onto the character after the backslash; a text that ends in a lone backslash is
    // malformed.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '0': out->push_back('\0'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'x': {
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// Asks for the exact number of digits (8 or 16 here), so a shortened number is refused instead of
// being read as a smaller one, and the result cannot overflow.
bool ParseHexNumber(const std::string &text, size_t digits, ULONGLONG *out) {
  if (text.size() != digits) return false;
  ULONGLONG value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = value * 16 + static_cast<ULONGLONG>(d);
  }
  *out = value;
  return true;
}

// Reads pairs separated by single commas. "01,ff" takes 01 at 0, the comma at 2 and ff at 3, and
// ends at 5. "01," fails, because after a comma another pair must follow.
bool ParseHexBytes(const std::string &text, std::string *out) {
  out->clear();
  if (text.empty()) return true;
  size_t i = 0;
  for (;;) {
    if (i + 2 > text.size()) return false;
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

bool ParseValueData(const std::string &text, DWORD *type, std::string *data) {
  // The first colon ends the type tag. Later colons belong to the data, as in sz:"C:\\x".
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string tag = text.substr(0, colon);
  const std::string rest = text.substr(colon + 1);
  if (tag == "sz" || tag == "expand_sz" || tag == "multi_sz") {
    *type = tag == "sz" ? REG_SZ : (tag == "expand_sz" ? REG_EXPAND_SZ : REG_MULTI_SZ);
    size_t pos = 0;
    // Nothing may follow the closing quote; otherwise leftover text would be dropped silently at
    // the next save.
    return ParseQuoted(rest, &pos, data) && pos == rest.size();
  }
  ULONGLONG number;
  if (tag == "dword") {
    if (!ParseHexNumber(rest, 8, &number)) return false;
    const DWORD d = static_cast<DWORD>(number);
    *type = REG_DWORD;
    data->assign(reinterpret_cast<const char *>(&d), 4);
    return true;
  }
  if (tag == "qword") {
    if (!ParseHexNumber(rest, 16, &number)) return false;
    *type = REG_QWORD;
    data->assign(reinterpret_cast<const char *>(&number), 8);
    return true;
  }
  if (tag == "hex") {
    *type = REG_BINARY;
    return ParseHexBytes(rest, data);
  }
  // In "hex(b)", 6 characters long, the digits start at 4 and number 6 - 5 = 1. Up to 8 digits are
  // taken, which is all a 32-bit type can hold.
  if (tag.size() > 5 && tag.compare(0, 4, "hex(") == 0 && tag.back() == ')') {
    const std::string digits = tag.substr(4, tag.size() - 5);
    if (digits.empty() || digits.size() > 8) return false;
    ULONGLONG t = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      t = t * 16 + static_cast<ULONGLONG>(d);
    }
    *type = static_cast<DWORD>(t);
    return ParseHexBytes(rest, data);
  }
  return false;
}

// Splits the text between the brackets at backslashes and undoes the % escapes of each part. An
// empty text is the root itself, while an empty part between separators is an error.
bool ParseKeyPath(const std::string &inner, std::vector<std::string> *path) {
  path->clear();
  if (inner.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = inner.find('\\', start);
    if (end == std::string::npos) end = inner.size();
    std::string component;
    for (size_t i = start; i < end; ++i) {
      if (inner[i] == '%') {
        // Both digits must lie inside this part: "%4" ends too early and is refused, and an escape
        // cannot reach across a separator.
        if (i + 2 >= end) return false;
        const int high = HexDigit(inner[i + 1]), low = HexDigit(inner[i + 2]);
        if (high < 0 || low < 0) return false;
        component.push_back(static_cast<char>(high * 16 + low));
        i += 2;
      } else {
        component.push_back(inner[i]);
      }
    }
    // A zero byte cannot pass through the A functions: not a name we wrote.
    if (component.empty() || component.size() > kMaxKeyNameLength || component.find('\0') != std::string::npos)
      return false;
    path->push_back(component);
    if (end == inner.size()) return true;
    start = end + 1;
  }
}

// Reads the whole file or fails; there is no partial result to rely on, since *root may already
// hold some keys when it returns false. Refresh discards them. Sections that name the same key
// twice are merged.
bool Parse(const std::string &text, Key *root) {
  Key *current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    line.erase(0, first);
    // Comment lines are skipped and not kept, so those added by hand disappear with the next save,
    // which writes only kHeader.
    if (line.empty() || line[0] == ';') continue;

    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::vector<std::string> path;
      if (!ParseKeyPath(line.substr(1, line.size() - 2), &path)) return false;
      current = root;
      bool created = false;
      // Creates the parents on the way, which Serialize relies on when it leaves out a key that
      // has only sub-keys.
      for (const std::string &component : path) current = current->ChildOrNew(component, &created);
      continue;
    }

    // A value line before the first section belongs to no key.
    if (!current) return false;
    std::string name;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!ParseQuoted(line, &pos, &name) || name.empty() || name.find('\0') != std::string::npos) {
      return false;
    }
    // ParseQuoted left pos just after the closing quote, so the equals sign has to follow without
    // blanks.
    if (pos >= line.size() || line[pos] != '=') return false;
    Value value{name, REG_NONE, {}};
    if (!ParseValueData(line.substr(pos + 1), &value.type, &value.data)) return false;
    if (current->FindValue(name)) return false;  // a value twice: not a file we wrote
    current->values.push_back(std::move(value));
  }
  return true;
}

// ---- loading and saving ---------------------------------------------------------------------------------------

Stamp StampOf(const std::string &path) {
  Stamp s;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
  }
  return s;
}

// Finds or makes the entry without reading the file, so call Refresh before using its tree.
// Entries are not removed and each Hive is allocated separately, so the reference stays good while
// others are added.
Hive &HiveAt(const std::string &path) {
  auto &slot = Registry().hives[path];
  if (!slot) {
    slot = std::make_unique<Hive>();
    slot->path = path;
  }
  return *slot;
}

// Brings the hive up to date with its file: ERROR_SUCCESS, or ERROR_BADDB for a file that cannot be used.
LONG Refresh(Hive &hive, bool force) {
  // Taken before the file is opened. If another process replaces the file in between, the older
  // stamp stays with the newer content and the next call merely reads once more; the other order
  // could keep old content under a new stamp.
  const Stamp now = StampOf(hive.path);
  // The failure is remembered as well: an unusable file is not parsed again until its stamp
  // changes or a caller forces it.
  if (!force && hive.loaded && now == hive.stamp) return hive.bad ? ERROR_BADDB : ERROR_SUCCESS;
  hive.loaded = true;
  hive.stamp = now;
  hive.root = Key();
  hive.bad = false;
  FILE *file = std::fopen(hive.path.c_str(), "rb");
  if (!file) {
    // Only a file that is truly absent counts as an empty hive. Any other failure to open marks
    // the hive bad, because treating it as empty would let the next change replace its contents.
    if (errno == ENOENT && !StampOf(hive.path).exists) {
      hive.stamp = Stamp();
      return ERROR_SUCCESS;  // no hive yet: empty
    }
    hive.bad = true;
    return ERROR_BADDB;
  }
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) text.append(chunk, n);
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (readError || !Parse(text, &hive.root)) {
    // Drops the keys read before the error, so that nobody sees half a hive.
    hive.root = Key();
    hive.bad = true;
    return ERROR_BADDB;
  }
  return ERROR_SUCCESS;
}

// Replaces the hive file in one step or leaves the old one as it was. Modify calls it with the
// file lock held.
bool WriteHive(const Hive &hive) {
  std::string text = kHeader;
  Serialize(hive.root, "", true, &text);
  // The temporary file lies beside the hive because rename works only within one file system. Its
  // name does not end in ".reg", so WatchHives ignores it.
  std::string temp = hive.path + ".tmp.XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner only. The mode of the old hive is carried over,
  // otherwise each save would reset permissions the user had chosen.
  struct stat st {};
  if (stat(hive.path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  bool ok = true;
  size_t written = 0;
  while (ok && written < text.size()) {
    // A write may take only part of the text or be interrupted by a signal, so the loop goes on
    // from what was really written.
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  // The data has to reach the disk before the rename; in the other order a crash could leave the
  // new name on an incomplete file.
  ok = ok && fsync(fd) == 0;
  // The call comes first in the expression so that the descriptor is closed even after an earlier
  // error.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), hive.path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename is an entry in the directory and becomes durable when the directory is flushed. The
  // new hive is already in place by now, so a failure here does not fail the save.
  const size_t slash = hive.path.find_last_of('/');
  const int dirFd = open(slash == std::string::npos ? "." : hive.path.substr(0, slash).c_str(), O_RDONLY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// ---- change notification --------------------------------------------------------------------------------------

constexpr DWORD kNotifyFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                                 REG_NOTIFY_CHANGE_SECURITY;

Key *Walk(Key &root, const std::vector<std::string> &path);

// Writes only what the filter asks about, so that comparing two texts answers whether something
// relevant changed. The braces around a sub-key keep equal value lines under different keys apart.
void SnapshotKey(const Key &key, bool subtree, DWORD filter, std::string *out) {
  if (filter & REG_NOTIFY_CHANGE_LAST_SET)
    for (const Value &v : key.values) *out += ValueLine(v);
  for (const auto &[name, child] : key.children) {
    if (filter & REG_NOTIFY_CHANGE_NAME) *out += "[" + name + "]\n";
    if (subtree) {
      *out += "{" + name + "\n";
      SnapshotKey(*child, subtree, filter, out);
      *out += "}\n";
    }
  }
}

std::string Snapshot(Hive &hive, const std::vector<std::string> &path, bool subtree, DWORD filter) {
  // The text of a key that exists is empty or starts with a quote, an @ or a bracket, so a leading
  // \x01 cannot be confused with one. A key deleted or a hive turned unreadable thus counts as a
  // change.
  if (hive.bad) return std::string("\x01") + "unreadable";
  const Key *key = Walk(hive.root, path);
  if (!key) return std::string("\x01") + "deleted";
  std::string out;
  SnapshotKey(*key, subtree, filter, &out);
  return out;
}

// With the registry lock held and the hive up to date: signals and drops the requests whose keys changed.
void NotifyChanges(const std::string &hivePath) {
  auto &requests = Registry().notifications;
  Hive &hive = HiveAt(hivePath);
  for (auto it = requests.begin(); it != requests.end();) {
    // Contents are compared, not events: a change that was undone before this look goes unnoticed,
    // and saving other keys of the hive does not signal.
    if (it->hivePath == hivePath && Snapshot(hive, it->path, it->subtree, it->filter) != it->snapshot) {
      SetEvent(it->event);
      it = requests.erase(it);
    } else {
      ++it;
    }
  }
}

// Watches the hive directories for files renamed into place, written or removed by any process.
void *WatchHives(void *) {
  // Read without the lock: WatchDirectoryOf sets the descriptor before it creates this thread.
  const int fd = Registry().inotify;
  // One read can return several events of different lengths; the alignment lets the loop view them
  // in place as inotify_event.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return nullptr;
    }
    const ssize_t length = read(fd, buffer, sizeof(buffer));
    if (length <= 0) {
      if (length < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return nullptr;
    }
    // Taken only after the blocking calls, so that waiting for events does not stop the registry
    // functions.
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // A set, because one save or a burst of saves may bring several events for the same hive.
    std::set<std::string> changed;
    for (ssize_t offset = 0; offset < length;) {
      const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      auto dir = Registry().watchedDirs.find(event->wd);
      // Skips watches that are not in the map and events about the directory itself, which carry
      // no name.
      if (dir == Registry().watchedDirs.end() || event->len == 0) continue;
      const std::string name = event->name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".reg") == 0) changed.insert(dir->second + "/" + name);
    }
    for (const std::string &hivePath : changed) {
      // The result is not needed, since Snapshot sees a bad hive for itself. NotifyChanges runs
      // even when nothing was re-read, as a registry call may have refreshed the hive before this
      // thread got the lock, leaving the requests still to be compared.
      Refresh(HiveAt(hivePath), false);
      NotifyChanges(hivePath);
    }
  }
}

// With the registry lock held: makes sure the directory of a hive is watched.
LONG WatchDirectoryOf(const std::string &hivePath) {
  State &state = Registry();
  const size_t slash = hivePath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : hivePath.substr(0, slash);
  // inotify can watch only a directory that exists, so it is made even when no hive has been saved
  // yet.
  if (!MakeDirectories(dir)) return ERROR_CANTREAD;
  if (state.inotify < 0) {
    state.inotify = inotify_init1(IN_CLOEXEC);
    if (state.inotify < 0) return ERROR_NOT_ENOUGH_MEMORY;
    // The thread takes no signals, so that it never runs the program's handlers.
    sigset_t all, previous;
    sigfillset(&all);
    // A new thread inherits the signal mask of its creator. All signals are blocked just for the
    // creation and the caller's mask is put back right after it, whether or not the thread
    // started.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const int started = pthread_create(&thread, nullptr, WatchHives, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (started != 0) {
      close(state.inotify);
      state.inotify = -1;
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    pthread_detach(thread);
  }
  // Hives share a directory, so one watch normally serves them all.
  for (const auto &[wd, watched] : state.watchedDirs)
    if (watched == dir) return ERROR_SUCCESS;
  // IN_MOVED_TO catches the rename in WriteHive, IN_CLOSE_WRITE a program that edits the file in
  // place. The watch thread needs the registry lock to use the map, so it cannot handle an event
  // before the entry below is stored.
  const int wd = inotify_add_watch(state.inotify, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE);
  if (wd < 0) return ERROR_CANTREAD;
  state.watchedDirs[wd] = dir;
  return ERROR_SUCCESS;
}

// One change of a hive: under the file lock, re-read, apply, write. `change` returns an error code and sets
// `changed` when there is something to write.
LONG Modify(const std::string &hivePath, const std::function<LONG(Key &root, bool *changed)> &change) {
  // The directory must exist before the lock file can be created in it.
  const size_t slash = hivePath.find_last_of('/');
  if (slash != std::string::npos && !MakeDirectories(hivePath.substr(0, slash))) return ERROR_CANTWRITE;
  const std::string lockPath = hivePath + ".lock";
  // The lock is on a file of its own because a save replaces the hive file: a process waiting on
  // the old hive would end up locking a file that no longer has the name.
  const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return ERROR_CANTWRITE;
  // Waits as long as another process holds the lock, and with the registry lock held, so other
  // registry calls of this process wait too.
  while (flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lockFd);
      return ERROR_CANTWRITE;
    }
  }
  Hive &hive = HiveAt(hivePath);
  // Forced, so the change is applied to what the file holds now and not to an earlier copy. An
  // unusable file ends the call here, before anything could be written over it.
  LONG result = Refresh(hive, true);
  if (result == ERROR_SUCCESS) {
    bool changed = false;
    // A change that returns an error must leave the tree untouched, because nothing is written and
    // the tree is kept as it is. The lambdas below make their checks before they alter anything.
    result = change(hive.root, &changed);
    if (result == ERROR_SUCCESS && changed) {
      if (WriteHive(hive)) {
        // Taken while the file lock is still held, so it describes the file just written and the
        // next read need not parse it again.
        hive.stamp = StampOf(hive.path);
        NotifyChanges(hivePath);
      } else {
        hive.loaded = false;  // drop the change that did not reach the disk
        result = ERROR_CANTWRITE;
      }
    }
  }
  // Closing the descriptor releases the flock. The lock file itself stays for the next change.
  close(lockFd);
  return result;
}

// ---- handles --------------------------------------------------------------------------------------------------

struct Target {
  // A copy of what a handle stands for, so that it stays usable while the hive is re-read.
  std::string hivePath;
  std::vector<std::string> path;
  REGSAM access;
};

bool IsPredefined(HKEY key) { return HiveFileName(key) != nullptr; }

// The hive and path behind a handle, when it was opened with the `needed` access.
LONG Resolve(HKEY key, Target *target, REGSAM needed = 0) {
  // Root keys are constants without an entry in openKeys. They have full access, so `needed` is
  // not compared for them.
  if (const char *file = HiveFileName(key)) {
    target->hivePath = RegistryDirectory() + "/" + file;
    target->path.clear();
    target->access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  auto *open = reinterpret_cast<OpenKey *>(key);
  // Looks up the address only. An unknown or closed handle is answered here, before `open` is
  // dereferenced.
  if (!Registry().openKeys.count(open)) return ERROR_INVALID_HANDLE;
  target->hivePath = open->hivePath;
  target->path = open->path;
  target->access = open->access;
  // Every needed bit must be there. With the default of 0 the test passes for any opened key, and
  // the caller can look at target->access itself.
  return (target->access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Turns the access a caller asked for into the bits Resolve tests. A request for generic read
// gains KEY_READ, which includes KEY_QUERY_VALUE, so RegQueryValueExA accepts the handle.
REGSAM EffectiveAccess(REGSAM requested) {
  REGSAM access = requested & ~kWow64Flags;
  if (access & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  return access;
}

// Splits a sub-key path at '\'. A single trailing '\' is allowed; a leading one or an empty part is not.
LONG SplitSubKey(LPCSTR subKey, std::vector<std::string> *parts) {
  parts->clear();
  // Null and empty both mean the key itself and give no parts.
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  std::string text(subKey);
  if (text[0] == '\\') return ERROR_BAD_PATHNAME;
  // "a\b\" becomes "a\b" and gives two parts, while "a\\b" has an empty part in the middle and
  // fails below. The text cannot become empty here, as a lone backslash was refused one line
  // earlier.
  if (text.back() == '\\') text.pop_back();
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    parts->push_back(part);
    if (end == text.size()) return ERROR_SUCCESS;
    start = end + 1;
  }
}

// Asks for no particular access; a caller that needs a right checks target->access afterwards.
LONG ResolveSubKey(HKEY key, LPCSTR subKey, Target *target, std::vector<std::string> *parts) {
  const LONG status = Resolve(key, target);
  return status != ERROR_SUCCESS ? status : SplitSubKey(subKey, parts);
}

// Null when any part is missing; an empty path gives the root.
Key *Walk(Key &root, const std::vector<std::string> &path) {
  Key *key = &root;
  for (const std::string &part : path) {
    key = key->Child(part);
    if (!key) return nullptr;
  }
  return key;
}

// The current state of the key behind a handle, for reading.
LONG ReadableKey(HKEY handle, REGSAM needed, Key **key, Hive **hiveOut = nullptr) {
  Target target;
  LONG result = Resolve(handle, &target, needed);
  if (result != ERROR_SUCCESS) return result;
  Hive &hive = HiveAt(target.hivePath);
  // Unforced, so a read usually costs one stat. It takes no file lock, since a save puts a
  // complete file in place by rename.
  result = Refresh(hive, false);
  if (result != ERROR_SUCCESS) return result;
  *key = Walk(hive.root, target.path);
  if (!*key) return ERROR_KEY_DELETED;
  if (hiveOut) *hiveOut = &hive;
  return ERROR_SUCCESS;
}

// RegCloseKey deletes the OpenKey made here. Inserting it into openKeys is what makes Resolve
// accept the handle.
HKEY NewHandle(const std::string &hivePath, std::vector<std::string> path, REGSAM access) {
  auto *open = new OpenKey{hivePath, std::move(path), access};
  Registry().openKeys.insert(open);
  return reinterpret_cast<HKEY>(open);
}

std::vector<std::string> Joined(const std::vector<std::string> &base, const std::vector<std::string> &more) {
  std::vector<std::string> path = base;
  path.insert(path.end(), more.begin(), more.end());
  return path;
}

// Seconds since 1970 become 100-nanosecond steps since 1601: second 0 gives 11644473600 * 10000000
// = 116444736000000000. A hive without a file gives 0. The time belongs to the whole file, so all
// keys of a hive report the same one.
FILETIME FileTimeOf(const Stamp &stamp) {
  const ULONGLONG quad = stamp.exists ? (static_cast<ULONGLONG>(stamp.modified.tv_sec) + 11644473600ull) * 10000000ull +
                                            static_cast<ULONGLONG>(stamp.modified.tv_nsec / 100)
                                      : 0;
  return FILETIME{static_cast<DWORD>(quad & 0xFFFFFFFFu), static_cast<DWORD>(quad >> 32)};
}

// A value's type and data to the caller, with the size query and ERROR_MORE_DATA rules of Windows.
LONG CopyValue(const Value &value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  // The type is set even when the buffer turns out too small.
  if (type) *type = value.type;
  const DWORD size = static_cast<DWORD>(value.data.size());
  if (data) {
    // Callers make sure dataSize is there when data is. With 10 bytes stored and room for 4, the
    // size becomes 10, nothing is copied and the caller can retry with enough room.
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, value.data.data(), size);
  }
  // Also the answer to a size query, where data is null.
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

// The current user's Run key, whose values also stand as the session's start-up entries.
bool IsRunKey(const Target &target) {
  static const char *const kRun[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "Run"};
  // The slash makes this match the whole file name and not just the end of a longer one.
  const std::string hive = "/current_user.reg";
  if (target.hivePath.size() < hive.size() ||
      target.hivePath.compare(target.hivePath.size() - hive.size(), hive.size(), hive) != 0)
    return false;
  // The path must have exactly these parts, so values of a key below Run are not mirrored.
  if (target.path.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i)
    if (!EqualsNoCase(target.path[i], kRun[i])) return false;
  return true;
}

}  // namespace

// Opens a key that exists and changes nothing on disk. *result is null after any failure past the
// first check.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  *result = nullptr;
  Target target;
  std::vector<std::string> parts;
  LONG status = ResolveSubKey(key, subKey, &target, &parts);
  if (status != ERROR_SUCCESS) return status;
  Hive &hive = HiveAt(target.hivePath);
  status = Refresh(hive, false);
  if (status != ERROR_SUCCESS) return status;
  // The handle's own key is looked up first, to tell a handle whose key is gone from a sub-key
  // that was never there.
  if (!Walk(hive.root, target.path)) return ERROR_KEY_DELETED;
  std::vector<std::string> path = Joined(target.path, parts);
  if (!Walk(hive.root, path)) return ERROR_FILE_NOT_FOUND;
  // Opening a root key without a sub-key gives back the same constant, so nothing is allocated.
  // For an opened key the same call makes a second handle with its own access, to be closed
  // separately.
  if (parts.empty() && IsPredefined(key)) {
    *result = key;
    return ERROR_SUCCESS;
  }
  *result = NewHandle(target.hivePath, std::move(path), EffectiveAccess(access));
  return ERROR_SUCCESS;
}

// Opens the key or creates it together with its missing parents. The right to create is asked for
// only when something is missing, so a read-only handle can still be used to open an existing
// sub-key.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, const LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  *result = nullptr;
  Target target;
  std::vector<std::string> parts;
  LONG status = ResolveSubKey(key, subKey, &target, &parts);
  if (status != ERROR_SUCCESS) return status;
  const std::vector<std::string> path = Joined(target.path, parts);

  // Most calls find the key there already: no lock, no write.
  Hive &hive = HiveAt(target.hivePath);
  status = Refresh(hive, false);
  if (status != ERROR_SUCCESS) return status;
  bool created = false;
  if (!Walk(hive.root, path)) {
    if (!(target.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    status = Modify(target.hivePath, [&](Key &root, bool *changed) -> LONG {
      Key *current = Walk(root, target.path);
      if (!current) return ERROR_KEY_DELETED;
      // The file was read again under the lock. If another process made the key meanwhile,
      // `created` stays false, nothing is written and the disposition reports an existing key.
      for (const std::string &part : parts) current = current->ChildOrNew(part, &created);
      *changed = created;
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  if (parts.empty() && IsPredefined(key)) {
    *result = key;
  } else {
    *result = NewHandle(target.hivePath, path, EffectiveAccess(access));
  }
  return ERROR_SUCCESS;
}

// A null or empty name reads the default value. With data null this answers with type and size
// only.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Key *node;
  LONG status = ReadableKey(key, KEY_QUERY_VALUE, &node);
  if (status != ERROR_SUCCESS) return status;
  const Value *value = node->FindValue(valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  return CopyValue(*value, type, data, dataSize);
}

// Adds or replaces one value. A null pointer is accepted with size 0 and stores empty data.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE *data, DWORD dataSize) {
  if (!data && dataSize) return ERROR_NOACCESS;
  const std::string name = valueName ? valueName : "";
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Target target;
  const LONG status = Resolve(key, &target, KEY_SET_VALUE);
  if (status != ERROR_SUCCESS) return status;
  const std::string bytes(reinterpret_cast<const char *>(data), data ? dataSize : 0);
  const LONG result = Modify(target.hivePath, [&](Key &root, bool *changed) -> LONG {
    Key *node = Walk(root, target.path);
    if (!node) return ERROR_KEY_DELETED;
    // Replacing keeps the value's place in the list and the spelling of its name, so enumeration
    // indexes do not move. Setting what is already there leaves `changed` false and causes neither
    // a save nor a signal.
    Value *value = node->FindValue(name);
    if (value) {
      *changed = value->type != type || value->data != bytes;
      value->type = type;
      value->data = bytes;
    } else {
      node->values.push_back(Value{name, type, bytes});
      *changed = true;
    }
    return ERROR_SUCCESS;
  });
  // Only after the hive is saved, so a failed change leaves no start-up entry behind. It also runs
  // when the value was already the same.
  if (result == ERROR_SUCCESS && IsRunKey(target)) MirrorRunValue(name, type, bytes);
  return result;
}

// Values are numbered in the order they were first set. Deleting one moves the later ones down, so
// a loop that deletes as it goes should stay at the same index.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
  if (!valueName || !valueNameLength || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Key *node;
  LONG status = ReadableKey(key, KEY_QUERY_VALUE, &node);
  if (status != ERROR_SUCCESS) return status;
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value &value = node->values[index];
  // The room must include the terminating zero, while the length given back does not: "Path" needs
  // 5 and returns 4. When the name does not fit, the length is left unchanged.
  if (*valueNameLength < value.name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(valueName, value.name.c_str(), value.name.size() + 1);
  *valueNameLength = static_cast<DWORD>(value.name.size());
  return CopyValue(value, type, data, dataSize);
}

// Sub-keys are numbered in the order of the map, so creating or deleting one between calls can
// shift the index of others.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR className,
                   LPDWORD classLength, PFILETIME lastWriteTime) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Key *node;
  Hive *hive;
  LONG status = ReadableKey(key, KEY_ENUMERATE_SUB_KEYS, &node, &hive);
  if (status != ERROR_SUCCESS) return status;
  if (index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
  auto it = node->children.begin();
  std::advance(it, index);
  const std::string &child = it->first;
  if (*nameLength < child.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, child.c_str(), child.size() + 1);
  *nameLength = static_cast<DWORD>(child.size());
  // Classes are not stored, so the answer is an empty one.
  if (className && classLength && *classLength > 0) className[0] = '\0';
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = FileTimeOf(hive->stamp);
  return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameLength) {
  // nameLength is this function's own copy, so the caller does not get the length back; the name
  // is zero-terminated.
  return RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWriteTime) {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Key *node;
  Hive *hive;
  LONG status = ReadableKey(key, KEY_QUERY_VALUE, &node, &hive);
  if (status != ERROR_SUCCESS) return status;
  if (className && classLength && *classLength > 0) className[0] = '\0';
  if (classLength) *classLength = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(node->children.size());
  // These lengths leave out the terminating zero, so a caller needs one byte more for the buffer
  // it passes to the enumeration functions.
  if (maxSubKeyLength) {
    size_t longest = 0;
    for (const auto &child : node->children) longest = std::max(longest, child.first.size());
    *maxSubKeyLength = static_cast<DWORD>(longest);
  }
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(node->values.size());
  size_t longestName = 0, longestData = 0;
  for (const Value &v : node->values) {
    longestName = std::max(longestName, v.name.size());
    longestData = std::max(longestData, v.data.size());
  }
  if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(longestName);
  if (maxValueLength) *maxValueLength = static_cast<DWORD>(longestData);
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWriteTime) *lastWriteTime = FileTimeOf(hive->stamp);
  return ERROR_SUCCESS;
}

// A null or empty name deletes the default value. A name that is not there gives
// ERROR_FILE_NOT_FOUND and nothing is written.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  const std::string name = valueName ? valueName : "";
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Target target;
  const LONG status = Resolve(key, &target, KEY_SET_VALUE);
  if (status != ERROR_SUCCESS) return status;
  const LONG result = Modify(target.hivePath, [&](Key &root, bool *changed) -> LONG {
    Key *node = Walk(root, target.path);
    if (!node) return ERROR_KEY_DELETED;
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (EqualsNoCase(it->name, name)) {
        node->values.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
  if (result == ERROR_SUCCESS && IsRunKey(target)) RemoveRunValue(name);
  return result;
}

// An empty sub-key deletes the key behind the handle itself. The handle stays open and must still
// be closed, though its further use gives ERROR_KEY_DELETED.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Target target;
  std::vector<std::string> parts;
  LONG status = ResolveSubKey(key, subKey, &target, &parts);
  if (status != ERROR_SUCCESS) return status;
  const std::vector<std::string> path = Joined(target.path, parts);
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root key cannot be deleted
  return Modify(target.hivePath, [&](Key &root, bool *changed) -> LONG {
    if (!Walk(root, target.path)) return ERROR_KEY_DELETED;
    // The path is not empty here, so there is a last part to take off; the parent is needed
    // because it owns the key to be erased.
    Key *parent = Walk(root, std::vector<std::string>(path.begin(), path.end() - 1));
    Key *victim = parent ? parent->Child(path.back()) : nullptr;
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (!victim->children.empty()) return ERROR_ACCESS_DENIED;  // as on Windows: sub-keys go first
    parent->children.erase(path.back());
    *changed = true;
    return ERROR_SUCCESS;
  });
}

// Nothing is left to flush, so this only checks that the handle is valid.
LONG RegFlushKey(HKEY key) {
  // Every change is on disk when its call returns.
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Target target;
  return Resolve(key, &target);
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(Registry().mutex);
  auto *open = reinterpret_cast<OpenKey *>(key);
  // The handle is taken out of the set before it is deleted, so closing it twice finds nothing and
  // gives ERROR_INVALID_HANDLE. Below, `key` is only compared as a value.
  if (!Registry().openKeys.erase(open)) return ERROR_INVALID_HANDLE;
  delete open;
  // As on Windows, closing the key signals what waits for its changes.
  auto &requests = Registry().notifications;
  for (auto it = requests.begin(); it != requests.end();) {
    if (it->owner == key) {
      SetEvent(it->event);
      it = requests.erase(it);
    } else {
      ++it;
    }
  }
  return ERROR_SUCCESS;
}

void FernmoorSetRegistryRequestEvent(HANDLE event) {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  Registry().requestEvent = event;
}

// Reports one change and is then used up; to go on watching, the caller asks again. A blocking
// call returns after a change or when another thread closes the handle.
LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD filter, HANDLE event, BOOL asynchronous) {
  // At least one kind of change must be asked for and no unknown bit may be set. An asynchronous
  // call without an event would have no way to report.
  if ((filter & kNotifyFilters) == 0 || (filter & ~(kNotifyFilters | REG_NOTIFY_THREAD_AGNOSTIC)) != 0 ||
      (asynchronous && !event)) {
    return ERROR_INVALID_PARAMETER;
  }
  HANDLE own = nullptr;
  {
    std::lock_guard<std::mutex> lock(Registry().mutex);
    Target target;
    LONG status = Resolve(key, &target, KEY_NOTIFY);
    if (status != ERROR_SUCCESS) return status;
    Hive &hive = HiveAt(target.hivePath);
    status = Refresh(hive, false);
    if (status != ERROR_SUCCESS) return status;
    if (!Walk(hive.root, target.path)) return ERROR_KEY_DELETED;
    status = WatchDirectoryOf(target.hivePath);
    if (status != ERROR_SUCCESS) return status;
    if (!asynchronous) {
      // Made without a name and unsignalled; it belongs to this call and is closed below.
      own = CreateEventA(nullptr, FALSE, FALSE, nullptr);
      if (!own) return ERROR_NOT_ENOUGH_MEMORY;
    }
    const bool subtree = watchSubtree != FALSE;
    // The snapshot is taken from the tree just refreshed, with the lock held, so no thread of this
    // process can change the key between the snapshot and the request being in place.
    Registry().notifications.push_back(Notification{target.hivePath, target.path, subtree, filter,
                                                    asynchronous ? event : own, key,
                                                    Snapshot(hive, target.path, subtree, filter)});
    if (Registry().requestEvent) SetEvent(Registry().requestEvent);
  }
  if (own) {
    // Waits outside the block above, because the thread that signals needs the registry lock.
    // Whoever sets the event drops the request without using the event again, so it can be closed
    // here.
    WaitForSingleObject(own, INFINITE);
    CloseHandle(own);
  }
  return ERROR_SUCCESS;
}

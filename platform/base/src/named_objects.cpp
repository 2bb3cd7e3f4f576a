// Named events and mutexes across the user's processes: one small file per name in a directory of the user's own,
// mapped shared; open-file-description locks on it tell whether the object exists and who owns a mutex.
#include "named_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "internal.h"
#include "winbase.h"

using namespace fernmoor_platform;

namespace fernmoor::base {

namespace {

constexpr DWORD kMagic = 0x464D4B4F;  // "FMKO"

// What every process sees of an object.
struct Shared {
  DWORD magic;
  DWORD kind;
  DWORD manualReset;
  DWORD set;       // event: 1 while signalled
  DWORD ownerPid;  // mutex: the owning process, 0 when free
  DWORD reserved[3];
};

// Byte 0 of the file: shared by every holder (a probe for an exclusive lock tells whether any other exists).
// Byte 1: held exclusively by the process whose thread owns the mutex.
bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The user's directory for named objects: FERNMOOR_OBJECT_DIR, else $XDG_RUNTIME_DIR/fernmoor-objects, else
// /tmp/fernmoor-objects-<uid>; made 0700 and used only when it is a real directory of this user.
std::string ObjectDirectory(DWORD &error) {
  std::string dir;
  if (const char *env = std::getenv("FERNMOOR_OBJECT_DIR"); env && *env) {
    dir = env;
  } else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    dir = std::string(runtime) + "/fernmoor-objects";
  } else {
    dir = "/tmp/fernmoor-objects-" + std::to_string(getuid());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = ErrorFromErrno(errno);
    return {};
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0) {
    error = ERROR_ACCESS_DENIED;
    return {};
  }
  return dir;
}

// A name as a file name: letters, digits, '-' and '_' stay, every other byte is %XX (so "Local\x" cannot climb).
std::string FileNameOf(const std::string &name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + ".obj";
}

// Serialises creating, opening and ending objects between processes, so that the probe of byte 0 and the
// initialisation of a new object happen as one step.
class GuardLock {
 public:
  explicit GuardLock(const std::string &dir) {
    m_fd = open((dir + "/guard.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd >= 0)
      while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~GuardLock() {
    if (m_fd >= 0) close(m_fd);
  }
  GuardLock(const GuardLock &) = delete;
  GuardLock &operator=(const GuardLock &) = delete;
  bool ok() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

std::mutex g_tableLock;
std::map<std::string, std::weak_ptr<NamedCore>> &Table() {
  static std::map<std::string, std::weak_ptr<NamedCore>> table;
  return table;
}

}  // namespace

class NamedCore {
 public:
  NamedCore(std::string name, std::string dir, std::string path, int fd, void *shared)
      : name(std::move(name)), dir(std::move(dir)), path(std::move(path)), fd(fd), shared(static_cast<Shared *>(shared)) {}
  NamedCore(const NamedCore &) = delete;
  NamedCore &operator=(const NamedCore &) = delete;
  ~NamedCore() {
    {
      std::lock_guard<std::mutex> lock(g_tableLock);
      auto it = Table().find(name);
      if (it != Table().end() && it->second.expired()) Table().erase(it);
    }
    GuardLock guard(dir);
    if (ownerThread != 0) {
      __atomic_store_n(&shared->ownerPid, 0u, __ATOMIC_SEQ_CST);
      LockByte(fd, 1, F_UNLCK, false);
    }
    // The last holder anywhere removes the file.
    if (guard.ok() && LockByte(fd, 0, F_WRLCK, false)) unlink(path.c_str());
    munmap(shared, sizeof(Shared));
    close(fd);
  }

  NamedKind Kind() const { return static_cast<NamedKind>(shared->kind); }

  const std::string name, dir, path;
  const int fd;
  Shared *const shared;
  // Mutex ownership inside this process (with WaitLock held).
  DWORD ownerThread = 0;
  DWORD recursion = 0;
};

namespace {

NamedResult Lookup(const std::string &name, NamedKind kind, bool create, bool manualReset, bool initialState) {
  NamedResult result;
  {
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = Table().find(name);
    if (it != Table().end()) {
      if (auto core = it->second.lock()) {
        if (core->Kind() != kind) {
          result.error = ERROR_INVALID_HANDLE;
          return result;
        }
        result.core = core;
        result.existed = true;
        return result;
      }
    }
  }
  DWORD error = 0;
  const std::string dir = ObjectDirectory(error);
  if (dir.empty()) {
    result.error = error;
    return result;
  }
  GuardLock guard(dir);
  if (!guard.ok()) {
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  const std::string path = dir + "/" + FileNameOf(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 ||
      (st.st_size < static_cast<off_t>(sizeof(Shared)) && ftruncate(fd, sizeof(Shared)) != 0)) {
    result.error = ErrorFromErrno(errno);
    close(fd);
    return result;
  }
  void *memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    result.error = ErrorFromErrno(errno);
    close(fd);
    return result;
  }
  auto *shared = static_cast<Shared *>(memory);
  // Nobody else holds byte 0: the object does not exist (whatever an ended process left in the file).
  const bool existed = !LockByte(fd, 0, F_WRLCK, false);
  if (!existed) {
    if (!create) {
      munmap(memory, sizeof(Shared));
      unlink(path.c_str());
      close(fd);
      result.error = ERROR_FILE_NOT_FOUND;
      return result;
    }
    std::memset(shared, 0, sizeof(Shared));
    shared->kind = static_cast<DWORD>(kind);
    shared->manualReset = manualReset ? 1 : 0;
    shared->set = initialState ? 1 : 0;
    __atomic_store_n(&shared->magic, kMagic, __ATOMIC_SEQ_CST);
  } else if (shared->magic != kMagic || shared->kind != static_cast<DWORD>(kind)) {
    munmap(memory, sizeof(Shared));
    close(fd);
    result.error = ERROR_INVALID_HANDLE;
    return result;
  }
  LockByte(fd, 0, F_RDLCK, true);
  result.core = std::make_shared<NamedCore>(name, dir, path, fd, memory);
  result.existed = existed;
  std::lock_guard<std::mutex> lock(g_tableLock);
  Table()[name] = result.core;
  return result;
}

}  // namespace

NamedResult CreateNamed(const std::string &name, NamedKind kind, bool manualReset, bool initialState) {
  return Lookup(name, kind, true, manualReset, initialState);
}

NamedResult OpenNamed(const std::string &name, NamedKind kind) { return Lookup(name, kind, false, false, false); }

void NamedEventSet(NamedCore &core, bool set) { __atomic_store_n(&core.shared->set, set ? 1u : 0u, __ATOMIC_SEQ_CST); }

bool NamedEventIsSet(const NamedCore &core) { return __atomic_load_n(&core.shared->set, __ATOMIC_SEQ_CST) != 0; }

bool NamedEventTake(NamedCore &core) {
  if (core.shared->manualReset) return NamedEventIsSet(core);
  DWORD expected = 1;
  return __atomic_compare_exchange_n(&core.shared->set, &expected, 0u, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

KernelObject::Take NamedMutexTake(NamedCore &core, DWORD thread) {
  if (core.ownerThread == thread) {
    ++core.recursion;
    return KernelObject::Take::Yes;
  }
  if (core.ownerThread != 0) return KernelObject::Take::No;
  if (!LockByte(core.fd, 1, F_WRLCK, false)) return KernelObject::Take::No;
  // A process id left behind means its owner ended without releasing the mutex.
  const DWORD previous =
      __atomic_exchange_n(&core.shared->ownerPid, static_cast<DWORD>(getpid()), __ATOMIC_SEQ_CST);
  core.ownerThread = thread;
  core.recursion = 1;
  return previous != 0 ? KernelObject::Take::Abandoned : KernelObject::Take::Yes;
}

bool NamedMutexRelease(NamedCore &core, DWORD thread) {
  if (core.ownerThread != thread || core.recursion == 0) return false;
  if (--core.recursion == 0) {
    core.ownerThread = 0;
    __atomic_store_n(&core.shared->ownerPid, 0u, __ATOMIC_SEQ_CST);
    LockByte(core.fd, 1, F_UNLCK, false);
  }
  return true;
}

bool NamedMutexFree(const NamedCore &core) { return core.ownerThread == 0; }

}  // namespace fernmoor::base

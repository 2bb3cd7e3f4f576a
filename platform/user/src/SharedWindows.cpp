// The per-user folder of published windows and the per-process channel of posted messages.
#include "SharedWindows.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "WindowTable.h"
#include "windows.h"

namespace fernmoor::platform::detail {

namespace {

// Lets the processes of one user see and message each other's windows through files in a shared
// folder. PublishWindows writes a snapshot of the window table to a file named after the process
// id and, once per folder, starts the socket that Listen serves. ForeignWindows and FindForeign
// parse the files anew at each call, so no foreign window is cached. PostForeign looks its target
// up that way, then sends a datagram that the owner's Listen thread turns into an ordinary posted
// message.
constexpr std::uint32_t kMagic = 0x46574d31;  // "FWM1"

// Travels as raw bytes, so sender and receiver must agree on this layout: 4 + 4 + 8 + 8 + 8 = 32
// bytes.
struct Datagram {
  std::uint32_t magic;
  std::uint32_t message;
  std::uint64_t hwnd;  // the receiver's own handle
  std::uint64_t wParam;
  std::int64_t lParam;
};

// Guards ChannelFolders and the writing of the temporary file, whose name is the same for every
// thread of this process.
std::mutex &PublishLock() {
  static std::mutex lock;
  return lock;
}

// The folder, made private to this user when missing; empty when it is not a folder of ours that only we can
// use (then nothing is published and no foreign window is seen). Asked anew at each use.
std::string Folder() {
  std::string path;
  // A variable that is set but empty counts as unset. Only the last choice carries the user id,
  // because /tmp is shared by all users.
  if (const char *given = std::getenv("FERNMOOR_WINDOWS_DIR"); given && *given) {
    path = given;
  } else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    path = std::string(runtime) + "/fernmoor-windows";
  } else {
    path = "/tmp/fernmoor-windows-" + std::to_string(geteuid());
  }
  // The result is ignored because the folder usually exists already; the check below decides
  // whether it can be used.
  mkdir(path.c_str(), 0700);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test. Mode 0700
  // passes, while 0755 leaves 055 under the mask and is refused.
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0)
    return std::string();
  return path;
}

std::string WindowsFile(const std::string &folder, DWORD pid) {
  return folder + "/" + std::to_string(pid) + ".windows";
}
std::string SocketFile(const std::string &folder, DWORD pid) { return folder + "/" + std::to_string(pid) + ".sock"; }

// The process's start time in clock ticks since boot, which tells a live process from a reused id.
std::string StartTimeOf(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself contain spaces or ')', so only the last
  // ')' marks its end. Skipping two characters from there lands on the state field.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::string();
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Fields after the name start with the state (3rd); the start time is the 22nd.
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return field;
  return std::string();
}

// The path must fit with its terminator: with Linux's 108-byte sun_path, 107 characters fit and
// 108 are refused.
bool FillAddress(const std::string &path, sockaddr_un &address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Runs on its own detached thread, blocking in recvmsg. It ends only when receiving fails for a
// reason other than an interrupting signal.
void Listen(int fd) {
  for (;;) {
    Datagram datagram{};
    iovec io{&datagram, sizeof datagram};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(fd, &header, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stays false when no credentials arrive, so such a datagram is dropped. The uid comes from
    // the kernel's control message, not from the datagram's contents.
    bool sameUser = false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
      ucred credentials{};
      std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
      sameUser = credentials.uid == geteuid();
    }
    if (!sameUser || got != static_cast<ssize_t>(sizeof datagram) || datagram.magic != kMagic) continue;
    // The handle is already the local one, since PostForeign strips the process id before sending.
    PostMessageA(reinterpret_cast<HWND>(static_cast<UINT_PTR>(datagram.hwnd)), datagram.message,
                 static_cast<WPARAM>(datagram.wParam), static_cast<LPARAM>(datagram.lParam));
  }
}

// The folders this process has a channel in.
std::set<std::string> &ChannelFolders() {
  static std::set<std::string> folders;
  return folders;
}

// Runs at normal exit only. Files left by a process that was killed are removed by the next
// ReadProcess that finds it dead.
void RemoveOwnFiles() {
  const DWORD pid = static_cast<DWORD>(getpid());
  for (const std::string &folder : ChannelFolders()) {
    unlink(WindowsFile(folder, pid).c_str());
    unlink(SocketFile(folder, pid).c_str());
  }
}

// Binds this process's socket in the folder and starts the thread that turns its datagrams into posted
// messages; once per folder. Called under the publishing lock.
void StartChannel(const std::string &folder) {
  // The folder is recorded before the socket is made, so a folder gets one attempt, whether or not
  // that succeeds.
  if (!ChannelFolders().insert(folder).second) return;
  static std::once_flag once;
  // Registered after ChannelFolders has built its set: exit handlers run in reverse order, so the
  // set still exists when RemoveOwnFiles reads it.
  std::call_once(once, [] { std::atexit(RemoveOwnFiles); });
  sockaddr_un address;
  if (!FillAddress(SocketFile(folder, static_cast<DWORD>(getpid())), address)) return;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int on = 1;
  // Set before bind gives the socket a name, so that no datagram can arrive without its sender's
  // credentials attached.
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  // A socket file left by an earlier process with the same id would make bind fail.
  unlink(address.sun_path);
  if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
    close(fd);
    return;
  }
  chmod(address.sun_path, 0600);
  std::thread(Listen, fd).detach();
}

// Signal 0 only tests for existence, and a failure other than ESRCH still means the process is
// there. The start time then catches a reused id; a process that vanishes in between yields an
// empty string, which does not match either.
bool Alive(DWORD pid, const std::string &startTime) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  return StartTimeOf(pid) == startTime;
}

// Parses what PublishWindows writes: a header line, then for each window a line of numbers
// followed directly by the class and title bytes. "a0 0 4 5", a newline and "EditNotes" give
// handle 0xa0, no parent, class "Edit" and title "Notes". A malformed record ends the reading, but
// the windows before it are kept.
std::vector<ForeignWindow> ReadProcess(const std::string &folder, DWORD pid) {
  std::vector<ForeignWindow> windows;
  std::ifstream in(WindowsFile(folder, pid), std::ios::binary);
  std::string magic, startTime;
  int version = 0;
  if (!(in >> magic >> version >> startTime) || magic != "fernmoor-windows" || version != 1) return windows;
  if (!Alive(pid, startTime)) {
    unlink(WindowsFile(folder, pid).c_str());
    unlink(SocketFile(folder, pid).c_str());
    return windows;
  }
  // Process 5 and its handle 0x2a combine to 0x50000002a here, so equal handles of two processes
  // stay distinct.
  const UINT_PTR high = static_cast<UINT_PTR>(pid) << 32;
  for (;;) {
    unsigned long long hwnd = 0, parent = 0;
    std::size_t classLength = 0, titleLength = 0;
    if (!(in >> std::hex >> hwnd >> parent >> std::dec >> classLength >> titleLength)) break;
    // Takes exactly the one newline after the lengths, so the next read starts at the class name
    // even if that begins with white space. The limits are checked before the strings are sized
    // from the file's numbers.
    if (in.get() != '\n' || classLength > 4096 || titleLength > 65536) break;
    ForeignWindow w;
    w.className.resize(classLength);
    w.title.resize(titleLength);
    if (!in.read(w.className.data(), static_cast<std::streamsize>(classLength)) ||
        !in.read(w.title.data(), static_cast<std::streamsize>(titleLength)))
      break;
    // A handle wider than 32 bits would spill into the process id. A zero parent is valid and
    // means a top-level window.
    if (hwnd == 0 || hwnd > 0xffffffffull || parent > 0xffffffffull) break;
    w.hwnd = reinterpret_cast<HWND>(high | static_cast<UINT_PTR>(hwnd));
    w.parent = parent == 0 ? nullptr : reinterpret_cast<HWND>(high | static_cast<UINT_PTR>(parent));
    w.processId = pid;
    windows.push_back(std::move(w));
  }
  return windows;
}

}  // namespace

void PublishWindows() {
  const std::string folder = Folder();
  if (folder.empty()) return;
  // The text is built in memory so that the window lock is not held during file work.
  std::ostringstream out;
  const DWORD pid = static_cast<DWORD>(getpid());
  out << "fernmoor-windows 1 " << StartTimeOf(pid) << "\n";
  {
    std::lock_guard<std::recursive_mutex> lock(WindowLock());
    for (const auto &[hwnd, w] : Windows()) {
      // Message-only windows are nobody else's business.
      if (w->owner == HWND_MESSAGE && !w->shellWindow) continue;
      // Lengths precede the names, so a title may hold spaces or newlines without any escaping.
      out << std::hex << reinterpret_cast<UINT_PTR>(hwnd) << " " << reinterpret_cast<UINT_PTR>(w->parent) << std::dec
          << " " << w->className.size() << " " << w->title.size() << "\n"
          << w->className << w->title;
    }
  }
  std::lock_guard<std::mutex> lock(PublishLock());
  StartChannel(folder);
  const std::string path = WindowsFile(folder, pid);
  // Readers open the final name only, and rename replaces it in one step, so they see the old list
  // or the new one, not half of it. When writing fails, the old list stays.
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) return;
  }
  chmod(temporary.c_str(), 0600);
  std::rename(temporary.c_str(), path.c_str());
}

std::vector<ForeignWindow> ForeignWindows() {
  std::vector<ForeignWindow> all;
  const std::string folder = Folder();
  if (folder.empty()) return all;
  // Ordered by process id, which fixes the order of the result whatever order readdir gives.
  std::map<DWORD, bool> processes;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir)) {
      const std::string name = entry->d_name;
      const std::size_t dot = name.find(".windows");
      // The 8 is the length of ".windows". "123.windows" passes (3 + 8 = 11), while the temporary
      // "123.windows.new" fails because its size is 15.
      if (dot == std::string::npos || dot + 8 != name.size() || dot == 0 ||
          name.find_first_not_of("0123456789") != dot)
        continue;
      processes[static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10))] = true;
    }
    closedir(dir);
  }
  const DWORD self = static_cast<DWORD>(getpid());
  for (const auto &process : processes) {
    if (process.first == self) continue;
    std::vector<ForeignWindow> windows = ReadProcess(folder, process.first);
    all.insert(all.end(), windows.begin(), windows.end());
  }
  return all;
}

// Judges only the form of the handle, not whether the window exists. 0x50000002a is foreign to
// process 7 but not to process 5, and a handle with an empty high half is local.
bool IsForeignHandle(HWND hwnd) {
  const UINT_PTR value = reinterpret_cast<UINT_PTR>(hwnd);
  const UINT_PTR pid = value >> 32;
  return pid != 0 && pid != static_cast<UINT_PTR>(getpid()) && hwnd != HWND_BROADCAST;
}

// Reads just the owner's file, and gives nothing for a local handle, a dead owner or a window that
// is not published.
std::optional<ForeignWindow> FindForeign(HWND hwnd) {
  if (!IsForeignHandle(hwnd)) return std::nullopt;
  const DWORD pid = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd) >> 32);
  const std::string folder = Folder();
  if (folder.empty()) return std::nullopt;
  for (ForeignWindow &w : ReadProcess(folder, pid))
    if (w.hwnd == hwnd) return std::move(w);
  return std::nullopt;
}

BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only messages that carry no pointer into the sender's memory can cross.
  if (message < WM_USER) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // Catches a closed window or a dead owner before anything is sent.
  if (!FindForeign(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const UINT_PTR value = reinterpret_cast<UINT_PTR>(hwnd);
  sockaddr_un address;
  if (!FillAddress(SocketFile(Folder(), static_cast<DWORD>(value >> 32)), address)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const Datagram datagram{kMagic, message, value & 0xffffffffull, static_cast<std::uint64_t>(wParam),
                          static_cast<std::int64_t>(lParam)};
  // MSG_DONTWAIT makes a full receiving queue an error instead of a wait. Success means that the
  // datagram was queued, not that the window has handled the message.
  const ssize_t sent = sendto(fd, &datagram, sizeof datagram, MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr *>(&address), sizeof address);
  close(fd);
  if (sent != static_cast<ssize_t>(sizeof datagram)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace fernmoor::platform::detail

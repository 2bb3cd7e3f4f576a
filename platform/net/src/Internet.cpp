// WinINet handles over libcurl. A handle is an object in a table of live ones, so a stale or foreign handle is
// refused rather than followed. A request sent in an asynchronous session runs on a thread of its own with a
// shared copy of what it needs: closing its handle (also from the callback) never pulls anything from under it.
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "wininet.h"

namespace {

// Bounds of one request: no frame ever waits for them, but no thread lives on forever either.
constexpr long kConnectSeconds = 10;
constexpr long kRequestSeconds = 30;
// How long closing a session lets its requests finish before it stops them.
constexpr std::chrono::milliseconds kCloseGrace{2000};

enum class Kind { Session, Connection, Request };

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A request's thread and whether it has ended.
struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct Session {
  std::string agent;
  bool async = false;
  std::mutex callbackLock;
  INTERNET_STATUS_CALLBACK callback = nullptr;
  // When running requests are stopped (steady clock, ns); never until the session is closed.
  std::atomic<std::int64_t> stopAt{INT64_MAX};
  std::mutex workersLock;
  std::vector<Worker> workers;

  ~Session() { Finish(); }

  // Joins the threads of requests that have ended, so a long session does not gather them.
  void Reap() {
    std::lock_guard<std::mutex> lock(workersLock);
    for (auto it = workers.begin(); it != workers.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Gives the running requests their grace, then stops them and joins their threads. The calling thread itself
  // (a callback that closes its session) is let go instead.
  void Finish() {
    std::int64_t expected = INT64_MAX;
    stopAt.compare_exchange_strong(expected,
                                   Now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kCloseGrace).count());
    std::vector<Worker> taken;
    {
      std::lock_guard<std::mutex> lock(workersLock);
      taken.swap(workers);
    }
    for (Worker &w : taken) {
      if (!w.thread.joinable()) continue;
      if (w.thread.get_id() == std::this_thread::get_id()) w.thread.detach();
      else w.thread.join();
    }
  }
};

struct Object {
  Kind kind;
  DWORD_PTR context = 0;
  std::shared_ptr<Session> session;
  // Connections and requests.
  std::string host;
  INTERNET_PORT port = 0;
  // Requests.
  std::string verb, target, referrer;
  bool secure = false;
};

// Never destroyed: a request thread may still look a handle up while the process ends.
std::mutex &g_lock = *new std::mutex;
std::unordered_map<HINTERNET, std::shared_ptr<Object>> &g_handles = *new std::unordered_map<HINTERNET, std::shared_ptr<Object>>;

HINTERNET Register(std::shared_ptr<Object> object) {
  HINTERNET handle = object.get();
  std::lock_guard<std::mutex> lock(g_lock);
  g_handles[handle] = std::move(object);
  return handle;
}

// The live object of a handle of that kind, or null with the error set.
std::shared_ptr<Object> Find(HINTERNET handle, Kind kind) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_handles.find(handle);
  if (it == g_handles.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return it->second;
}

void StartCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_INVALID_URL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_SECURE_FAILURE;
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

size_t Discard(char *, size_t size, size_t count, void *) { return size * count; }

// libcurl asks this often while a transfer runs; non-zero stops it (a closed session past its grace).
int CheckStop(void *session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Now() >= static_cast<Session *>(session)->stopAt.load() ? 1 : 0;
}

// Everything one sending needs, copied at the call.
struct Sending {
  std::string url, verb, agent, referrer, body;
  std::vector<std::string> headers;
};

// 0 when the server answered (whatever its status), else the WinINet error.
DWORD Perform(const Sending &s, Session *session) {
  StartCurl();
  CURL *curl = curl_easy_init();
  if (!curl) return ERROR_NOT_ENOUGH_MEMORY;
  curl_slist *headers = nullptr;
  for (const std::string &h : s.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, s.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckStop);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, session);
  if (!s.agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, s.agent.c_str());
  if (!s.referrer.empty()) curl_easy_setopt(curl, CURLOPT_REFERER, s.referrer.c_str());
  if (s.verb == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(s.body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, s.body.c_str());
  } else if (s.verb != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, s.verb.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return ErrorOf(code);
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR, LPCSTR, DWORD flags) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = Kind::Session;
  object->session = std::make_shared<Session>();
  object->session->agent = agent ? agent : "";
  object->session->async = (flags & INTERNET_FLAG_ASYNC) != 0;
  return Register(std::move(object));
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback) {
  std::shared_ptr<Object> object;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(handle);
    if (it != g_handles.end()) object = it->second;
  }
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INTERNET_INVALID_STATUS_CALLBACK;
  }
  std::lock_guard<std::mutex> lock(object->session->callbackLock);
  const INTERNET_STATUS_CALLBACK previous = object->session->callback;
  object->session->callback = callback;
  return previous;
}

HINTERNET InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT port, LPCSTR, LPCSTR, DWORD service,
                           DWORD, DWORD_PTR context) {
  auto parent = Find(session, Kind::Session);
  if (!parent) return nullptr;
  if (service != INTERNET_SERVICE_HTTP || !serverName || !*serverName ||
      std::strpbrk(serverName, "/?#@ \t\r\n") != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = Kind::Connection;
  object->session = parent->session;
  object->context = context;
  object->host = serverName;
  object->port = port;
  return Register(std::move(object));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR, LPCSTR referrer, LPCSTR *,
                           DWORD flags, DWORD_PTR context) {
  auto parent = Find(connection, Kind::Connection);
  if (!parent) return nullptr;
  std::string target = objectName && *objectName ? objectName : "/";
  // The target goes into the request line as it is: a line break or a blank would split it.
  if (target[0] != '/' || target.find_first_of(" \t\r\n") != std::string::npos) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto object = std::make_shared<Object>();
  object->kind = Kind::Request;
  object->session = parent->session;
  object->context = context;
  object->host = parent->host;
  object->port = parent->port;
  object->verb = verb && *verb ? verb : "GET";
  object->target = std::move(target);
  object->referrer = referrer ? referrer : "";
  object->secure = (flags & INTERNET_FLAG_SECURE) != 0;
  return Register(std::move(object));
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  auto object = Find(request, Kind::Request);
  if (!object) return FALSE;
  Sending s;
  const bool ipv6 = object->host.find(':') != std::string::npos;
  s.url = std::string(object->secure ? "https://" : "http://") + (ipv6 ? "[" + object->host + "]" : object->host) +
          ":" + std::to_string(object->port ? object->port
                                            : (object->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT)) +
          object->target;
  s.verb = object->verb;
  s.agent = object->session->agent;
  s.referrer = object->referrer;
  if (optional && optionalLength) s.body.assign(static_cast<const char *>(optional), optionalLength);
  if (headers) {
    const std::string block =
        headersLength == static_cast<DWORD>(-1) ? std::string(headers) : std::string(headers, headersLength);
    size_t start = 0;
    while (start < block.size()) {
      size_t end = block.find_first_of("\r\n", start);
      if (end == std::string::npos) end = block.size();
      if (end > start) s.headers.push_back(block.substr(start, end - start));
      start = end + 1;
    }
  }
  Session &session = *object->session;
  if (!session.async) {
    const DWORD error = Perform(s, &session);
    if (error) SetLastError(error);
    return error == 0;
  }
  session.Reap();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([object, s = std::move(s), request, done] {
    const DWORD error = Perform(s, object->session.get());
    INTERNET_ASYNC_RESULT result{static_cast<DWORD_PTR>(error == 0 ? TRUE : FALSE), error};
    INTERNET_STATUS_CALLBACK callback;
    {
      std::lock_guard<std::mutex> lock(object->session->callbackLock);
      callback = object->session->callback;
    }
    if (callback && callback != INTERNET_INVALID_STATUS_CALLBACK)
      callback(request, object->context, INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof result);
    done->store(true);
  });
  {
    std::lock_guard<std::mutex> lock(session.workersLock);
    session.workers.push_back(Worker{std::move(thread), std::move(done)});
  }
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  std::shared_ptr<Object> object;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    g_handles.erase(it);
  }
  // A session ends with its requests: they get their grace, then are stopped, and their threads are joined
  // (outside the table's lock, which their callbacks take).
  if (object->kind == Kind::Session) object->session->Finish();
  return TRUE;
}

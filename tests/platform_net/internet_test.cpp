// WinINet requests against a one-shot HTTP server on 127.0.0.1 that the test runs on a thread of its own: what
// reaches it byte for byte, the completion through the status callback, and that no call waits for the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "wininet.h"

#include "../Support/LoopbackSockets.h"

namespace {

// Accepts one connection, reads one request (headers and the body its Content-Length gives), then answers 204
// once `Release` is called (at once when made with `answerAtOnce`) or closes without an answer.
class OneShotServer {
 public:
  explicit OneShotServer(bool answerAtOnce) : m_answerAtOnce(answerAtOnce) {
    int port = 0;
    m_listen = ListenOnLoopback(1, port);
    m_port = static_cast<INTERNET_PORT>(port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    Release(false);
    m_thread.join();
    close(m_listen);
  }
  INTERNET_PORT Port() const { return m_port; }
  // The request as it arrived; waits until it has.
  std::string Request() { return m_request.get_future().get(); }
  void Release(bool answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_released) return;
    m_released = true;
    m_answer = answer;
    m_go.notify_all();
  }

 private:
  void Serve() {
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    const std::string text = client >= 0 ? ReadHttpRequest(client) : std::string();
    m_request.set_value(text);
    if (m_answerAtOnce) Release(true);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_go.wait(lock, [this] { return m_released; });
    if (client >= 0) {
      if (m_answer) {
        const char reply[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!write(client, reply, sizeof reply - 1);
      }
      close(client);
    }
  }

  bool m_answerAtOnce;
  int m_listen = -1;
  INTERNET_PORT m_port = 0;
  std::thread m_thread;
  std::promise<std::string> m_request;
  std::mutex m_mutex;
  std::condition_variable m_go;
  bool m_released = false, m_answer = false;
};

// What the status callback was told about one request.
struct Completion {
  std::mutex mutex;
  std::condition_variable done;
  bool told = false;
  HINTERNET handle = nullptr;
  DWORD_PTR context = 0;
  INTERNET_ASYNC_RESULT result{};
  bool closed = false;
};
Completion *g_completion = nullptr;

void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD) {
  if (status != INTERNET_STATUS_REQUEST_COMPLETE) return;
  std::lock_guard<std::mutex> lock(g_completion->mutex);
  g_completion->handle = handle;
  g_completion->context = context;
  g_completion->result = *static_cast<INTERNET_ASYNC_RESULT *>(information);
  // As the analytics sender does: the request is closed from the callback.
  g_completion->closed = InternetCloseHandle(handle) != FALSE;
  g_completion->told = true;
  g_completion->done.notify_all();
}

class Internet : public ::testing::Test {
 protected:
  void SetUp() override {
    g_completion = &m_completion;
    m_session = InternetOpenA("Fernmoor/1.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    ASSERT_NE(m_session, nullptr);
    EXPECT_EQ(InternetSetStatusCallback(m_session, &OnStatus), nullptr);
  }
  void TearDown() override {
    if (m_connection) InternetCloseHandle(m_connection);
    if (m_session) InternetCloseHandle(m_session);
  }
  // Sends a POST of `body` to `target` on the port; false when the call did not go pending.
  bool Post(INTERNET_PORT port, const char *target, const std::string &body) {
    m_connection = InternetConnectA(m_session, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 7);
    if (!m_connection) return false;
    HINTERNET request = HttpOpenRequestA(m_connection, "POST", target, nullptr, "Application", nullptr,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES,
                                         42);
    if (!request) return false;
    m_request = request;
    const BOOL sent = HttpSendRequestA(request, "Content-Type: text/plain\r\nX-Fernmoor: yes\r\n", static_cast<DWORD>(-1),
                                       const_cast<char *>(body.data()), static_cast<DWORD>(body.size()));
    return !sent && GetLastError() == static_cast<DWORD>(ERROR_IO_PENDING);
  }
  void WaitForCompletion() {
    std::unique_lock<std::mutex> lock(m_completion.mutex);
    m_completion.done.wait(lock, [this] { return m_completion.told; });
  }

  Completion m_completion;
  HINTERNET m_session = nullptr, m_connection = nullptr, m_request = nullptr;
};

TEST_F(Internet, APostReachesTheServerAsSentAndCompletesThroughTheCallback) {
  OneShotServer server(true);
  ASSERT_TRUE(Post(server.Port(), "/g/collect?v=2&tid=G-TEST&en=timing", "payload"));
  const std::string request = server.Request();
  EXPECT_EQ(request.rfind("POST /g/collect?v=2&tid=G-TEST&en=timing HTTP/1.1\r\n", 0), 0u) << request;
  for (const char *line : {"\r\nHost: 127.0.0.1:", "\r\nUser-Agent: Fernmoor/1.0\r\n", "\r\nReferer: Application\r\n",
                           "\r\nContent-Type: text/plain\r\n", "\r\nX-Fernmoor: yes\r\n", "\r\nContent-Length: 7\r\n"})
    EXPECT_NE(request.find(line), std::string::npos) << line << " in\n" << request;
  EXPECT_EQ(request.substr(request.size() - 7), "payload");
  WaitForCompletion();
  EXPECT_EQ(m_completion.handle, m_request);
  EXPECT_EQ(m_completion.context, 42u);
  EXPECT_EQ(m_completion.result.dwResult, static_cast<DWORD_PTR>(TRUE));
  EXPECT_EQ(m_completion.result.dwError, 0u);
  EXPECT_TRUE(m_completion.closed);
}

TEST_F(Internet, AServerThatDoesNotAnswerHoldsNoCallAndEndsInAFailure) {
  OneShotServer server(false);
  // The server holds the request until this thread lets it go: a send that waited would never return.
  ASSERT_TRUE(Post(server.Port(), "/g/collect", ""));
  EXPECT_EQ(server.Request().rfind("POST /g/collect HTTP/1.1\r\n", 0), 0u);
  server.Release(false);  // closed without an answer
  WaitForCompletion();
  EXPECT_EQ(m_completion.result.dwResult, static_cast<DWORD_PTR>(FALSE));
  EXPECT_NE(m_completion.result.dwError, 0u);
}

TEST_F(Internet, ClosingTheSessionStopsARequestTheServerNeverAnswersAndWaitsForItsThread) {
  OneShotServer server(false);
  ASSERT_TRUE(Post(server.Port(), "/g/collect?en=end", ""));
  EXPECT_EQ(server.Request().rfind("POST /g/collect?en=end HTTP/1.1\r\n", 0), 0u);
  // The server never lets the request go: the close itself must end it and leave no thread behind.
  EXPECT_TRUE(InternetCloseHandle(m_connection));
  m_connection = nullptr;
  EXPECT_TRUE(InternetCloseHandle(m_session));
  m_session = nullptr;
  std::lock_guard<std::mutex> lock(m_completion.mutex);
  ASSERT_TRUE(m_completion.told);  // told before the close returned
  EXPECT_EQ(m_completion.result.dwResult, static_cast<DWORD_PTR>(FALSE));
  EXPECT_EQ(m_completion.result.dwError, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
  EXPECT_TRUE(m_completion.closed);
}

TEST_F(Internet, ARefusedConnectionIsReportedAsSuch) {
  // A port bound here but not listening: connections to it are refused, and no one else can take it meanwhile.
  const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(bound, reinterpret_cast<sockaddr *>(&address), &length);
  const INTERNET_PORT port = ntohs(address.sin_port);
  ASSERT_TRUE(Post(port, "/g/collect", ""));
  WaitForCompletion();
  EXPECT_EQ(m_completion.result.dwResult, static_cast<DWORD_PTR>(FALSE));
  EXPECT_EQ(m_completion.result.dwError, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  close(bound);
}

TEST_F(Internet, HandlesOfTheWrongKindAndBadNamesAreRefused) {
  EXPECT_EQ(HttpOpenRequestA(m_session, "POST", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  EXPECT_FALSE(HttpSendRequestA(m_session, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  int notAHandle = 0;
  EXPECT_FALSE(InternetCloseHandle(&notAHandle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  for (const char *host : {"", "evil.example/path", "user@host", "two words"})
    EXPECT_EQ(InternetConnectA(m_session, host, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr) << host;
  m_connection = InternetConnectA(m_session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(m_connection, nullptr);
  for (const char *target : {"no-slash", "/a b", "/a\r\nX-Injected: 1"})
    EXPECT_EQ(HttpOpenRequestA(m_connection, "POST", target, nullptr, nullptr, nullptr, 0, 0), nullptr) << target;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_URL));
}

}  // namespace

// An HTTP server of the test's own on 127.0.0.1, on a thread: it keeps every request it reads (head and body) and
// answers 204, or, while held, answers nothing until it is let go. Waiting for a request is bounded by a guard
// for a broken machine, never by the clock of a verdict.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSockets.h"

class LoopbackHttpServer {
public:
  explicit LoopbackHttpServer(bool hold = false) : m_Hold(hold) {
    m_Listen = ListenOnLoopback(16, m_Port);
    (void)!pipe2(m_Wake, O_CLOEXEC);
    m_Thread = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stopping = true;
      m_Hold = false;
    }
    m_Changed.notify_all();
    (void)!write(m_Wake[1], "x", 1);
    m_Thread.join();
    close(m_Listen);
    close(m_Wake[0]);
    close(m_Wake[1]);
  }
  LoopbackHttpServer(const LoopbackHttpServer &) = delete;
  LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

  int Port() const { return m_Port; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

  // The first `count` requests, once that many have arrived (empty when the guard ran out).
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_Requests.size() >= count; })) return {};
    return std::vector<std::string>(m_Requests.begin(), m_Requests.begin() + static_cast<long>(count));
  }
  // Every request so far.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
  }
  // Lets held requests have their answer.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Hold = false;
    }
    m_Changed.notify_all();
  }

  // The request line's target ("/g/collect?...") of a request.
  static std::string Target(const std::string &request) {
    const size_t space = request.find(' ');
    const size_t end = request.find(' ', space + 1);
    return space == std::string::npos || end == std::string::npos ? "" : request.substr(space + 1, end - space - 1);
  }

private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int client = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string text = ReadHttpRequest(client, m_Wake[0]);
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!text.empty()) m_Requests.push_back(text);
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_Hold; });
        if (m_Stopping) {
          close(client);
          return;
        }
      }
      const char reply[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)!write(client, reply, sizeof reply - 1);
      close(client);
    }
  }

  bool m_Hold;
  bool m_Stopping = false;
  int m_Listen = -1;
  int m_Wake[2] = {-1, -1};
  int m_Port = 0;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<std::string> m_Requests;
};

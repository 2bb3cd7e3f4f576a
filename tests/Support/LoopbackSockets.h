// What the test servers on 127.0.0.1 share: a listening socket on a port the kernel chooses, and the reading of
// one HTTP request (its head and the body its Content-Length gives).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

// The listening socket (-1 when none could be made); `port` receives its port.
inline int ListenOnLoopback(int backlog, int &port) {
  const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address);
  listen(listening, backlog);
  socklen_t length = sizeof address;
  getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length);
  port = ntohs(address.sin_port);
  return listening;
}

// One request as it arrived; it ends early when the peer goes or `wake` (a descriptor, -1 for none) is readable.
inline std::string ReadHttpRequest(int client, int wake = -1) {
  std::string text;
  char buffer[4096];
  size_t needed = std::string::npos;
  while (needed == std::string::npos || text.size() < needed) {
    pollfd fds[2] = {{client, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, wake >= 0 ? 2 : 1, -1) < 0) continue;
    if (wake >= 0 && fds[1].revents) break;
    const ssize_t got = read(client, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    const size_t end = text.find("\r\n\r\n");
    if (end != std::string::npos && needed == std::string::npos) {
      size_t body = 0;
      const size_t at = text.find("Content-Length: ");
      if (at != std::string::npos && at < end) body = std::stoul(text.substr(at + 16));
      needed = end + 4 + body;
    }
  }
  return text;
}

#include "Engine/Report/AnalyticsSender.h"

#include <cstdio>
#include <cstdlib>

namespace {

// What one request keeps until its end: its handle and its optional data (always empty).
struct RequestContext {
  HINTERNET request = nullptr;
  std::string optional;
};

bool IsLoopback(const std::string &host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

// Splits "scheme://host[:port]" (scheme https unless given; a path or anything after the host is refused).
bool ParseCollector(const std::string &address, bool &secure, std::string &host, INTERNET_PORT &port) {
  std::string rest = address;
  secure = true;
  if (rest.rfind("https://", 0) == 0) {
    rest = rest.substr(8);
  } else if (rest.rfind("http://", 0) == 0) {
    rest = rest.substr(7);
    secure = false;
  } else if (rest.find("://") != std::string::npos) {
    return false;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string portText;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      portText = rest.substr(close + 2);
    }
  } else {
    const size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string::npos) portText = rest.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of("/?#@ \t\r\n") != std::string::npos) return false;
  port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  if (!portText.empty()) {
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::strtoul(portText.c_str(), nullptr, 10);
    if (value == 0 || value > 65535) return false;
    port = static_cast<INTERNET_PORT>(value);
  }
  // Usage data leaves the machine only encrypted.
  return secure || IsLoopback(host);
}

}  // namespace

AnalyticsSender::AnalyticsSender(const std::string &collector, const std::string &userAgent) : m_UserAgent(userAgent) {
  if (!ParseCollector(collector, m_Secure, m_Host, m_Port)) m_Host.clear();
}

AnalyticsSender::~AnalyticsSender() {
  // The session's close ends the requests still running; their callbacks free their contexts before it returns.
  if (m_Connection != nullptr) InternetCloseHandle(m_Connection);
  if (m_Internet != nullptr) InternetCloseHandle(m_Internet);
}

bool AnalyticsSender::Post(const std::string &target) {
  if (m_Host.empty()) return false;
  if (m_Internet == nullptr) {
    m_Internet = InternetOpenA(m_UserAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
  }
  if (m_Internet != nullptr) {
    InternetSetStatusCallback(m_Internet, &AnalyticsSender::OnStatus);
  } else {
    m_LastError = GetLastError();
  }
  if (m_Internet != nullptr && m_Connection == nullptr) {
    m_Connection = InternetConnectA(m_Internet, m_Host.c_str(), m_Port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                                    reinterpret_cast<DWORD_PTR>(this));
  }
  m_Request = nullptr;
  if (m_Connection != nullptr) {
    auto *context = new RequestContext;
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;
    if (m_Secure) flags |= INTERNET_FLAG_SECURE;
    context->request = HttpOpenRequestA(m_Connection, "POST", target.c_str(), nullptr, "Application", nullptr, flags,
                                        reinterpret_cast<DWORD_PTR>(context));
    m_Request = context->request;
    if (m_Request == nullptr) {
      delete context;
    } else if (!HttpSendRequestA(m_Request, m_Headers.c_str(), static_cast<DWORD>(-1),
                                 const_cast<char *>(context->optional.c_str()), 0)) {
      m_LastError = GetLastError();
      if (m_LastError != static_cast<DWORD>(ERROR_IO_PENDING)) {
        // Never started: no callback will come for it.
        InternetCloseHandle(m_Request);
        delete context;
        m_Request = nullptr;
        return false;
      }
    }
  } else {
    m_LastError = GetLastError();
  }
  if (m_Request == nullptr) m_LastError = GetLastError();
  return m_Request != nullptr;
}

void CALLBACK AnalyticsSender::OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD) {
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    auto *request = reinterpret_cast<RequestContext *>(context);
    if (request == nullptr) return;
    InternetCloseHandle(request->request);
    std::printf("Status: Request complete: %s\n", request->optional.c_str());
    delete request;
  } else if (status == INTERNET_STATUS_COOKIE_HISTORY && information != nullptr) {
    const auto *history = static_cast<const InternetCookieHistory *>(information);
    if (history->fAccepted) std::printf("Cookie Accepted\n");
    if (history->fLeashed) std::printf("Cookie Leashed\n");
    if (history->fDowngraded) std::printf("Cookie Downgraded\n");
    if (history->fRejected) std::printf("Cookie Rejected\n");
  }
}

// One HTTP channel to the analytics collector over WinINet: every Post is an asynchronous POST with an empty body;
// its end frees its context on WinINet's thread. Nothing waits for an answer; closing the sender stops what is
// left after a short grace and frees every handle.
#pragma once

#include <string>

#include <windows.h>

#include <wininet.h>

class AnalyticsSender {
public:
  // `collector` as in AnalyticsEndpoint; an address that is empty or not acceptable leaves the sender without a
  // host, and then it sends nothing.
  AnalyticsSender(const std::string &collector, const std::string &userAgent);
  ~AnalyticsSender();
  AnalyticsSender(const AnalyticsSender &) = delete;
  AnalyticsSender &operator=(const AnalyticsSender &) = delete;

  void SetHeaders(const std::string &headers) { m_Headers = headers; }
  const std::string &Headers() const { return m_Headers; }
  bool HasHost() const { return !m_Host.empty(); }
  bool IsSecure() const { return m_Secure; }
  const std::string &Host() const { return m_Host; }
  INTERNET_PORT Port() const { return m_Port; }
  DWORD LastError() const { return m_LastError; }

  // Opens and sends one POST of `target`; true when a request handle exists afterwards.
  bool Post(const std::string &target);

  static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                DWORD informationLength);

private:
  bool m_Secure = true;
  std::string m_Host;
  INTERNET_PORT m_Port = INTERNET_DEFAULT_HTTPS_PORT;
  std::string m_UserAgent;
  std::string m_Headers;
  HINTERNET m_Internet = nullptr;
  HINTERNET m_Connection = nullptr;
  HINTERNET m_Request = nullptr;
  DWORD m_LastError = 0;
};

// A short MIME mail with file attachments, delivered over SMTP with libcurl: STARTTLS whenever the server offers
// it (the server's certificate checked), bounded in time. The message is a list of "\r\n"-ended lines that
// libcurl pulls one at a time; the attachments' part is built when the first line is asked for.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Report/ReportSettings.h"

class MailMessage {
public:
  MailMessage() = default;
  ~MailMessage() = default;
  MailMessage(const MailMessage &) = delete;
  MailMessage &operator=(const MailMessage &) = delete;

  // The "To" line; the address is also the envelope's sender and recipient.
  void SetTo(const std::string &address);
  void SetFrom(const std::string &address, const std::string &name);
  void SetSubject(const std::string &subject);
  // Reads and encodes the file; false (and nothing added) when it cannot be read. An empty display name is the
  // part of the path after its last separator.
  bool AddAttachment(const std::string &path, const std::string &displayName);
  // Delivers to the settings' server; false when the server is unset or not acceptable, or the transfer failed.
  bool Send(const MailSettings &settings);

  // libcurl's read callback: one line a call, 0 at the end.
  static size_t ReadLine(char *buffer, size_t size, size_t count, void *message);
  // The whole message as it is delivered (builds the body).
  std::string Text();

  // Base64 (RFC 4648, "=" padded) in lines of 72 characters, each ended by "\r\n".
  static std::vector<std::string> Base64Lines(const std::string &bytes);

private:
  void BuildBody();

  std::string m_Recipient;
  std::vector<std::string> m_Lines;
  std::vector<std::pair<std::string, std::vector<std::string>>> m_Attachments;
  size_t m_NextLine = 0;
  bool m_BodyBuilt = false;
};

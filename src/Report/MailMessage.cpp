/*
 * Builds a mail with base64 attachments as a list of lines and sends it over SMTP with libcurl.
 * The setters append their header lines at once, while attachments are held apart until BuildBody
 * adds them on the first read or the first call of Text. Headers and attachments therefore have to
 * be complete before Send or Text. libcurl pulls the lines through ReadLine, which moves
 * m_NextLine on and so uses the message up: one object serves one delivery.
 */
#include "Engine/Report/MailMessage.h"

#include <curl/curl.h>

#include <cstring>

#include "FileBytes.h"

namespace {

// A separator line begins with "--", and '-' is not in the base64 alphabet used here, so no line
// of attachment data can be taken for one.
const char *const kBoundary = "==5f3a9c1e7b2d4086a1c3e5f70b9d2e4c==";
// Bounds of one delivery: the report process ends after it either way.
constexpr long kConnectSeconds = 15;
constexpr long kTransferSeconds = 120;

// Header texts come from settings and file names: a line break in one would start a header of its own.
std::string OneLine(const std::string &text) {
  std::string out;
  for (const char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// "host" or "host:port" (port 25 when none); empty when it is not a plain host and port.
std::string ServerUrl(const std::string &server) {
  // Refuses characters that would give the URL a path, a query, a user part or a second line.
  if (server.empty() || server.find_first_of("/?#@ \t\r\n") != std::string::npos) return "";
  std::string host = server, port = "25";
  const size_t colon = server.rfind(':');
  // A ']' marks a bracketed IPv6 host, whose inner colons do not separate a port.
  if (colon != std::string::npos && server.find(']') == std::string::npos) {
    host = server.substr(0, colon);
    port = server.substr(colon + 1);
  }
  // "mail:587" passes; "mail:" and "mail:smtp" give an empty URL, on which Send gives up.
  if (host.empty() || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
    return "";
  return "smtp://" + host + ":" + port;
}

}  // namespace

void MailMessage::SetTo(const std::string &address) {
  // Kept besides the header line, because SMTP takes the recipient in the envelope and not from
  // the headers.
  m_Recipient = OneLine(address);
  m_Lines.push_back("To: <" + m_Recipient + ">\r\n");
}

void MailMessage::SetFrom(const std::string &address, const std::string &name) {
  m_Lines.push_back("From: " + OneLine(name) + " <" + OneLine(address) + ">\r\n");
}

void MailMessage::SetSubject(const std::string &subject) { m_Lines.push_back("Subject: " + OneLine(subject) + "\r\n"); }

// The file is read and encoded now, so later changes to it do not reach the mail. An unreadable
// file adds nothing and gives false.
bool MailMessage::AddAttachment(const std::string &path, const std::string &displayName) {
  std::string bytes;
  if (!ReportFiles::Read(path, bytes)) return false;
  std::string name = displayName;
  if (name.empty()) {
    const size_t separator = path.find_last_of("\\/");
    name = separator == std::string::npos ? path : path.substr(separator + 1);
  }
  m_Attachments.emplace_back(OneLine(name), Base64Lines(bytes));
  return true;
}

std::vector<std::string> MailMessage::Base64Lines(const std::string &bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each started group of three bytes gives four characters: for 4 bytes, (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts keep a byte above 127 from spreading its sign over the other two. "Man" makes
    // 0x4D616E, split into 19, 22, 5 and 46, which reads "TWFu".
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  // One or two bytes are left over and '=' fills the group: "M" gives "TQ==", "Ma" gives "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += two ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  std::vector<std::string> lines;
  // 72 characters stay below the 76 that MIME allows for a base64 line.
  for (size_t at = 0; at < text.size(); at += 72) lines.push_back(text.substr(at, 72) + "\r\n");
  return lines;
}

void MailMessage::BuildBody() {
  // Marks the body as built, so it is appended once, whether Text or ReadLine comes first.
  m_BodyBuilt = true;
  // A single attachment is the mail's body itself; only two or more need separators.
  const bool multipart = m_Attachments.size() > 1;
  const std::string boundary = kBoundary;
  if (multipart) {
    m_Lines.push_back("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n");
    // This blank line ends the mail's headers; the parts below bring headers of their own.
    m_Lines.push_back("\r\n");
  }
  for (const auto &[name, lines] : m_Attachments) {
    if (multipart) m_Lines.push_back("--" + boundary + "\r\n");
    m_Lines.push_back("Content-Type: application/x-msdownload; name=\"" + name + "\"\r\n");
    m_Lines.push_back("Content-Transfer-Encoding: base64\r\n");
    // The second line break is the blank line between the headers and the data.
    m_Lines.push_back("Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n");
    m_Lines.insert(m_Lines.end(), lines.begin(), lines.end());
    m_Lines.push_back("\r\n\r\n");
  }
  // The extra dashes at the end tell the reader that no further part follows.
  if (multipart) m_Lines.push_back("--" + boundary + "--\r\n");
}

// Read callback for libcurl: it returns the number of bytes copied, and 0 ends the mail. The
// object arrives through CURLOPT_READDATA.
size_t MailMessage::ReadLine(char *buffer, size_t size, size_t count, void *message) {
  auto *self = static_cast<MailMessage *>(message);
  if (size == 0 || count == 0) return 0;
  if (!self->m_BodyBuilt) self->BuildBody();
  if (self->m_NextLine >= self->m_Lines.size()) return 0;
  const std::string &line = self->m_Lines[self->m_NextLine];
  // Every line here is short; a longer one than libcurl's buffer would go in pieces.
  const size_t room = size * count;
  if (line.size() > room) {
    std::memcpy(buffer, line.data(), room);
    // The rest stays in place and m_NextLine does not move, so the next call goes on there: a line
    // of 100 bytes with room for 64 leaves 36.
    self->m_Lines[self->m_NextLine] = line.substr(room);
    return room;
  }
  std::memcpy(buffer, line.data(), line.size());
  ++self->m_NextLine;
  return line.size();
}

// Does not move m_NextLine, so a Send after it still starts with the first line.
std::string MailMessage::Text() {
  if (!m_BodyBuilt) BuildBody();
  std::string text;
  for (const std::string &line : m_Lines) text += line;
  return text;
}

// True only when libcurl reports the transfer as done; an unusable server or an empty recipient
// gives false before any connection.
bool MailMessage::Send(const MailSettings &settings) {
  const std::string url = ServerUrl(settings.server);
  if (url.empty() || m_Recipient.empty()) return false;
  CURL *curl = curl_easy_init();
  if (curl == nullptr) return false;
  // libcurl does not copy this list, so it has to live until the transfer is over.
  curl_slist *recipients = curl_slist_append(nullptr, m_Recipient.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, m_Recipient.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &MailMessage::ReadLine);
  curl_easy_setopt(curl, CURLOPT_READDATA, this);
  // Upload mode makes libcurl take the mail from ReadLine.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  // The log and the dump go encrypted wherever the server can: STARTTLS when offered, its certificate checked.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Without a file given here, libcurl keeps its default source of trusted certificates.
  if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  // Counts the whole transfer, connecting included.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferSeconds);
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}

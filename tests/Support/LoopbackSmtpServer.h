// An SMTP server of the test's own on 127.0.0.1, on a thread: it takes sessions one after another, offers
// STARTTLS when made with a certificate (one it makes itself, for 127.0.0.1 and localhost), and keeps every mail
// it accepts: the envelope, the data and whether the session was encrypted by then.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSockets.h"

// The server thread runs Serve, Session and ReadLine, while the test calls the public methods.
// m_Mutex guards what both sides touch while the thread runs, the mails and the STARTTLS flag. The
// sockets, the pipe and the TLS context are set up before the thread starts and released after it
// has ended, so they are read without the lock.
class LoopbackSmtpServer {
public:
  struct Mail {
    std::string from;
    std::vector<std::string> recipients;
    std::string data;
    // Whether TLS was active when the data had been received.
    bool encrypted = false;
  };

  // With `certificateFile` (a path to write), STARTTLS is offered with a new self-signed certificate kept there.
  explicit LoopbackSmtpServer(const std::string &certificateFile = "") {
    if (!certificateFile.empty()) MakeCertificate(certificateFile);
    m_Listen = ListenOnLoopback(4, m_Port);
    (void)!pipe2(m_Wake, O_CLOEXEC);
    // Started last, because Serve uses the listening socket, the pipe and the context at once.
    m_Thread = std::thread([this] { Serve(); });
  }
  ~LoopbackSmtpServer() {
    (void)!write(m_Wake[1], "x", 1);
    // The byte written to the pipe is never read, so the pipe stays readable: it first ends a
    // session waiting in ReadLine and then stops Serve. Descriptors and context may go only after
    // the join, as the thread uses them until then.
    m_Thread.join();
    close(m_Listen);
    close(m_Wake[0]);
    close(m_Wake[1]);
    if (m_Context) SSL_CTX_free(m_Context);
  }
  LoopbackSmtpServer(const LoopbackSmtpServer &) = delete;
  LoopbackSmtpServer &operator=(const LoopbackSmtpServer &) = delete;

  std::string Server() const { return "127.0.0.1:" + std::to_string(m_Port); }
  std::vector<Mail> Mails() {
    // The copy is made under the lock, so the caller can go through it while further mails arrive.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Mails;
  }
  // Whether a session asked for STARTTLS.
  bool TlsStarted() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_TlsStarted;
  }

private:
  // One session's connection: plain, then over TLS after STARTTLS.
  struct Connection {
    int fd = -1;
    SSL *ssl = nullptr;
    // Bytes received but not yet handed out as lines. One read may bring several commands or only
    // part of one.
    std::string pending;
  };

  void MakeCertificate(const std::string &path) {
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *certificate = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago until a day from now, so a small difference between clocks does not
    // matter.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    // Issuer and subject are the same name and the certificate is signed with its own key, so a
    // client can verify it only by being given this very certificate.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    // The alternative names let a client's host check pass for both localhost and 127.0.0.1.
    // CA:TRUE lets the certificate serve as its own root.
    for (const auto &[nid, value] : {std::pair<int, const char *>{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                     std::pair<int, const char *>{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(certificate, extension, -1);
      // X509_add_ext stored a copy, so this one is still ours to free.
      X509_EXTENSION_free(extension);
    }
    // Signing comes after every field and extension is set, since the signature covers them.
    X509_sign(certificate, key, EVP_sha256());
    if (FILE *file = std::fopen(path.c_str(), "w")) {
      PEM_write_X509(file, certificate);
      std::fclose(file);
    }
    m_Context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_Context, certificate);
    SSL_CTX_use_PrivateKey(m_Context, key);
    // The context holds its own references to the certificate and the key, so ours can be dropped.
    X509_free(certificate);
    EVP_PKEY_free(key);
  }

  void Serve() {
    for (;;) {
      pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      // Looked at before accepting, so the server stops even when another client is already
      // waiting.
      if (fds[1].revents) return;
      Connection c;
      c.fd = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (c.fd < 0) continue;
      Session(c);
      if (c.ssl) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
      }
      // SSL_set_fd leaves the descriptor with the caller, so it is closed here for plain and
      // encrypted sessions alike.
      close(c.fd);
    }
  }

  void Session(Connection &c) {
    Send(c, "220 localhost ESMTP test\r\n");
    Mail mail;
    std::string line;
    while (ReadLine(c, line)) {
      // The word before the first space, or the whole line when there is none, compared without
      // regard to case.
      const std::string verb = Upper(line.substr(0, line.find(' ')));
      if (verb == "EHLO") {
        // "250-" marks a line with more to follow and "250 " the last one. STARTTLS is offered
        // only with a certificate and while the session is still plain; otherwise the command ends
        // in the 502 below.
        Send(c, std::string("250-localhost\r\n") + (m_Context && !c.ssl ? "250-STARTTLS\r\n" : "") + "250 8BITMIME\r\n");
      } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
        Send(c, "250 OK\r\n");
      } else if (verb == "STARTTLS" && m_Context && !c.ssl) {
        // Must go out while c.ssl is still null, because the client waits for this plain answer
        // before it starts the handshake.
        Send(c, "220 Go ahead\r\n");
        {
          std::lock_guard<std::mutex> lock(m_Mutex);
          // Set before the handshake, so it also records a client that asks for TLS and then
          // refuses the certificate.
          m_TlsStarted = true;
        }
        c.ssl = SSL_new(m_Context);
        SSL_set_fd(c.ssl, c.fd);
        if (SSL_accept(c.ssl) <= 0) return;  // the client refused our certificate
        // Drops plain bytes that arrived along with the STARTTLS line, so they are not taken for
        // commands sent under encryption.
        c.pending.clear();
      } else if (verb == "MAIL") {
        // A new envelope starts from nothing, so the recipients of an earlier mail in the same
        // session do not carry over.
        mail = Mail{};
        mail.from = Between(line, '<', '>');
        Send(c, "250 OK\r\n");
      } else if (verb == "RCPT") {
        mail.recipients.push_back(Between(line, '<', '>'));
        Send(c, "250 OK\r\n");
      } else if (verb == "DATA") {
        Send(c, "354 End data with <CR><LF>.<CR><LF>\r\n");
        // A sender doubles a dot at the start of a line, so one is removed here: the lines "Hi",
        // "..x" and "." are kept as "Hi\r\n.x\r\n". The single dot ends the data and is not
        // stored.
        std::string data;
        while (ReadLine(c, line) && line != ".") data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
        mail.data = data;
        mail.encrypted = c.ssl != nullptr;
        {
          std::lock_guard<std::mutex> lock(m_Mutex);
          // Stored before the answer is sent, so a client that has received its 250 finds the mail
          // in Mails().
          m_Mails.push_back(mail);
        }
        Send(c, "250 Queued\r\n");
      } else if (verb == "QUIT") {
        Send(c, "221 Bye\r\n");
        return;
      } else {
        Send(c, "502 Not implemented\r\n");
      }
    }
  }

  static std::string Upper(std::string text) {
    for (char &ch : text)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return text;
  }
  // The text between the first `open` and the last `close`: "MAIL FROM:<me> SIZE=10" gives "me".
  // The empty sender "<>" and a line without brackets both give "".
  static std::string Between(const std::string &text, char open, char close) {
    const size_t a = text.find(open), b = text.rfind(close);
    return a == std::string::npos || b == std::string::npos || b < a ? "" : text.substr(a + 1, b - a - 1);
  }

  void Send(Connection &c, const std::string &text) {
    if (c.ssl) SSL_write(c.ssl, text.data(), static_cast<int>(text.size()));
    else (void)!write(c.fd, text.data(), text.size());
  }

  // One line without its "\r\n"; false when the peer went away (or the server is ending).
  bool ReadLine(Connection &c, std::string &line) {
    for (;;) {
      // The search covers all pending bytes again after each read, so a "\r\n" split over two
      // reads is still found.
      const size_t end = c.pending.find("\r\n");
      if (end != std::string::npos) {
        line = c.pending.substr(0, end);
        c.pending.erase(0, end + 2);
        return true;
      }
      // Bytes that TLS has already decrypted no longer make the socket readable, so polling while
      // some are left could wait for data that is already here.
      if (!c.ssl || SSL_pending(c.ssl) == 0) {
        pollfd fds[2] = {{c.fd, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return false;
      }
      char buffer[4096];
      const long got = c.ssl ? SSL_read(c.ssl, buffer, sizeof buffer) : read(c.fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      c.pending.append(buffer, static_cast<size_t>(got));
    }
  }

  int m_Listen = -1;
  int m_Wake[2] = {-1, -1};
  int m_Port = 0;
  SSL_CTX *m_Context = nullptr;
  std::thread m_Thread;
  std::mutex m_Mutex;
  std::vector<Mail> m_Mails;
  bool m_TlsStarted = false;
};

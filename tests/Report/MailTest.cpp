// The report mail: its exact layout, Base64 in lines of 72, and delivery to an SMTP server the test runs on
// 127.0.0.1, in the clear and over STARTTLS, and never in the clear past a STARTTLS it cannot trust.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Report/MailMessage.h"

#include "../Support/LoopbackSmtpServer.h"
#include "../Support/TempDir.h"

namespace {

// Messages are built from small files with known Base64, and Text() is compared with a string put
// together from Headers() and Part(). The delivery tests compare what the loopback server received
// with a second message filled in the same way. This boundary must equal the one MailMessage
// writes, or the multipart comparison fails.
const std::string kBoundary = "==5f3a9c1e7b2d4086a1c3e5f70b9d2e4c==";

std::string Headers() {
  return "To: <reports@fernmoor.example>\r\nFrom: Fernmoor Player <player@fernmoor.example>\r\n"
         "Subject: Crash report data\r\n";
}

// Takes the Base64 without its line end and adds that itself, followed by two empty lines. It
// therefore suits only contents that fit on one line, which is up to 54 bytes.
std::string Part(const std::string &name, const std::string &base64) {
  return "Content-Type: application/x-msdownload; name=\"" + name + "\"\r\nContent-Transfer-Encoding: base64\r\n" +
         "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n" + base64 + "\r\n" + "\r\n\r\n";
}

class Mail : public ::testing::Test {
protected:
  void Fill(MailMessage &message) {
    message.SetTo("reports@fernmoor.example");
    message.SetFrom("player@fernmoor.example", "Fernmoor Player");
    message.SetSubject("Crash report data");
  }
  // Without a caFile the server's certificate is checked against the system's authorities, which a
  // server made by the test cannot pass.
  MailSettings Settings(const std::string &server, const std::string &caFile = "") {
    MailSettings settings;
    settings.server = server;
    settings.senderAddress = "player@fernmoor.example";
    settings.senderName = "Fernmoor Player";
    settings.recipient = "reports@fernmoor.example";
    settings.caFile = caFile;
    return settings;
  }
  TempDir m_Dir;
};

TEST(MailBase64, LinesOf72WithPadding) {
  // Three bytes give four characters, so 54 bytes fill a line of 72 exactly, and the 55th starts a
  // second line, "YQ==". The case with a zero byte states its length, as the string would
  // otherwise end there.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"f", {"Zg==\r\n"}},
      {"fo", {"Zm8=\r\n"}},
      {"foo", {"Zm9v\r\n"}},
      {"foobar", {"Zm9vYmFy\r\n"}},
      {std::string("\xFF\x00\xFE", 3), {"/wD+\r\n"}},
      {std::string(54, 'a'), {"YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\n"}},
      {std::string(55, 'a'), {"YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\n", "YQ==\r\n"}},
  };
  for (const Case &c : cases) EXPECT_EQ(MailMessage::Base64Lines(c.bytes), c.lines) << c.bytes.size() << " bytes";
  EXPECT_EQ(MailMessage::Base64Lines(std::string(54, 'a'))[0].size(), 74u);  // 72 and "\r\n"
}

TEST_F(Mail, OneAttachmentIsTheMessagesOwnContentWithoutABoundary) {
  MailMessage message;
  Fill(message);
  EXPECT_TRUE(message.AddAttachment(m_Dir.Write("Fernmoor 3D Screensaver.log", "foobar"), "Fernmoor 3D Screensaver.txt"));
  // A missing file is refused and leaves the message unchanged, so the text below is still that of
  // a single attachment.
  EXPECT_FALSE(message.AddAttachment(m_Dir / "missing.dmp", ""));
  EXPECT_EQ(message.Text(), Headers() + Part("Fernmoor 3D Screensaver.txt", "Zm9vYmFy"));
}

TEST_F(Mail, TwoAttachmentsAreAMultipartWithTheBoundaryAndTheClosingLine) {
  MailMessage message;
  Fill(message);
  EXPECT_TRUE(message.AddAttachment(m_Dir.Write("a.log", "foo"), "a.txt"));
  // An empty name stands for the file's own name.
  EXPECT_TRUE(message.AddAttachment(m_Dir.Write("minidump.dmp", "fo"), ""));
  EXPECT_EQ(message.Text(), Headers() + "Content-Type: multipart/mixed; boundary=\"" + kBoundary + "\"\r\n\r\n--" +
                                kBoundary + "\r\n" + Part("a.txt", "Zm9v") + "--" + kBoundary + "\r\n" +
                                Part("minidump.dmp", "Zm8=") + "--" + kBoundary + "--\r\n");
}

TEST_F(Mail, HeaderTextsCannotStartHeadersOfTheirOwn) {
  MailMessage message;
  message.SetTo("a@b.example\r\nBcc: c@d.example");
  message.SetSubject("x\nX-Injected: 1");
  // Carriage returns and line feeds are dropped and the rest is kept, which leaves the foreign
  // header as harmless text on the same line. No From line appears because none was set.
  EXPECT_EQ(message.Text(), "To: <a@b.exampleBcc: c@d.example>\r\nSubject: xX-Injected: 1\r\n");
}

TEST_F(Mail, AServerWithoutStartTlsReceivesTheMessageAsBuilt) {
  LoopbackSmtpServer server;
  MailMessage message, copy;
  // Two equal messages, so the expected text comes from one that was never sent.
  for (MailMessage *m : {&message, &copy}) {
    Fill(*m);
    m->AddAttachment(m_Dir.Write("log.txt", std::string(55, 'a')), "");
    m->AddAttachment(m_Dir.Write("minidump.dmp", std::string(".\r\n.\r\n", 6)), "");
  }
  EXPECT_TRUE(message.Send(Settings(server.Server())));
  const std::vector<LoopbackSmtpServer::Mail> mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  // The envelope's sender is the recipient's address; the player's address appears only in the
  // From header.
  EXPECT_EQ(mails[0].from, "reports@fernmoor.example");
  EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"reports@fernmoor.example"});
  EXPECT_EQ(mails[0].data, copy.Text());
  EXPECT_FALSE(mails[0].encrypted);
}

TEST_F(Mail, AServerOfferingStartTlsGetsTheMessageOnlyEncrypted) {
  const std::string certificate = m_Dir / "server.pem";
  // The server's certificate ends up in this file, so the server has to exist before Send is told
  // to trust it.
  LoopbackSmtpServer server(certificate);
  MailMessage message, copy;
  for (MailMessage *m : {&message, &copy}) {
    Fill(*m);
    m->AddAttachment(m_Dir.Write("minidump.dmp", std::string(54, 'z')), "");
  }
  EXPECT_TRUE(message.Send(Settings(server.Server(), certificate)));
  const std::vector<LoopbackSmtpServer::Mail> mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(mails[0].encrypted);
  EXPECT_EQ(mails[0].data, copy.Text());
}

TEST_F(Mail, AStartTlsPeerThatCannotBeTrustedGetsNothing) {
  LoopbackSmtpServer server(m_Dir / "server.pem");
  MailMessage message;
  Fill(message);
  message.AddAttachment(m_Dir.Write("minidump.dmp", "secret"), "");
  // Its certificate is its own: not among the system's authorities.
  EXPECT_FALSE(message.Send(Settings(server.Server())));
  // Shows that the attempt got as far as STARTTLS. Had it failed earlier, the empty mailbox would
  // prove nothing about the certificate check.
  EXPECT_TRUE(server.TlsStarted());
  EXPECT_TRUE(server.Mails().empty());
}

TEST_F(Mail, ServersThatAreNotAPlainHostAndPortAreRefused) {
  // A port must consist of digits and be in range: "host:" has none, and 123456 is above 65535.
  for (const char *bad : {"", "host/path", "user@host", "host:", "host:port", "two words", "host:123456"}) {
    MailMessage message;
    Fill(message);
    EXPECT_FALSE(message.Send(Settings(bad))) << bad;
  }
}

}  // namespace

// Mail to a real SMTP server on 127.0.0.1: plain, STARTTLS with a
// self-signed certificate, log-in; and the servers that refuse, drop or
// stall, each ending in its own failure within the time limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "net/mail_message.h"
#include "net/smtp_mail.h"
#include "tests/net/smtp_server_process.h"

namespace tav::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The user name that each login-requiring server is started with as "user:password" and that the
// client sends.
constexpr const char* kUser = "feedback";
constexpr const char* kPassword = "s3cret-Pw";

// The sender name is non-ASCII, and the body holds HTML special characters and a CRLF. The tests
// check how each comes out in the composed mail.
MailMessage Sample() {
  MailMessage m;
  m.from_name = "Anna Müller";
  m.from_address = "anna@example.org";
  m.to_address = "support@tavrolin.test";
  m.subject = "Tavrolin 12-10-2015 16-59 Tavrolin 7_64: NVIDIA GeForce GT 430";
  m.body_text = "The screen <b>flickers</b> & goes dark\r\nafter the update.";
  return m;
}

// Trust comes from ca_file naming the loopback certificate. Passing false leaves ca_file empty, so
// the self-signed certificate is not trusted.
SmtpServer ServerOn(int port, bool with_login, bool trust_test_cert = true) {
  SmtpServer s;
  s.host = "127.0.0.1";
  s.port = port;
  if (with_login) {
    s.user = kUser;
    s.password = kPassword;
  }
  if (trust_test_cert)
    s.ca_file = LoopbackCertificate().cert_file;
  return s;
}

// Much smaller limits than SmtpTimeLimits{}, so the failing cases end within seconds.
SmtpTimeLimits Short() {
  return {2000, 1000, 3000};
}

// The plain mode offers no STARTTLS, so secured and tls_offered are both false. In the HTML part,
// <, > and & become entities and the CRLF becomes <br>.
TEST(SmtpMailTest, APlainServerTakesTheMailWithEscapedBody) {
  SmtpServerProcess server("plain");
  ASSERT_TRUE(server.ok());
  const MailResult r = SendSmtpMail(ServerOn(server.port(), false), Sample(), SmtpTimeLimits{});
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_FALSE(r.secured);
  EXPECT_FALSE(r.tls_offered);
  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].meta["mail_from"], "anna@example.org");
  EXPECT_EQ(mails[0].meta["rcpt_tos"][0], "support@tavrolin.test");
  EXPECT_EQ(HeaderValue(mails[0].raw, "Subject"), Sample().subject);
  EXPECT_THAT(HeaderValue(mails[0].raw, "Content-Type"), HasSubstr("text/html; charset=UTF-8"));
  EXPECT_THAT(HeaderValue(mails[0].raw, "From"), HasSubstr("<anna@example.org>"));
  const std::string html = DecodedPart(mails[0].raw, "text/html");
  EXPECT_THAT(html, HasSubstr("The screen &lt;b&gt;flickers&lt;/b&gt; &amp; goes dark<br>"));
  EXPECT_THAT(html, Not(HasSubstr("<b>")));
}

TEST(SmtpMailTest, StartTlsIsUsedWhenOfferedAndTheLogInGoesOnlyOverIt) {
  SmtpServerProcess server("starttls", std::string(kUser) + ":" + kPassword);
  ASSERT_TRUE(server.ok());
  MailMessage mail = Sample();
  mail.attachment_name = "report.zip";
  // The explicit length 24 keeps the bytes after the NUL. The bytes also hold 0xff and CRLF.CRLF,
  // the SMTP end-of-data sequence, so the attachment must arrive encoded to match exactly.
  mail.attachment_bytes = std::string("PK\x03\x04\x00\xff binary \r\n.\r\n tail", 24);
  const MailResult r = SendSmtpMail(ServerOn(server.port(), true), mail, SmtpTimeLimits{});
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_TRUE(r.secured);
  EXPECT_TRUE(r.tls_offered);
  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(mails[0].meta["secured"].get<bool>());
  EXPECT_TRUE(mails[0].meta["authenticated"].get<bool>());
  EXPECT_EQ(mails[0].meta["login"], kUser);
  // Every entry AuthCommands reports must be true, so no login command came before the TLS switch.
  EXPECT_THAT(server.AuthCommands(), ::testing::Each(true));
  EXPECT_THAT(HeaderValue(mails[0].raw, "Content-Type"), HasSubstr("multipart/mixed"));
  EXPECT_EQ(DecodedPart(mails[0].raw, "application/octet-stream"), mail.attachment_bytes);
  EXPECT_THAT(mails[0].raw, HasSubstr("filename=\"report.zip\""));
}

// A server that offers no TLS still gets the login over the plain connection.
TEST(SmtpMailTest, AServerWithoutTlsGetsThePlainLogIn) {
  SmtpServerProcess server("plain", std::string(kUser) + ":" + kPassword);
  ASSERT_TRUE(server.ok());
  const MailResult r = SendSmtpMail(ServerOn(server.port(), true), Sample(), SmtpTimeLimits{});
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_FALSE(r.secured);
  ASSERT_EQ(server.Mails().size(), 1u);
  EXPECT_TRUE(server.Mails()[0].meta["authenticated"].get<bool>());
}

// The password never crosses a plain connection to a server that offered
// TLS, whatever goes wrong with TLS.
TEST(SmtpMailTest, OfferedTlsThatCannotBeUsedEndsBeforeTheLogIn) {
  struct Case {
    const char* name;
    const char* mode;
    bool trust;
  };
  const Case cases[] = {
      {"STARTTLS refused", "starttls-refused", true},
      {"certificate not trusted", "starttls", false},
  };
  // In both cases the client gives up with kInsecure before any AUTH command and before any mail
  // is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmtpServerProcess server(c.mode, std::string(kUser) + ":" + kPassword);
    ASSERT_TRUE(server.ok());
    const MailResult r =
        SendSmtpMail(ServerOn(server.port(), true, c.trust), Sample(), SmtpTimeLimits{});
    EXPECT_EQ(r.failure, MailFailure::kInsecure) << r.detail;
    EXPECT_TRUE(r.tls_offered);
    EXPECT_TRUE(server.AuthCommands().empty());
    EXPECT_TRUE(server.Mails().empty());
  }
}

TEST(SmtpMailTest, FailingServersEndInTheirOwnFailureWithinTheLimits) {
  struct Case {
    const char* mode;  // nullptr: nothing listens
    const char* auth;
    const char* password;
    MailFailure expected;
  };
  const std::string login = std::string(kUser) + ":" + kPassword;
  const Case cases[] = {
      {nullptr, "", "", MailFailure::kUnreachable},
      {"refuse", "", "", MailFailure::kRefused},
      {"drop", "", "", MailFailure::kDropped},
      {"stall", "", "", MailFailure::kTimedOut},
      {"plain", login.c_str(), "wrong", MailFailure::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode ? std::string(c.mode) + " " + c.password : "closed port");
    std::unique_ptr<SmtpServerProcess> server;
    // A port with nothing listening yields kUnreachable, and it is replaced by the server's port
    // when the case starts one.
    int port = ClosedLoopbackPort();
    if (c.mode) {
      server = std::make_unique<SmtpServerProcess>(c.mode, c.auth);
      ASSERT_TRUE(server->ok());
      port = server->port();
    }
    // A login is sent only when the case's auth text is not empty. A non-empty password in the
    // case replaces the right one, which for the "plain" server with a login must end in kRefused.
    SmtpServer account = ServerOn(port, *c.auth != 0);
    if (*c.password)
      account.password = c.password;
    const auto start = std::chrono::steady_clock::now();
    const MailResult r = SendSmtpMail(account, Sample(), Short());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.failure, c.expected) << r.detail << " (SMTP " << r.smtp_code << ")";
    EXPECT_FALSE(r.detail.empty());
    // Bounded by the limits (3 s in all), far from a hung exchange.
    EXPECT_LT(took, std::chrono::seconds(10));
    if (server) {
      EXPECT_TRUE(server->Mails().empty());
    }
  }
}

// The cancel callback answers true at once. Against a server that stalls, the exchange must end as
// kCancelled instead of waiting for the limits.
TEST(SmtpMailTest, TheCallerCanStopAnExchange) {
  SmtpServerProcess server("stall");
  ASSERT_TRUE(server.ok());
  const MailResult r =
      SendSmtpMail(ServerOn(server.port(), false), Sample(), SmtpTimeLimits{}, [] { return true; });
  EXPECT_EQ(r.failure, MailFailure::kCancelled);
}

// CR and LF are removed from header text, not escaped, so "Hi\r\nX-Injected: 1" becomes one
// Subject value and no extra header can start. HtmlBody turns both CRLF and LF into "<br>\r\n".
// Base64Lines turns 57 bytes into 76 characters plus CRLF, which is 78.
TEST(MailMessageTest, UserTextCannotAddMarkupOrHeaders) {
  EXPECT_EQ(EscapeHtml("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(HtmlBody("a\r\nb\nc"), "a<br>\r\nb<br>\r\nc");
  MailMessage m = Sample();
  m.from_name = "Eve\r\nBcc: victim@example.org";
  m.subject = "Hi\r\nX-Injected: 1";
  const std::string text = ComposeMail(m, "B", "Thu, 01 Jan 2026 00:00:00 +0000");
  EXPECT_THAT(text, Not(HasSubstr("\r\nBcc:")));
  EXPECT_THAT(text, Not(HasSubstr("\r\nX-Injected:")));
  EXPECT_EQ(HeaderValue(text, "Subject"), "HiX-Injected: 1");
  EXPECT_EQ(HeaderValue(text, "From"), "\"EveBcc: victim@example.org\" <anna@example.org>");
  EXPECT_EQ(EncodeHeaderWord("Müller"), "=?UTF-8?B?TcO8bGxlcg==?=");
  EXPECT_EQ(Base64Lines(std::string(57, 'a')).size(), 78u);
}

}  // namespace
}  // namespace tav::testing

// An SMTP server on 127.0.0.1 for one test: tests/net/smtp_test_server.py
// under Debian's python3 with python3-aiosmtpd, started in a mode (plain,
// starttls, starttls-refused, refuse, drop, stall) and ended when the object
// goes (its stdin closes; it also ends by itself after two minutes). The
// mails it took are read back from its folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tav::testing {

// A self-signed certificate for 127.0.0.1, made once per process by openssl.
struct TestCertificate {
  std::string cert_file;
  std::string key_file;
};
const TestCertificate& LoopbackCertificate();

struct ReceivedMail {
  std::string raw;      // the message as it arrived
  nlohmann::json meta;  // mail_from, rcpt_tos, secured, authenticated, login
};

class SmtpServerProcess {
 public:
  // auth: "user:password" that the server requires, or empty.
  explicit SmtpServerProcess(const std::string& mode, const std::string& auth = "");
  ~SmtpServerProcess();
  SmtpServerProcess(const SmtpServerProcess&) = delete;
  SmtpServerProcess& operator=(const SmtpServerProcess&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // The mails taken so far, in order.
  std::vector<ReceivedMail> Mails() const;
  // Every AUTH command seen: whether the connection was secured then.
  std::vector<bool> AuthCommands() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedLoopbackPort();

// The parts of a MIME message: the decoded body of the part whose headers
// contain content_type (case-sensitive), or empty.
std::string DecodedPart(const std::string& raw, const std::string& content_type);
std::string HeaderValue(const std::string& raw, const std::string& name);

}  // namespace tav::testing

// Sending one mail to an SMTP server with libcurl.
//
// The connection is secured whenever it can be: the server's EHLO answer
// is watched, and when it offers STARTTLS the mail goes only over TLS (the
// account's password never crosses a plain connection to a server that
// offered TLS; a refused or failed upgrade ends the exchange). A server that
// offers no TLS gets the plain exchange. The password is never logged; the
// log names the server, the security of the connection and the outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/mail_message.h"

namespace tav {

struct SmtpServer {
  std::string host;
  int port = 25;
  std::string user;      // empty: no authentication
  std::string password;  // never logged
  std::string ca_file;   // certificates to trust besides the system's; empty: the system's
};

// How long one exchange may take. Every limit ends the exchange with
// kTimedOut, so a server that stalls never holds the sender longer.
struct SmtpTimeLimits {
  int32_t connect_ms = 20000;   // until the TCP connection stands
  int32_t response_ms = 30000;  // for each answer of the server (rounded up to seconds)
  int32_t total_ms = 180000;    // the whole exchange
};

enum class MailFailure {
  kNone,
  kUnreachable,  // no connection could be made
  kTimedOut,     // a limit ran out
  kDropped,      // the server closed the connection or answered nonsense
  kRefused,      // the server answered with an error code (also a refused log-in)
  kInsecure,     // TLS was offered but could not be used
  kCancelled,    // the caller stopped it
  kUnsupported,  // this build's mail library has no SMTP
};

struct MailResult {
  MailFailure failure = MailFailure::kNone;
  bool secured = false;      // the mail went over TLS
  bool tls_offered = false;  // the server's EHLO offered STARTTLS
  int smtp_code = 0;         // the server's last answer code
  std::string detail;        // the library's error text, for the log
  bool ok() const { return failure == MailFailure::kNone; }
};

// Asked while the exchange runs; true stops it (kCancelled).
using MailCancelCheck = std::function<bool()>;

MailResult SendSmtpMail(const SmtpServer& server,
                        const MailMessage& mail,
                        const SmtpTimeLimits& limits,
                        const MailCancelCheck& cancelled = {});

}  // namespace tav

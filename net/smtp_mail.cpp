/*
 * Sends one mail over SMTP with libcurl's easy interface. SendSmtpMail composes the message once
 * with a fresh boundary and date, then calls Try with TLS required. Try sets up one transfer: a
 * read callback feeds the message, a debug callback watches the server's answers for STARTTLS, and
 * a progress callback polls the cancel check. A second, plain attempt runs only when required TLS
 * failed, the server offered none and nothing was cancelled. FailureOf then maps the final code to
 * a MailFailure for the result and the log.
 */
#include "net/smtp_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/clock.h"

namespace tav {

namespace {

constexpr std::string_view kRoutine = "SendSmtpMail";

bool InitLibrary() {
  // Being a function-local static, curl_global_init runs once, and every later call returns its
  // first outcome.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Set up on the main thread before main, as libcurl asks.
[[maybe_unused]] const bool kLibraryReadyAtStart = InitLibrary();

// The message, and how many of its bytes libcurl has taken so far.
struct Upload {
  std::string text;
  size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  // Hands out at most one buffer of what is left. With a 10000-byte message and a 16384-byte
  // buffer, the first call copies 10000 and the next returns 0, which tells libcurl the upload is
  // done.
  const size_t n = std::min(size * count, upload->text.size() - upload->sent);
  std::memcpy(buffer, upload->text.data() + upload->sent, n);
  upload->sent += n;
  return n;
}

// Shared by the debug and progress callbacks of one attempt. cancelled points at the caller's
// check, which must outlive the transfer.
struct Exchange {
  const MailCancelCheck* cancelled = nullptr;
  bool tls_offered = false;
  bool stopped = false;
};

// Only the server's answers are looked at; what the client sends (the
// log-in among it) is never read or kept.
int WatchServer(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // Only incoming headers are the server's answers; returning 0 always lets the transfer go on.
  if (type != CURLINFO_HEADER_IN)
    return 0;
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view text(data, size);
  // Both the continued ("250-") and the last ("250 ") line of a multi-line EHLO answer are
  // matched, anywhere in the chunk.
  for (std::string_view line :
       {std::string_view("250-STARTTLS"), std::string_view("250 STARTTLS")}) {
    if (text.find(line) != std::string_view::npos)
      exchange->tls_offered = true;
  }
  return 0;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(user);
  // An empty std::function is never called. A nonzero return makes libcurl abort with
  // CURLE_ABORTED_BY_CALLBACK.
  if (*exchange->cancelled && (*exchange->cancelled)()) {
    exchange->stopped = true;
    return 1;
  }
  return 0;
}

std::string RfcDate() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const platform::SystemTime t = platform::GetSystemTime();
  char text[64];
  // Months count from 1 and weekdays from Sunday = 0, so month 1 gives index (1 + 11) % 12 = 0,
  // "Jan"; the modulos keep any value inside the tables.
  std::snprintf(text, sizeof text, "%s, %02u %s %04u %02u:%02u:%02u +0000",
                kDays[t.day_of_week % 7], unsigned{t.day}, kMonths[(t.month + 11) % 12],
                unsigned{t.year}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
  return text;
}

std::string Boundary() {
  std::random_device random;
  // Two random 8-digit hex words make it unlikely that the boundary occurs inside the body.
  return "=_tavrolin_" + IntToHex(random(), 8) + IntToHex(random(), 8);
}

// Transport codes decide first; only a code not listed here falls back on the server's answer
// code.
MailFailure FailureOf(CURLcode code, long smtp_code) {
  switch (code) {
    case CURLE_OK:
      return MailFailure::kNone;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return MailFailure::kUnsupported;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return MailFailure::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return MailFailure::kTimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
      return MailFailure::kCancelled;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return MailFailure::kInsecure;
    case CURLE_LOGIN_DENIED:
      return MailFailure::kRefused;
    default:
      break;
  }
  // The server said no with an error code; anything else is a connection
  // that ended or an answer that was no SMTP.
  return smtp_code >= 400 ? MailFailure::kRefused : MailFailure::kDropped;
}

// What one Try returns: libcurl's code, the server's last answer code, what the callbacks saw, and
// the error text.
struct Attempt {
  CURLcode code = CURLE_OK;
  long smtp_code = 0;
  bool tls_offered = false;
  bool stopped = false;
  std::string error;
};

Attempt Try(const SmtpServer& server,
            const std::string& message,
            const SmtpTimeLimits& limits,
            const MailCancelCheck& cancelled,
            const std::string& mail_from,
            const std::string& rcpt,
            curl_usessl use_ssl) {
  Attempt attempt;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    attempt.code = CURLE_FAILED_INIT;
    return attempt;
  }
  // libcurl writes a detailed message here on failure, so the buffer must live until
  // curl_easy_perform returns.
  char error[CURL_ERROR_SIZE] = {};
  // The upload starts at byte 0 for each attempt, so the plain retry sends the whole message
  // again.
  Upload upload{message, 0};
  Exchange exchange{&cancelled};
  curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
  const std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // With CURLUSESSL_ALL, a missing or failed STARTTLS ends the transfer with CURLE_USE_SSL_FAILED
  // rather than going on in plain text.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(use_ssl));
  if (!server.ca_file.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, server.ca_file.c_str());
  if (!server.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail_from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  // Keeps libcurl from using signals for its timeouts, which matters when this runs on a thread
  // other than the main one.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_ms));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_ms));
  // This limit takes whole seconds: 30000 ms gives (30000 + 999) / 1000 = 30, 1500 ms gives 2, and
  // 0 or less becomes 1.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   static_cast<long>(std::max(1, (limits.response_ms + 999) / 1000)));
  // VERBOSE is what makes libcurl call the debug function at all.
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, WatchServer);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &exchange);
  // The progress callback, and with it cancelling, runs only with NOPROGRESS off.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  attempt.code = curl_easy_perform(curl);
  // Read even after a failure: the last answer code lets FailureOf tell a refusal from a dropped
  // connection.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &attempt.smtp_code);
  attempt.tls_offered = exchange.tls_offered;
  attempt.stopped = exchange.stopped;
  // When libcurl left the buffer empty, the generic text of the code is used.
  attempt.error = error[0] != 0 ? error : curl_easy_strerror(attempt.code);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return attempt;
}

}  // namespace

MailResult SendSmtpMail(const SmtpServer& server,
                        const MailMessage& mail,
                        const SmtpTimeLimits& limits,
                        const MailCancelCheck& cancelled) {
  MailResult result;
  // A failed global init is remembered, so every call fails the same way without trying again.
  if (!InitLibrary()) {
    result.failure = MailFailure::kUnsupported;
    result.detail = "curl_global_init fail";
    XLog::Error(kRoutine, result.detail);
    return result;
  }
  // Composed once, so both attempts send the same boundary and date.
  const std::string message = ComposeMail(mail, Boundary(), RfcDate());
  const std::string mail_from = "<" + HeaderSafe(mail.from_address) + ">";
  const std::string rcpt = "<" + HeaderSafe(mail.to_address) + ">";
  // TLS is required first; only a server that did not offer it is asked
  // again without.
  Attempt attempt = Try(server, message, limits, cancelled, mail_from, rcpt, CURLUSESSL_ALL);
  result.tls_offered = attempt.tls_offered;
  bool secured = true;
  // When STARTTLS was seen, the upgrade itself failed; then no plain retry is made and the failure
  // stays kInsecure.
  if (attempt.code == CURLE_USE_SSL_FAILED && !attempt.tls_offered && !attempt.stopped) {
    XLog::Log(kRoutine, "The server offers no STARTTLS; sending without TLS");
    attempt = Try(server, message, limits, cancelled, mail_from, rcpt, CURLUSESSL_NONE);
    secured = false;
  }
  result.smtp_code = static_cast<int>(attempt.smtp_code);
  result.failure = FailureOf(attempt.code, attempt.smtp_code);
  // The progress callback's flag outranks the code, so a stopped exchange always reports
  // kCancelled.
  if (attempt.stopped)
    result.failure = MailFailure::kCancelled;
  // Set only when the mail actually went; a plain retry leaves it false.
  result.secured = result.ok() && secured;
  const std::string where = server.host + ":" + std::to_string(server.port);
  if (result.ok()) {
    XLog::Log(kRoutine, "Sent through " + where + (result.secured ? " over TLS" : " without TLS"));
  } else {
    // The library's text is kept only for a failure.
    result.detail = attempt.error;
    XLog::Error(kRoutine, "curl_easy_perform fail", static_cast<int32_t>(attempt.code),
                where + ", SMTP " + std::to_string(attempt.smtp_code) + ", " + result.detail);
  }
  return result;
}

}  // namespace tav

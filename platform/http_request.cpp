/*
 * Runs one HTTP transfer on a libcurl easy handle, driven by a private multi handle that the
 * object steps itself. Start creates both handles, applies the options and attaches them. Send
 * steps until the final response's headers arrive. Read then drains the body from the pending_
 * buffer, and Receive streams it to a caller's sink. The static callbacks OnHeader and OnBody
 * forward into HeaderLine and Body, which record the status, length, range and last activity time
 * that CheckReadTimeout watches. Fail and Finish both mark the transfer done and detach it, and
 * whichever failure is recorded first is the one that stays.
 */
#include "platform/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>

#include "platform/text.h"

namespace tav {

namespace {

// Caps each curl_multi_poll wait, so the read timeout is checked at least every 200 ms even when
// no socket wakes the poll.
constexpr int kLongestPollMs = 200;

// Uses the steady clock, so changing the wall clock cannot trigger or hold off a timeout.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The function-local static runs curl_global_init only once; every later call returns that first
// result.
bool InitLibrary() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// libcurl is set up before main, on the main thread, as it asks to be: set up
// first on a worker thread, OpenSSL leaves that thread's error state behind
// when the thread ends.
[[maybe_unused]] const bool kLibraryReadyAtStart = InitLibrary();

// CURLE_OPERATION_TIMEDOUT maps to a connect timeout here because Finish handles a timeout that
// happens after connecting before it calls this.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return HttpFailure::kNone;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::kBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::kConnectTimeout;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      return HttpFailure::kClosedEarly;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return HttpFailure::kConnectionReset;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return HttpFailure::kSecure;
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailure::kCancelled;
    default:
      return HttpFailure::kOther;
  }
}

// Header texts without the blanks and control characters around them.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

// A decimal number that is the whole text, else the fallback.
int64_t Decimal(std::string_view text, int64_t fallback) {
  int64_t value = 0;
  // Only a number spanning the whole text is taken: "12a", " 12" and out-of-range values all give
  // the fallback.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "bytes 500-999/1000" gives 500.
int64_t RangeStart(std::string_view value) {
  const std::string_view text = Trimmed(value);
  if (!StartsWithIgnoreCase(text, "bytes "))
    return -1;
  const size_t dash = text.find('-');
  return dash == std::string_view::npos ? -1 : Decimal(Trimmed(text.substr(6, dash - 6)), -1);
}

}  // namespace

// Checks the address with libcurl's URL parser alone, without any network access.
bool IsValidUrl(const std::string& url) {
  CURLU* parsed = curl_url();
  const bool valid = parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(parsed);
  return valid;
}

HttpRequest::HttpRequest(HttpRequestOptions options) : options_(std::move(options)) {}

HttpRequest::~HttpRequest() {
  // The easy handle is removed from the multi handle before either one is cleaned up.
  Detach();
  if (easy_)
    curl_easy_cleanup(easy_);
  if (multi_)
    curl_multi_cleanup(multi_);
  if (header_list_)
    curl_slist_free_all(header_list_);
  if (mime_)
    curl_mime_free(mime_);
}

void HttpRequest::Detach() {
  if (attached_)
    curl_multi_remove_handle(multi_, easy_);
  attached_ = false;
}

bool HttpRequest::SetOptions() {
  // Validating first means a bad address fails as kBadUrl before any option is set or the transfer
  // is attached.
  if (!IsValidUrl(options_.url)) {
    Fail(HttpFailure::kBadUrl, "invalid address: " + options_.url);
    return false;
  }
  curl_easy_setopt(easy_, CURLOPT_URL, options_.url.c_str());
  // Both the first request and every redirect are limited to http and https.
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes its detailed error text here, and Finish prefers that text when it is not
  // empty.
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
  // Passing this as the user data lets the static callbacks cast back to this request.
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, options_.buffer_size);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options_.connect_timeout_ms));
  curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (options_.low_speed_bytes_per_second > 0 && options_.low_speed_seconds > 0) {
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_bytes_per_second);
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, options_.low_speed_seconds);
  }
  if (options_.total_timeout_ms > 0)
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout_ms));
  if (!options_.agent.empty())
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, options_.agent.c_str());
  if (options_.max_redirects > 0) {
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, options_.max_redirects);
  }
  if (options_.head)
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  // A range_from of 500 gives "500-", which asks for byte 500 to the end. A negative value sends
  // no range at all.
  const std::string range = std::to_string(options_.range_from) + "-";
  if (options_.range_from >= 0)
    curl_easy_setopt(easy_, CURLOPT_RANGE, range.c_str());
  for (const std::string& header : options_.headers) {
    // The list lives in header_list_ and is freed only in the destructor, so it lasts as long as
    // the easy handle.
    header_list_ = curl_slist_append(header_list_, header.c_str());
  }
  if (header_list_)
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);
  if (const HttpFormFile* form = options_.form_file) {
    mime_ = curl_mime_init(easy_);
    curl_mimepart* part = curl_mime_addpart(mime_);
    curl_mime_name(part, form->part_name.c_str());
    curl_mime_filename(part, form->file_name.c_str());
    curl_mime_type(part, form->content_type.c_str());
    curl_mime_data(part, form->content.data(), form->content.size());
    curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
  }
  // An empty proxy text makes libcurl ignore the proxy environment variables.
  if (options_.proxy_mode == ProxyMode::kDirect)
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  if (options_.proxy_mode == ProxyMode::kNamed) {
    curl_easy_setopt(easy_, CURLOPT_PROXY, options_.proxy.c_str());
    if (!options_.proxy_user.empty()) {
      curl_easy_setopt(easy_, CURLOPT_PROXYUSERNAME, options_.proxy_user.c_str());
      curl_easy_setopt(easy_, CURLOPT_PROXYPASSWORD, options_.proxy_password.c_str());
    }
  }
  return true;
}

bool HttpRequest::Start() {
  // A second call creates nothing new and reports the first call's outcome, so Send, Read and
  // Receive can each call Start.
  if (started_)
    return failure_ == HttpFailure::kNone;
  started_ = true;
  InitLibrary();
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  if (!easy_ || !multi_) {
    Fail(HttpFailure::kOther, "cannot create a transfer");
    return false;
  }
  if (!SetOptions())
    return false;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    Fail(HttpFailure::kOther, "cannot start the transfer");
    return false;
  }
  attached_ = true;
  last_activity_ms_ = NowMs();
  return true;
}

// One round: let libcurl work, finish on its done message, check the read timeout, then poll for
// socket activity.
void HttpRequest::Step() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE)
      Finish(message->data.result);
  }
  if (done_)
    return;
  CheckReadTimeout();
  if (done_)
    return;
  // With a 30000 ms read timeout and 29950 ms of silence, left is 50, so the poll waits 50 ms. A
  // negative value is clamped to 1 and a large one to kLongestPollMs.
  const int64_t left = last_activity_ms_ + options_.read_timeout_ms - NowMs();
  const int wait = static_cast<int>(std::clamp<int64_t>(left, 1, kLongestPollMs));
  curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
}

// The read timeout starts once connected; until then the connect timeout,
// which libcurl enforces, decides.
void HttpRequest::CheckReadTimeout() {
  // The first time a connect time is reported, the activity clock restarts, so time spent
  // connecting does not count against the read timeout.
  if (!connected_) {
    curl_off_t connect_us = 0;
    curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connect_us);
    if (connect_us <= 0)
      return;
    connected_ = true;
    last_activity_ms_ = std::max(last_activity_ms_, NowMs());
    return;
  }
  if (NowMs() - last_activity_ms_ <= options_.read_timeout_ms)
    return;
  Fail(HttpFailure::kReadTimeout,
       "no data for " + std::to_string(options_.read_timeout_ms) + " ms");
}

void HttpRequest::Finish(int curl_code) {
  const auto result = static_cast<CURLcode>(curl_code);
  done_ = true;
  Detach();
  // A failure recorded earlier (read timeout, too large) is kept, and libcurl's result from the
  // abort it caused is ignored.
  if (failure_ != HttpFailure::kNone)
    return;
  // The sink refused data, so Body returned 0 and libcurl ended with a write error; that is
  // reported as a cancellation instead.
  if (sink_declined_) {
    Fail(HttpFailure::kCancelled, "cancelled");
  } else if (result == CURLE_OPERATION_TIMEDOUT && connected_) {
    // The low-speed or total limit, once connected: the answer was too slow.
    Fail(HttpFailure::kReadTimeout, error_buffer_[0] ? error_buffer_ : "too slow");
  } else if (result != CURLE_OK) {
    Fail(FailureOf(result), error_buffer_[0] ? error_buffer_ : curl_easy_strerror(result));
  }
}

void HttpRequest::Fail(HttpFailure failure, std::string text) {
  failure_ = failure;
  error_text_ = std::move(text);
  done_ = true;
  Detach();
}

// Returning the full size lets the transfer go on; libcurl aborts if it gets any other count.
size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  static_cast<HttpRequest*>(self)->HeaderLine(std::string(data, size * count));
  return size * count;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  return static_cast<HttpRequest*>(self)->Body(data, size * count);
}

void HttpRequest::HeaderLine(std::string line) {
  last_activity_ms_ = NowMs();
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  // Every status line, including those of redirects and 1xx interim answers, resets the
  // per-response state. For example, "HTTP/1.1 206 Partial" has its space at 8, and the three
  // characters from 9 give 206.
  if (line.starts_with("HTTP/")) {
    status_line_ = line;
    const size_t space = line.find(' ');
    status_ = space == std::string::npos
                  ? 0
                  : static_cast<int>(Decimal(std::string_view(line).substr(space + 1, 3), 0));
    content_length_ = range_start_ = -1;
    has_location_ = headers_final_ = false;
    return;
  }
  // A blank line ends one response's headers. A redirect that libcurl will follow only counts
  // toward redirects_, and a 1xx answer never becomes final.
  if (line.empty()) {
    const bool followed = has_location_ && IsRedirect(status_) && options_.max_redirects > 0 &&
                          redirects_ < options_.max_redirects;
    if (followed) {
      ++redirects_;
    } else if (status_ >= 200) {
      headers_final_ = true;
    }
    return;
  }
  const size_t colon = line.find(':');
  if (colon == std::string::npos)
    return;
  const std::string name = ToLowerAscii(Trimmed(std::string_view(line).substr(0, colon)));
  const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
  if (name == "content-length")
    content_length_ = Decimal(value, -1);
  if (name == "content-range")
    range_start_ = RangeStart(value);
  if (name == "location")
    has_location_ = true;
}

size_t HttpRequest::Body(const char* data, size_t size) {
  last_activity_ms_ = NowMs();
  body_bytes_ += static_cast<int64_t>(size);
  // A negative max_body_bytes means no limit. done_ is left unset here: the 0 return makes libcurl
  // end the transfer, and Finish then keeps kTooLarge.
  if (options_.max_body_bytes >= 0 && body_bytes_ > options_.max_body_bytes) {
    failure_ = HttpFailure::kTooLarge;
    error_text_ = "the answer is larger than " + std::to_string(options_.max_body_bytes) + " bytes";
    return 0;  // libcurl ends the transfer
  }
  if (sink_) {
    if ((*sink_)(data, size))
      return size;
    sink_declined_ = true;
    return 0;
  }
  // With no sink attached, the body collects in pending_ for Read.
  pending_.append(data, size);
  return size;
}

bool HttpRequest::Send() {
  if (!Start())
    return false;
  // Stops at the final headers, so the body can still be taken by Read or Receive afterwards.
  while (!headers_final_ && !done_)
    Step();
  // A body that failed after the headers is the reader's concern.
  if (headers_final_)
    return true;
  if (failure_ == HttpFailure::kNone)
    Fail(HttpFailure::kClosedEarly, "the server sent no answer");
  return false;
}

bool HttpRequest::Read(char* buffer, size_t size, size_t* got) {
  *got = 0;
  if (!started_ && !Send())
    return false;
  // Restarting the clock keeps the time the caller spent between reads from counting as silence.
  if (pending_offset_ >= pending_.size() && !done_) {
    last_activity_ms_ = NowMs();
    while (pending_offset_ >= pending_.size() && !done_)
      Step();
  }
  if (pending_offset_ < pending_.size()) {
    *got = std::min(size, pending_.size() - pending_offset_);
    std::memcpy(buffer, pending_.data() + pending_offset_, *got);
    pending_offset_ += *got;
    // Once the buffer is fully consumed it is emptied, so pending_ does not keep growing over a
    // long body.
    if (pending_offset_ == pending_.size()) {
      pending_.clear();
      pending_offset_ = 0;
    }
    return true;
  }
  // With nothing left and the transfer done, true with *got 0 means the end of the body; false
  // means a failure.
  return failure_ == HttpFailure::kNone;
}

bool HttpRequest::Receive(const BodySink& sink) {
  if (!Start())
    return false;
  // Body already buffered by Send or Read goes to the sink first, so the sink sees the bytes in
  // their order.
  if (pending_offset_ < pending_.size()) {
    const bool more = sink(pending_.data() + pending_offset_, pending_.size() - pending_offset_);
    pending_.clear();
    pending_offset_ = 0;
    if (!more) {
      Fail(HttpFailure::kCancelled, "cancelled");
      return false;
    }
  }
  // The sink is attached only during this loop; afterwards Body returns to buffering.
  sink_ = &sink;
  last_activity_ms_ = NowMs();
  while (!done_)
    Step();
  sink_ = nullptr;
  return failure_ == HttpFailure::kNone;
}

}  // namespace tav

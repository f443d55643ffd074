/*
 * Builds an SMTP message as one CR LF text. User text goes through HeaderSafe for header values
 * and through HtmlBody for the body. The body is always base64 HTML in UTF-8. It stands alone, or
 * comes first in a multipart/mixed message whose second part carries the attachment. Base64 feeds
 * both the line-wrapped parts and RFC 2047 encoded words.
 */
#include "net/mail_message.h"

#include <cstdint>

namespace tav {

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each whole 3-byte group packs 24 bits into n and emits four 6-bit digits; "Man" gives
  // 0x4D616E, then "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) |
                       (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kBase64Digits[(n >> 18) & 63];
    out += kBase64Digits[(n >> 12) & 63];
    out += kBase64Digits[(n >> 6) & 63];
    out += kBase64Digits[n & 63];
  }
  // One or two leftover bytes are zero-padded: one byte yields two digits and "==", two bytes
  // yield three digits and "=".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2)
      n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kBase64Digits[(n >> 18) & 63];
    out += kBase64Digits[(n >> 12) & 63];
    out += rest == 2 ? kBase64Digits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool IsPlainAscii(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Controls, DEL and every byte above 0x7E (so any UTF-8 sequence) make the text not plain.
    if (u < 0x20 || u > 0x7E)
      return false;
  }
  return true;
}

// "Name" <address>, the name encoded when it needs to be.
std::string Mailbox(std::string_view name, std::string_view address) {
  const std::string safe_address = HeaderSafe(address);
  const std::string safe_name = HeaderSafe(name);
  if (safe_name.empty())
    return "<" + safe_address + ">";
  std::string shown = EncodeHeaderWord(safe_name);
  if (shown == safe_name) {
    std::string quoted;
    for (char c : safe_name) {
      if (c == '"' || c == '\\')
        quoted += '\\';
      quoted += c;
    }
    shown = "\"" + quoted + "\"";
  }
  return shown + " <" + safe_address + ">";
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlBody(std::string_view text) {
  std::string out;
  size_t start = 0;
  // The <= gives a text ending in "\n" a final empty line, so "a\n" becomes "a<br>\r\n"; empty
  // text gives empty output.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR before the LF is dropped, so "\r\n" and "\n" give the same break.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (start > 0)
      out += "<br>\r\n";
    out += EscapeHtml(line);
    start = end + 1;
  }
  return out;
}

std::string HeaderSafe(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, keeping UTF-8 text; only C0 controls and DEL are removed.
    if (u >= 0x20 && u != 0x7F)
      out += c;
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  const std::string all = Base64(bytes);
  std::string out;
  // Every chunk, the shorter last one included, ends in CR LF; empty input yields empty text.
  for (size_t i = 0; i < all.size(); i += 76) {
    out += all.substr(i, 76);
    out += "\r\n";
  }
  return out;
}

std::string EncodeHeaderWord(std::string_view text) {
  if (IsPlainAscii(text))
    return std::string(text);
  return "=?UTF-8?B?" + Base64(text) + "?=";
}

std::string ComposeMail(const MailMessage& mail, std::string_view boundary, std::string_view date) {
  std::string m;
  m += "From: " + Mailbox(mail.from_name, mail.from_address) + "\r\n";
  m += "To: " + Mailbox("", mail.to_address) + "\r\n";
  m += "Subject: " + EncodeHeaderWord(HeaderSafe(mail.subject)) + "\r\n";
  m += "Date: " + HeaderSafe(date) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  const std::string html_headers =
      "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n";
  const std::string html = "<html><body>" + HtmlBody(mail.body_text) + "</body></html>\r\n";
  // Without an attachment the message is one HTML part, and boundary goes unused.
  if (mail.attachment_bytes.empty()) {
    m += html_headers + "\r\n" + Base64Lines(html);
    return m;
  }
  const std::string b(boundary);
  const std::string name = HeaderSafe(mail.attachment_name);
  // A preamble line follows the headers; the HTML and attachment parts each open with "--" plus
  // boundary, and "--boundary--" closes the message.
  m += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
  m += "This is a multi-part message in MIME format.\r\n";
  m += "--" + b + "\r\n" + html_headers + "\r\n" + Base64Lines(html);
  m += "--" + b + "\r\n";
  m += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
  m += Base64Lines(mail.attachment_bytes);
  m += "--" + b + "--\r\n";
  return m;
}

}  // namespace tav

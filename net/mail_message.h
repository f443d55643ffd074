// A mail as it goes over SMTP: the headers and an HTML body, with one file
// attached when there is one. Everything the user typed is made safe here:
// the body's text is escaped for HTML, so a comment shows as typed and adds
// no markup to the mail; names and addresses lose every line break and
// control character, so they cannot add header lines or SMTP commands.
#pragma once

#include <string>
#include <string_view>

namespace tav {

struct MailMessage {
  std::string from_name;
  std::string from_address;
  std::string to_address;
  std::string subject;
  std::string body_text;         // plain text; lines end in "\n" or "\r\n"
  std::string attachment_name;   // the file name the mail gives it
  std::string attachment_bytes;  // empty: no attachment
};

// The text shown as it is in HTML: & < > " ' become entities.
std::string EscapeHtml(std::string_view text);
// The body's HTML: the escaped text, each line break a "<br>".
std::string HtmlBody(std::string_view text);
// A header value or address with its control characters (line breaks
// among them) removed.
std::string HeaderSafe(std::string_view text);
// Base64 in lines of 76 characters, each ending in CR LF.
std::string Base64Lines(std::string_view bytes);
// An RFC 2047 encoded word ("=?UTF-8?B?...?=") unless the text is plain
// printable ASCII.
std::string EncodeHeaderWord(std::string_view text);

// The whole message with CR LF line ends: "text/html" in UTF-8, or
// "multipart/mixed" with the HTML part and the attachment when there is one.
// boundary separates the parts; date is the Date header's value.
std::string ComposeMail(const MailMessage& mail, std::string_view boundary, std::string_view date);

}  // namespace tav

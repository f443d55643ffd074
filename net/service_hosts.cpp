/*
 * Gives the service and download hosts from the product values, and the fallback for a name that
 * cannot be resolved. FallbackHost builds its table again on every call. It uses the HostFallbacks
 * text when that value was set, else the built-in chain, and returns the replacement of the first
 * row whose lowercased name matches.
 */
#include "net/service_hosts.h"

#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/text_utils.h"

namespace tav {

namespace {

using FallbackTable = std::vector<std::pair<std::string, std::string>>;

// Rows split on ';', and each row splits on its first '='. Rows with no '=', or with an empty side
// after trimming, are skipped, and only the name is lowercased: " A.b = x " gives ("a.b", "x").
FallbackTable ParseFallbacks(std::string_view text) {
  FallbackTable table;
  for (const std::string& row : Split(text, ';')) {
    const size_t equals = row.find('=');
    if (equals == std::string::npos)
      continue;
    const std::string from = Trim(row.substr(0, equals));
    const std::string to = Trim(row.substr(equals + 1));
    if (!from.empty() && !to.empty())
      table.emplace_back(ToLowerAscii(from), to);
  }
  return table;
}

// The middle row chains the rows: a first service address that cannot be reached falls back to the
// second.
FallbackTable BuiltInFallbacks(const std::string& service, const std::string& download) {
  return {{ToLowerAscii(service), std::string(kFirstServiceAddress)},
          {ToLowerAscii(kFirstServiceAddress), std::string(kSecondServiceAddress)},
          {ToLowerAscii(download), std::string(kDownloadAddress)}};
}

}  // namespace

std::string ServiceHost() {
  return GetProductValues().service_host;
}

std::string DownloadHost() {
  return GetProductValues().download_host;
}

std::string FallbackHost(std::string_view host) {
  const ProductValues& values = GetProductValues();
  // A HostFallbacks value that is set but has no usable rows gives an empty table, so no host has
  // a fallback.
  const FallbackTable table = values.host_fallbacks_set
                                  ? ParseFallbacks(values.host_fallbacks)
                                  : BuiltInFallbacks(values.service_host, values.download_host);
  const std::string key = ToLowerAscii(host);
  // When a name repeats, the first row wins.
  for (const auto& [from, to] : table) {
    if (from == key)
      return to;
  }
  return {};
}

}  // namespace tav

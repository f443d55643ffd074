/*
 * Lists the configured addresses, each with the product whose name its page should contain. It
 * checks one address by fetching it through the given function and searching the lines for that
 * name.
 */
#include "ui/url_check.h"

#include "core/core_params.h"
#include "core/text_utils.h"
#include "net/internet.h"
#include "platform/text.h"

namespace tav {

std::vector<UrlToCheck> ConfiguredUrls(const ProductValues& product) {
  const std::string self(kProductName);
  std::vector<UrlToCheck> urls = {
      {"HomePageURL", product.home_page_url, self},
      {"SupportURL", product.support_url, self},
      {"UninstallURL", product.uninstall_url, self},
      {"AfterInstallURL", product.after_install_url, self},
  };
  // The companion product's four addresses join only when its offer is on. They are checked for
  // its name as read, not this program's.
  if (product.use_ads) {
    const std::string& other = product.ads_name_as_read;
    urls.push_back({"AdsDownloadURL", product.ads_download_url, other});
    urls.push_back({"AdsBuyNowURL", product.ads_buy_now_url, other});
    urls.push_back({"AdsDownloadURL2", product.ads_download_url2, other});
    urls.push_back({"AdsBuyNowURL2", product.ads_buy_now_url2, other});
  }
  return urls;
}

PageFetch InternetPageFetch() {
  return [](const std::string& url, std::vector<std::string>* lines) {
    return LoadInternetPageByUrl(url, lines, kUrlCheckTimeoutMs, nullptr);
  };
}

namespace {

// Does a case-insensitive (ASCII) substring search, line by line. An empty product name never
// matches, so that address fails.
bool PageNames(const std::vector<std::string>& page, const std::string& product) {
  if (product.empty())
    return false;
  const std::string wanted = ToLowerAscii(product);
  for (const std::string& line : page) {
    if (ToLowerAscii(line).find(wanted) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

UrlCheckResult CheckUrl(const UrlToCheck& url, const PageFetch& fetch) {
  UrlCheckResult result;
  std::string failure;
  // The checks run in this order and the first failure wins, so fetch is never called for an empty
  // or untrimmed address.
  if (url.address.empty())
    failure = " URL is empty";
  else if (Trim(url.address) != url.address)
    failure = " URL is not trimmed";
  else if (!fetch(url.address, &result.page))
    failure = " Cannot open the URL";
  else if (!PageNames(result.page, url.product))
    failure = " Cannot find program's name";
  result.success = failure.empty();
  // For example "FAILED    HomePageURL    <address>    for    <product> Cannot open the URL". The
  // page is kept in the result even when the name is not found.
  result.line = std::string(result.success ? "SUCCESS    " : "FAILED    ") + url.name + "    " +
                url.address + "    for    " + url.product + failure;
  return result;
}

}  // namespace tav

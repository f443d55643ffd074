// The page addresses the program is configured with, against tavrolin-service
// on 127.0.0.1: the debug aid that checks each one, and the after-install
// page a first start loads silently.
#include <gtest/gtest.h>

#include "core/main_thread.h"
#include "core/worker_thread.h"
#include "tests/net/transport_fixture.h"
#include "ui/after_install_page.h"
#include "ui/url_check.h"

namespace tav::testing {
namespace {

class PageAddressesTest : public TransportTest {
 protected:
  // The main loop runs until no worker thread is left, so the queued results and logs of a
  // background load are in place before the checks.
  void WaitForWorkers() {
    MainThread::RunLoop([] { return RunningWorkers() == 0; });
  }
};

TEST_F(PageAddressesTest, EachAddressIsCheckedForItsProductsName) {
  content_.AddFile("downloads/home.html", "<html>\n<h1>Welcome to TAVROLIN</h1>\n</html>\n");
  content_.AddFile("downloads/other.html", "<html>\n<h1>Another product</h1>\n</html>\n");
  const std::string home = service_->url("/downloads/home.html");
  const std::string other = service_->url("/downloads/other.html");
  // One row per configured address, with the result it must give. fetched says whether the page's
  // text was received.
  struct Row {
    UrlToCheck url;
    bool success;
    std::string line;
    bool fetched = true;  // the page's text came
  };
  const Row rows[] = {
      {{"HomePageURL", home, "Tavrolin"},
       true,
       "SUCCESS    HomePageURL    " + home + "    for    Tavrolin"},
      {{"SupportURL", "", "Tavrolin"},
       false,
       "FAILED    SupportURL        for    Tavrolin URL is empty",
       false},
      {{"UninstallURL", home + " ", "Tavrolin"},
       false,
       "FAILED    UninstallURL    " + home + "     for    Tavrolin URL is not trimmed",
       false},
      {{"AfterInstallURL", "http://127.0.0.1:1/thank-you", "Tavrolin"},
       false,
       "FAILED    AfterInstallURL    http://127.0.0.1:1/thank-you    for    Tavrolin Cannot open "
       "the "
       "URL",
       false},
      {{"AdsDownloadURL", other, "Tavrolin"},
       false,
       "FAILED    AdsDownloadURL    " + other + "    for    Tavrolin Cannot find program's name"},
      {{"AdsBuyNowURL", other, "Another Product"},
       true,
       "SUCCESS    AdsBuyNowURL    " + other + "    for    Another Product"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const UrlCheckResult result = CheckUrl(row.url, InternetPageFetch());
    EXPECT_EQ(result.success, row.success);
    EXPECT_EQ(result.line, row.line);
    // A page that was fetched but lacks the product's name still has its text: fetched stays true
    // for that row.
    EXPECT_EQ(!result.page.empty(), row.fetched);
  }
}

TEST_F(PageAddressesTest, TheCompanionsAddressesAreCheckedOnlyWhenItsOfferIsOn) {
  ProductValues product;
  product.home_page_url = "http://home";
  product.ads_name_as_read = "Cleaner";
  product.ads_download_url = "http://cleaner";
  // With the companion offer off, only four addresses are configured. Setting use_ads doubles this
  // to eight.
  EXPECT_EQ(ConfiguredUrls(product).size(), 4u);
  product.use_ads = true;
  const std::vector<UrlToCheck> urls = ConfiguredUrls(product);
  ASSERT_EQ(urls.size(), 8u);
  EXPECT_EQ(urls[0].name, "HomePageURL");
  EXPECT_EQ(urls[0].product, "Tavrolin");
  // The companion's addresses start at index 4. Their product is the name read for the companion,
  // not the program's own name.
  EXPECT_EQ(urls[4].name, "AdsDownloadURL");
  EXPECT_EQ(urls[4].address, "http://cleaner");
  EXPECT_EQ(urls[4].product, "Cleaner");
}

TEST_F(PageAddressesTest, TheFirstStartLoadsTheAfterInstallPageSilentlyOnce) {
  content_.AddFile("downloads/thank-you.html", "<html>Thank you</html>\n");
  ProductValues product;
  // The query string is part of the address. The access log is looked up by path alone.
  product.after_install_url = service_->url("/downloads/thank-you.html?pd=7");
  // With 2 as the second argument nothing is loaded and false is returned. Only 1 starts the load.
  EXPECT_FALSE(OpenAfterInstallPage(product, 2));
  ASSERT_TRUE(OpenAfterInstallPage(product, 1));
  WaitForWorkers();
  // The service must have logged exactly one request for the page, made with the fixed user agent.
  const std::vector<AccessLine> access = AccessFor("/downloads/thank-you.html", 1);
  ASSERT_EQ(access.size(), 1u);
  EXPECT_EQ(access[0].agent, "Mozilla/5.0 (compatible; Indy Library)");
  // A successful load writes no OpenHiddenLink entry. A failed one logs the error with the
  // address, as the second half shows.
  EXPECT_FALSE(HasLog("OpenHiddenLink")) << LogText();

  product.after_install_url = "http://127.0.0.1:1/thank-you";
  ASSERT_TRUE(OpenAfterInstallPage(product, 1));
  WaitForWorkers();
  EXPECT_TRUE(HasLog("OpenHiddenLink MESS: Common error: http://127.0.0.1:1/thank-you "))
      << LogText();
}

}  // namespace
}  // namespace tav::testing

// Which stack serves a request: the primary stack first, the secondary one
// after a failure, the primary one given up for the run by its counters,
// the host fallback when a name cannot be resolved.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "net/service_hosts.h"
#include "net/transport_state.h"
#include "tests/net/transport_fixture.h"

namespace tav::testing {
namespace {

// The page every test requests and every fault rule matches on.
constexpr const char* kPagePath = "/rpc/getlastupdatecxw";
// An empty label fails in the resolver itself: no query leaves the machine.
constexpr const char* kUnresolvable = "service..tavrolin.test";

class StackRoutingTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    // The tests expect the page to return the single line {"date":"2024-05-01"}.
    content_.AddDatabase("64", "7", "2024-05-01");
  }
  bool Page(const std::string& page_host, std::vector<std::string>* lines) {
    return XInternet::LoadInternetPage(kServiceAgent, page_host, kPagePath, 5000, nullptr, false,
                                       lines);
  }
  // Gives the unresolvable name the service's port, so that the fallback setting maps it onto the
  // service.
  std::string Unresolvable() const {
    return std::string(kUnresolvable) + ":" + std::to_string(service_->port());
  }
};

TEST_F(StackRoutingTest, AFailureOnThePrimaryStackIsRetriedOnTheSecondary) {
  // With "times" 1, only the first matching request gets the 500, so the retry on the secondary
  // stack succeeds.
  Faults({{{"path", kPagePath}, {"status", 500}, {"times", 1}}});
  std::vector<std::string> lines;
  ASSERT_TRUE(Page(host(), &lines)) << LogText();
  EXPECT_EQ(lines, std::vector<std::string>{R"({"date":"2024-05-01"})"});
  EXPECT_TRUE(
      HasLog("ERROR (): XInternet.LoadInternetDataIndy MESS: IdHTTP.Get fail: 0 PARAMS: "
             "EIdHTTPProtocolException: HTTP/1.1 500 Internal Server Error"))
      << LogText();
  EXPECT_TRUE(HasLog(": XInternet.LoadInternetData PARAMS: begin with: " + host() + kPagePath +
                     ", Force=True"));
  // One failure is counted on the primary stack and one success on the secondary.
  EXPECT_EQ(Transport().indy_failure, 1);
  EXPECT_EQ(Transport().wininet_success, 1);
}

// Every primary transfer fails while the secondary one reads the error body
// as a page: after six failures without a success the primary stack is
// given up, and the call that gives it up is not retried.
TEST_F(StackRoutingTest, SixPrimaryFailuresAfterASecondarySuccessGiveThePrimaryStackUp) {
  // Without "times", every request to the page is answered with 500.
  Faults({{{"path", kPagePath}, {"status", 500}}});
  std::vector<std::string> lines;
  // Calls one to five still succeed because the secondary stack reads the 500 body as page text.
  for (int call = 1; call <= 5; ++call) {
    EXPECT_TRUE(Page(host(), &lines)) << "call " << call << "\n" << LogText();
    EXPECT_TRUE(Transport().indy_enabled) << "call " << call;
  }
  // The sixth failure disables the primary stack, and that call is not retried, so it fails and
  // the output lines are cleared.
  EXPECT_FALSE(Page(host(), &lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(Transport().indy_enabled);
  EXPECT_TRUE(HasLog(": XInternet.LoadInternetDataIndy PARAMS: Disabling Indy, IndyTimeout"))
      << LogText();
  EXPECT_EQ(CountLog(": XInternet.LoadInternetDataIndy PARAMS: begin with"), 6);

  // After faults are cleared, the primary stack stays skipped: its attempt count remains 6, and
  // there is exactly one Force=False attempt.
  ASSERT_TRUE(service_->ClearFaults());
  EXPECT_TRUE(Page(host(), &lines));
  EXPECT_EQ(CountLog(": XInternet.LoadInternetDataIndy PARAMS: begin with"), 6);
  EXPECT_EQ(CountLog(", Force=False"), 1) << LogText();
}

TEST_F(StackRoutingTest, NoRetryOnTheSecondaryStackAfterSixOfItsFailures) {
  // Presets the secondary counter at the limit, so its retry is refused before any attempt is
  // logged.
  Transport().wininet_failure = 6;
  Faults({{{"path", kPagePath}, {"status", 500}, {"times", 1}}});
  std::vector<std::string> lines;
  EXPECT_FALSE(Page(host(), &lines));
  EXPECT_FALSE(HasLog(": XInternet.LoadInternetData PARAMS: begin with")) << LogText();
}

TEST_F(StackRoutingTest, AnUnresolvableHostIsTriedUnderItsFallback) {
  // A "from=to" entry; LoadProductValues runs again because SetUp loaded the values before this
  // setting existed.
  SetSetting("HostFallbacks", Unresolvable() + "=" + host());
  LoadProductValues();
  std::vector<std::string> lines;
  ASSERT_TRUE(Page(Unresolvable(), &lines)) << LogText();
  EXPECT_EQ(lines, std::vector<std::string>{R"({"date":"2024-05-01"})"});
  // The requested name is logged first, then the primary stack's attempt under the fallback host;
  // the secondary stack is never used.
  EXPECT_TRUE(HasLog("begin with: " + Unresolvable() + kPagePath));
  EXPECT_TRUE(HasLog(": XInternet.LoadInternetDataIndy PARAMS: begin with: " + host() + kPagePath));
  EXPECT_FALSE(HasLog(": XInternet.LoadInternetData PARAMS: begin with"));
}

// The fallback attempt takes the normal course, the secondary stack included.
TEST_F(StackRoutingTest, TheFallbackAttemptIsRetriedOnTheSecondaryStackToo) {
  SetSetting("HostFallbacks", Unresolvable() + "=" + host());
  LoadProductValues();
  Faults({{{"path", kPagePath}, {"status", 500}, {"times", 1}}});
  std::vector<std::string> lines;
  ASSERT_TRUE(Page(Unresolvable(), &lines)) << LogText();
  EXPECT_TRUE(HasLog(": XInternet.LoadInternetData PARAMS: begin with: " + host() + kPagePath +
                     ", Force=True"))
      << LogText();
}

TEST_F(StackRoutingTest, AnUnresolvableHostWithoutFallbackFailsOnBothStacks) {
  // Prefilled so that the test shows a failed call empties the output.
  std::vector<std::string> lines = {"old"};
  EXPECT_FALSE(Page(Unresolvable(), &lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(
      HasLog("ERROR (): XInternet.LoadInternetDataIndy MESS: IdHTTP.Get not resolved: 0 "
             "PARAMS: EIdSocketError: Socket Error # 11001"))
      << LogText();
  EXPECT_TRUE(HasLog("HttpSendRequest fail 2: " + Unresolvable() + kPagePath)) << LogText();
  EXPECT_TRUE(HasLog("LAST_ERR (12007")) << LogText();
  // The resolver failure is not counted against the primary stack, but the secondary stack counts
  // it.
  EXPECT_EQ(Transport().indy_failure, 0);
  EXPECT_EQ(Transport().wininet_failure, 1);
}

TEST_F(StackRoutingTest, TheSecondaryStackUsesTheFallbackToo) {
  SetSetting("HostFallbacks", Unresolvable() + "=" + host());
  LoadProductValues();
  // Calls the loader directly, so the fallback is checked on the secondary path without going
  // through a primary attempt.
  MemoryStream stream;
  ASSERT_TRUE(XInternet::LoadInternetData(kServiceAgent, Unresolvable(), kPagePath, stream, false,
                                          nullptr, true))
      << LogText();
  EXPECT_EQ(stream.data(), R"({"date":"2024-05-01"})");
  EXPECT_TRUE(HasLog(": XInternet.LoadInternetData PARAMS: begin with: " + host() + kPagePath +
                     ", Force=True"));
}

TEST_F(StackRoutingTest, ARangeTheServerRefusesIsNoPrimaryFailure) {
  // Only one GET gets the 416 answer.
  Faults({{{"path", kPagePath}, {"method", "GET"}, {"status", 416}, {"times", 1}}});
  std::vector<std::string> lines;
  EXPECT_TRUE(Page(host(), &lines)) << LogText();
  EXPECT_TRUE(HasLog("ERROR (): XInternet.LoadInternetDataIndy MESS: IdHTTP.Get wrong range: 0"))
      << LogText();
  // The refused range is logged as an error but does not count as a primary failure.
  EXPECT_EQ(Transport().indy_failure, 0);
}

}  // namespace
}  // namespace tav::testing

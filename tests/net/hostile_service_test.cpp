// The transport against a hostile service on 127.0.0.1: answers that never
// end, trickle, or start elsewhere than the range asked. No answer may hold
// a request beyond its limits, nor put more in memory or on disk than the
// answer asked for needs.
#include <gtest/gtest.h>

#include <string>

#include "net/internet.h"
#include "net/transfer_limits.h"
#include "net/transport_state.h"
#include "platform/file_system.h"
#include "platform/http_request.h"
#include "tests/net/hostile_server.h"
#include "tests/net/transport_fixture.h"

namespace tav::testing {
namespace {

// Far more than any cap below lets through, far less than an endless answer
// puts out in the seconds a limit takes (socket buffers come on top of a cap).
constexpr int64_t kBounded = 64 << 20;

HttpRequestOptions Options(const HostileServer& server) {
  HttpRequestOptions options;
  options.url = "http://" + server.host() + "/x";
  options.connect_timeout_ms = 5000;
  options.read_timeout_ms = 60000;  // restarted by every byte: no bound by itself
  return options;
}

TEST(HostileRequestTest, TheByteCapEndsAnEndlessAnswer) {
  HostileServer server(Hostility::kEndless);
  HttpRequestOptions options = Options(server);
  options.max_body_bytes = 1 << 20;
  HttpRequest request(options);
  int64_t kept = 0;
  EXPECT_FALSE(request.Receive([&](const char*, size_t size) {
    kept += static_cast<int64_t>(size);
    return true;
  }) && request.failure() == HttpFailure::kNone);
  EXPECT_EQ(request.failure(), HttpFailure::kTooLarge) << request.error_text();
  EXPECT_LE(kept, options.max_body_bytes);
  EXPECT_LT(server.body_sent(), kBounded);
}

// One row per way to be slow; each request must end on its limit.
TEST(HostileRequestTest, SlowAnswersEndOnTheLowSpeedOrTotalLimit) {
  struct Row {
    const char* label;
    Hostility hostility;
    long low_speed_bytes;
    long low_speed_seconds;
    int32_t total_ms;
  };
  const Row rows[] = {
      {"body at 10 bytes a second, low-speed limit", Hostility::kTrickle, 1000, 1, 0},
      {"headers at 10 bytes a second, low-speed limit", Hostility::kSlowHeaders, 1000, 1, 0},
      {"body at 10 bytes a second, total limit", Hostility::kTrickle, 0, 0, 1500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    HostileServer server(row.hostility, 100000, 100);
    HttpRequestOptions options = Options(server);
    options.low_speed_bytes_per_second = row.low_speed_bytes;
    options.low_speed_seconds = row.low_speed_seconds;
    options.total_timeout_ms = row.total_ms;
    HttpRequest request(options);
    request.Receive([](const char*, size_t) { return true; });
    EXPECT_EQ(request.failure(), HttpFailure::kReadTimeout) << request.error_text();
  }
}

class HostileServiceTest : public TransportTest {};

// The database page asked of a service that never stops sending: the page
// is given up at its cap on both stacks.
TEST_F(HostileServiceTest, AnEndlessPageIsCutAtThePageCap) {
  HostileServer server(Hostility::kEndless);
  std::vector<std::string> lines;
  EXPECT_FALSE(XInternet::LoadInternetPage(kServiceAgent, server.host(), "/rpc/getdatabasecxw",
                                           5000, {}, false, &lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_LT(server.body_sent(), kBounded);
  EXPECT_TRUE(HasLog("Answer larger than " + std::to_string(kMaxPageBytes) + " bytes"))
      << LogText();
}

// A package whose size the service told (HEAD) is never taken beyond it.
TEST_F(HostileServiceTest, AnEndlessPackageIsCutAtItsSize) {
  HostileServer server(Hostility::kEndless, 1500);
  const std::string target = Download("endless.zip");
  EXPECT_FALSE(XInternet::LoadInternetFile(kServiceAgent, server.host(), "/downloads/1_endless.zip",
                                           60000, {}, false, target));
  EXPECT_FALSE(PcFileExists(target));
  uint64_t size = 0;
  platform::GetFileSize(target + ".downloading", &size);
  EXPECT_LE(size, 1500u);
  EXPECT_LT(server.body_sent(), kBounded);
}

// A resumed download answered with another range than the one asked is
// refused: its bytes would land at the wrong place in the file.
TEST_F(HostileServiceTest, AnAnswerForAnotherRangeIsRefused) {
  HostileServer server(Hostility::kWrongRange, 1000);
  const std::string target = Download("range.zip");
  pc_->WriteFile(target + ".downloading", std::string(500, 'p'));
  XInternet::LoadInternetFile(kServiceAgent, server.host(), "/downloads/1_range.zip", 60000, {},
                              false, target);
  if (PcFileExists(target)) {
    EXPECT_EQ(ReadPcFile(target), std::string(1000, 'w'));
  }
  uint64_t size = 0;
  platform::GetFileSize(target + ".downloading", &size);
  EXPECT_LE(size, 1000u);
  EXPECT_TRUE(HasLog("Range starts at 0, not at 500")) << LogText();
}

// A silent service is given up after the caller's time-out from the first
// attempt on, on both stacks, although the system would wait far longer
// (here longer than the test may run).
TEST_F(HostileServiceTest, ASilentServiceIsGivenUpAfterTheCallersTimeout) {
  SetSystemTimeouts({600000, 600000});
  HostileServer server(Hostility::kSilent, 0, 20);
  std::vector<std::string> lines;
  EXPECT_FALSE(XInternet::LoadInternetPage(kServiceAgent, server.host(), "/rpc/getlastupdatecxw",
                                           1000, {}, false, &lines));
  EXPECT_TRUE(HasLog("Timeout: Read timed out.")) << LogText();
  EXPECT_TRUE(HasLog("timeout")) << LogText();
  EXPECT_FALSE(Transport().indy_timeouts_mode);
}

}  // namespace
}  // namespace tav::testing

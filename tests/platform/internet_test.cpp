// The system's Internet calls against a real HTTP server on 127.0.0.1: the
// handles and their kinds, options, headers, the answer's numbers, reading
// and moving the read position, and the errors as WinINet reports them.
#include "platform/internet.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "tests/support/system_kind.h"

namespace tav::platform {
namespace {

namespace ie = internet_error;

// Serves /body (1000 known bytes, with ranges), /headers (the request's
// "X-Test" headers as its body) and 404 for the rest; stops with the object.
class LoopbackServer {
 public:
  LoopbackServer() {
    for (int i = 0; i < 1000; ++i)
      body_ += static_cast<char>('a' + i % 26);
    server_.Get("/body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/octet-stream");
    });
    server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      std::string text;
      for (const auto& [name, value] : req.headers) {
        if (name == "X-Test")
          text += value + ";";
      }
      res.set_content(text, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::yield();
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "127.0.0.1"; }
  uint16_t port() const { return static_cast<uint16_t>(port_); }
  const std::string& body() const { return body_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string body_;
};

// An open, connection and request handle on one path, closed at the end.
struct Handles {
  Handles(const std::string& host, uint16_t port, const std::string& path) {
    int32_t error = 0;
    open = InternetOpen("test agent", InternetAccess::kDirect, "", &error);
    connection = InternetConnect(open, host, port, "", "", &error);
    request = HttpOpenRequest(connection, "GET", path, kInternetFlagReload, &error);
  }
  ~Handles() {
    // Parents first: the request must not need them any more.
    InternetCloseHandle(open);
    InternetCloseHandle(connection);
    InternetCloseHandle(request);
  }
  std::string ReadAll() {
    std::string all;
    char buffer[300];
    size_t got = 0;
    int32_t error = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &got, &error) && got > 0)
      all.append(buffer, got);
    return all;
  }
  InternetHandle open = nullptr;
  InternetHandle connection = nullptr;
  InternetHandle request = nullptr;
};

TEST(InternetTest, ARequestIsSentAndItsAnswerRead) {
  LoopbackServer server;
  Handles h(server.host(), server.port(), "/body");
  ASSERT_NE(h.request, nullptr);
  int32_t error = 0;
  ASSERT_TRUE(HttpSendRequest(h.request, &error)) << error;
  uint64_t status = 0, length = 0;
  ASSERT_TRUE(HttpQueryInfo(h.request, HttpQuery::kStatusCode, &status, &error));
  EXPECT_EQ(status, 200u);
  ASSERT_TRUE(HttpQueryInfo(h.request, HttpQuery::kContentLength, &length, &error));
  EXPECT_EQ(length, 1000u);
  EXPECT_EQ(h.ReadAll(), server.body());
}

TEST(InternetTest, TheReadPositionMovesToAPartOfTheBody) {
  LoopbackServer server;
  Handles h(server.host(), server.port(), "/body");
  int32_t error = 0;
  ASSERT_TRUE(HttpSendRequest(h.request, &error));
  const bool moved = InternetSetFilePointer(h.request, 600, &error);
  if (!moved && error == ie::kInvalidOperation && testing::UnderWine())
    GTEST_SKIP() << "Wine's InternetSetFilePointer moves only within an answer it keeps a cache "
                    "file of";
  ASSERT_TRUE(moved) << error;
  EXPECT_EQ(h.ReadAll(), server.body().substr(600));
}

TEST(InternetTest, HeadersAreAddedOrReplaced) {
  LoopbackServer server;
  Handles h(server.host(), server.port(), "/headers");
  int32_t error = 0;
  ASSERT_TRUE(HttpAddRequestHeaders(h.request, "X-Test: 1\r\n", kHttpAddReqFlagAdd, &error));
  ASSERT_TRUE(HttpAddRequestHeaders(h.request, "X-Test: 2\r\n", kHttpAddReqFlagAdd, &error));
  ASSERT_TRUE(HttpSendRequest(h.request, &error));
  EXPECT_EQ(h.ReadAll(), "1;2;");
  Handles replaced(server.host(), server.port(), "/headers");
  ASSERT_TRUE(HttpAddRequestHeaders(replaced.request, "X-Test: 1\r\n", kHttpAddReqFlagAdd, &error));
  ASSERT_TRUE(HttpAddRequestHeaders(replaced.request, "X-Test: 2\r\n",
                                    kHttpAddReqFlagAdd | kHttpAddReqFlagReplace, &error));
  ASSERT_TRUE(HttpSendRequest(replaced.request, &error));
  EXPECT_EQ(replaced.ReadAll(), "2;");
  EXPECT_FALSE(HttpAddRequestHeaders(replaced.request, "no header", kHttpAddReqFlagAdd, &error));
}

TEST(InternetTest, OptionsOfAnOpenHandleAndOfTheProcess) {
  int32_t error = 0;
  InternetHandle open = InternetOpen("agent", InternetAccess::kPreconfig, "", &error);
  ASSERT_NE(open, nullptr);
  uint32_t value = 0;
  ASSERT_TRUE(InternetSetOption(open, InternetOption::kReceiveTimeout, 5000, &error));
  const bool queried = InternetQueryOption(open, InternetOption::kReceiveTimeout, &value, &error);
  if (!queried && testing::UnderWine())
    GTEST_SKIP() << "Wine's InternetQueryOption does not answer for an open handle's timeouts ("
                 << error << ")";
  ASSERT_TRUE(queried);
  EXPECT_EQ(value, 5000u);
  EXPECT_FALSE(InternetSetOption(open, InternetOption::kMaxConnsPerServer, 10, &error))
      << "a process-wide option";
  EXPECT_EQ(error, ie::kInvalidOption);
  EXPECT_FALSE(InternetSetOption(nullptr, InternetOption::kMaxConnsPerServer, 0, &error));
  EXPECT_FALSE(InternetSetOption(nullptr, InternetOption::kConnectedState, 7, &error));
  EXPECT_TRUE(InternetCloseHandle(open));
  EXPECT_EQ(InternetOpen("agent", InternetAccess::kNamedProxy, "", &error), nullptr)
      << "a named proxy needs its address";
}

TEST(InternetTest, FailuresCarryWinInetCodes) {
  LoopbackServer server;
  int32_t error = 0;
  InternetHandle open = InternetOpen("agent", InternetAccess::kDirect, "", &error);
  // A handle of the wrong kind.
  EXPECT_EQ(HttpOpenRequest(open, "GET", "/body", 0, &error), nullptr);
  EXPECT_EQ(error, ie::kIncorrectHandleType);
  InternetCloseHandle(open);
  // No answer yet, so no header; an error answer is an answer like any other.
  {
    Handles h(server.host(), server.port(), "/missing");
    uint64_t status = 0;
    // Wine answers the status of a request not yet sent.
    if (!testing::UnderWine()) {
      EXPECT_FALSE(HttpQueryInfo(h.request, HttpQuery::kStatusCode, &status, &error));
      EXPECT_EQ(error, ie::kHeaderNotFound);
    }
    ASSERT_TRUE(HttpSendRequest(h.request, &error));
    ASSERT_TRUE(HttpQueryInfo(h.request, HttpQuery::kStatusCode, &status, &error));
    EXPECT_EQ(status, 404u);
  }
  // Nothing listens: cannot connect, with the reason for the log.
  {
    Handles h("127.0.0.1", 1, "/body");
    EXPECT_FALSE(HttpSendRequest(h.request, &error));
    EXPECT_EQ(error, ie::kCannotConnect);
    // WinINet keeps server texts only; the virtual PC keeps the reason too.
    if (testing::OnVirtualPc()) {
      EXPECT_FALSE(InternetGetLastResponseInfo().empty());
    }
  }
  if (testing::UnderWine())
    GTEST_SKIP() << "Wine's WinINet has no offline mode (INTERNET_OPTION_CONNECTED_STATE)";
  // Offline work refuses every request until the state is connected again.
  {
    Handles h(server.host(), server.port(), "/body");
    ASSERT_TRUE(InternetSetOption(nullptr, InternetOption::kConnectedState,
                                  kInternetStateDisconnectedByUser, &error));
    EXPECT_FALSE(HttpSendRequest(h.request, &error));
    EXPECT_EQ(error, ie::kDisconnected);
    ASSERT_TRUE(InternetSetOption(nullptr, InternetOption::kConnectedState, kInternetStateConnected,
                                  &error));
    EXPECT_TRUE(HttpSendRequest(h.request, &error));
  }
}

}  // namespace
}  // namespace tav::platform

// tavrolin-service as a process: its first line, its port, its clean stop,
// its refusal of a wrong command line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tests/net/http_fetch.h"
#include "tests/net/service_content.h"
#include "tests/net/service_process.h"

namespace tav::testing {
namespace {

TEST(ServiceStartTest, FirstLineNamesTheChosenPort) {
  ServiceContent content;
  ServiceProcess service(content.root());
  ASSERT_TRUE(service.ok()) << service.first_line();
  EXPECT_TRUE(
      std::regex_match(service.first_line(), std::regex(R"(listening on 127\.0\.0\.1:\d+)")))
      << service.first_line();
  EXPECT_EQ(Fetch(service.url("/rpc/getlastupdatecxw")).status, 200);
}

TEST(ServiceStartTest, StopsCleanlyOnSigterm) {
  ServiceContent content;
  ServiceProcess service(content.root());
  ASSERT_TRUE(service.ok());
  EXPECT_EQ(service.Stop(), 0);
}

// Starts the service with its output on a pipe, sends SIGTERM the moment its
// first line arrives (the port is bound, the server may not listen yet) and
// waits for the pipe to end with it; its exit code, or -1 when it does not
// end within ten seconds.
int StopAtFirstLine(const std::string& content) {
  int out[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0)
    return -1;
  std::string path = ServicePath();
  std::vector<std::string> args = {path, "--content", content, "--port", "0"};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  bool signalled = false;
  bool ended = false;
  char buffer[256];
  pollfd fd = {out[0], POLLIN, 0};
  while (!ended && poll(&fd, 1, 10000) > 0) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    ended = got <= 0;
    if (!signalled && got > 0 && std::memchr(buffer, '\n', static_cast<size_t>(got))) {
      kill(pid, SIGTERM);
      signalled = true;
    }
  }
  close(out[0]);
  if (!ended)
    kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The signal used to be lost now and then when it came that early (the
// service then never ended), so the service is started many times.
TEST(ServiceStartTest, StopsOnSigtermTheMomentItsFirstLineIsOut) {
  ServiceContent content;
  for (int start = 0; start < 100; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_EQ(StopAtFirstLine(content.root()), 0);
  }
}

TEST(ServiceStartTest, StopsWhenItsInputEnds) {
  ServiceContent content;
  ServiceProcess service(content.root());
  ASSERT_TRUE(service.ok());
  EXPECT_EQ(service.EndInput(), 0);
}

TEST(ServiceStartTest, StopsCleanlyWhileAnAnswerIsDelayed) {
  ServiceContent content;
  ServiceProcess service(content.root());
  ASSERT_TRUE(service.ok());
  ASSERT_TRUE(
      service.SetFaults({{"rules", {{{"path", "/rpc/getlastupdatecxw"}, {"delay_ms", 60000}}}}}));
  FetchOptions quick;
  quick.timeout_ms = 300;
  EXPECT_NE(Fetch(service.url("/rpc/getlastupdatecxw"), quick).curl_code, 0);
  EXPECT_EQ(service.Stop(), 0);
}

TEST(ServiceStartTest, TwoServicesGetTwoPorts) {
  ServiceContent content;
  ServiceProcess first(content.root(), {"--access-log", content.root() + "/first.log"});
  ServiceProcess second(content.root(), {"--access-log", content.root() + "/second.log"});
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  EXPECT_NE(first.port(), second.port());
}

struct BadArguments {
  std::vector<std::string> args;
  std::string message;
};

TEST(ServiceStartTest, RefusesAWrongCommandLine) {
  const BadArguments rows[] = {
      {{}, "--content is required"},
      {{"--content"}, "needs a value"},
      {{"--content", "/tmp", "--port", "70000"}, "--port needs a number"},
      {{"--content", "/tmp", "--colour", "red"}, "unknown option"},
  };
  for (const BadArguments& row : rows) {
    const ServiceRun result = RunService(row.args);
    EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(row.args);
    EXPECT_NE(result.err.find(row.message), std::string::npos)
        << ::testing::PrintToString(row.args) << ": " << result.err;
  }
}

TEST(ServiceStartTest, AFaultsFileThatIsNotJsonStopsTheStart) {
  ServiceContent content;
  const std::string faults = content.AddFile("faults.json", "{rules");
  const ServiceRun result = RunService({"--content", content.root(), "--faults", faults});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("not valid JSON"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tav::testing

// A program that returns from main while its log and a download run: the
// end of the program stops the download and the log in the right order, so
// the process ends normally and keeps its last lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_system.h"
#include "platform/process.h"
#include "tests/drivers/download_fixture.h"

namespace tav::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr const char* kChild = "C:\\Tools\\at-exit.exe";

TEST_F(DownloadTest, AProgramReturningFromMainWithItsLogAndADownloadRunningEndsWithCodeZero) {
  content_.AddPackage("600_chipset.zip", 8 << 20, 6);
  // The service stalls after 1 MB, so the download still runs when the
  // program returns from main.
  Faults({{{"path", "/downloads/600_chipset.zip"},
           {"method", "GET"},
           {"delay_after", 1 << 20},
           {"delay_ms", 20000}}});
  pc_->WriteFile(kChild, std::string("#!/bin/sh\nexec '") + DOWNLOAD_AT_EXIT_CHILD + "' \"$@\"\n");
  chmod(pc_->Host(kChild).c_str(), 0755);

  platform::Process child;
  ASSERT_TRUE(
      child.Create(kChild, "at-exit.exe 600_chipset.zip", "", platform::ShowWindow::kHidden));
  ASSERT_TRUE(child.Wait(120000)) << "the program did not end";
  uint32_t code = 99;
  ASSERT_TRUE(child.GetExitCode(&code));
  EXPECT_EQ(code, 0u) << LogText();
  const std::vector<std::string> lines = Log();
  EXPECT_THAT(lines, Contains(HasSubstr(": DownloadAtExit PARAMS: returning from main")))
      << LogText();
  // The download, stopped by the end of the program, still logged its end.
  EXPECT_THAT(lines,
              Contains(HasSubstr("TDownloadThread.Execute PARAMS: Cancelled: 600_chipset.zip")))
      << LogText();
  EXPECT_TRUE(platform::FileExists(Target("chipset.zip") + ".downloading"));
}

}  // namespace
}  // namespace tav::testing

// The 64-bit companion started by the 32-bit program on a 64-bit system:
// the shared record crosses the two halves with one layout, and the exit
// code repeats the record's code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "install/companion_record.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/waitable_event.h"

namespace tav {
namespace {

struct Outcome {
  bool ran = false;
  uint32_t exit_code = 0;
  CompanionRecord record;
};

// Runs the companion named by TAVROLIN_STUB64 with the parameters, over a
// record that holds a mark the companion must replace.
Outcome RunCompanion(const std::string& parameters) {
  Outcome outcome;
  const char* stub = std::getenv("TAVROLIN_STUB64");
  if (!stub)
    return outcome;
  platform::SharedMemory block;
  int step = 0;
  int32_t error = 0;
  if (!block.Create(kCompanionRecordName, kCompanionRecordSize, &step, &error))
    return outcome;
  WriteCompanionRecord({0xFFFFFFFF, "untouched"}, block.data());
  platform::Process process;
  if (!process.Create("", "\"" + std::string(stub) + "\" " + parameters, "",
                      platform::ShowWindow::kHidden) ||
      !process.Wait(platform::kWaitForever) || !process.GetExitCode(&outcome.exit_code))
    return outcome;
  outcome.ran = true;
  outcome.record = ReadCompanionRecord(block.data());
  return outcome;
}

TEST(CompanionUnderWindowsTest, TheRecordCrossesFromTheSixtyFourBitHalf) {
  ASSERT_NE(std::getenv("TAVROLIN_STUB64"), nullptr) << "TAVROLIN_STUB64 names stub64.exe";
  const Outcome unknown = RunCompanion("remove \"C:\\x.inf\"");
  ASSERT_TRUE(unknown.ran);
  EXPECT_EQ(unknown.record.code, 87u);
  EXPECT_EQ(unknown.record.message, "Unknown command");
  EXPECT_EQ(unknown.exit_code, 87u);

  // Whatever this system's setup calls say of a missing INF, the companion
  // writes it and exits with it.
  const Outcome missing = RunCompanion("diinstall \"C:\\no such folder\\x.inf\"");
  ASSERT_TRUE(missing.ran);
  EXPECT_NE(missing.record.code, 0xFFFFFFFFu) << missing.record.message;
  EXPECT_NE(missing.record.message, "untouched");
  EXPECT_EQ(missing.exit_code, missing.record.code & 0xFF) << missing.record.message;
}

}  // namespace
}  // namespace tav

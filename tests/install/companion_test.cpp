// The 64-bit companion: its command lines as the program writes them, and
// the companion started as the program starts it, a real process leaving
// its result in the shared record.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/stub64/stub_command.h"
#include "core/log_engine.h"
#include "install/companion_record.h"
#include "install/inf_install.h"
#include "install/installer_program.h"
#include "platform/shared_memory.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"
#include "vpc/current_pc.h"

namespace tav {
namespace {

// The first two lines come from CompanionInstallCommand and CompanionDiInstallCommand, so parsing
// checks their round trip with blanks in paths. The hand-written lines expect an unquoted INF path
// to keep its two blanks, and expect an unquoted hardware ID or the verb "remove" to give kNone
// with empty fields.
TEST(CompanionTest, CommandLinesCarryTheInfPathAsTheProgramWritesIt) {
  struct Case {
    std::string line;
    stub64::StubCommand::Verb verb;
    std::string hardware_id, inf_path;
  } const cases[] = {
      {"\"C:\\Program Files (x86)\\Tavrolin\\stub64.exe\" " +
           CompanionInstallCommand("PCI\\VEN_8086&DEV_0100", "C:\\My Drivers\\a b\\x.inf"),
       stub64::StubCommand::kInstall, "PCI\\VEN_8086&DEV_0100", "C:\\My Drivers\\a b\\x.inf"},
      {"stub64.exe " + CompanionDiInstallCommand("C:\\My Drivers\\x.inf"),
       stub64::StubCommand::kDiInstall, "", "C:\\My Drivers\\x.inf"},
      {"stub64.exe install \"USB\\VID_1\" C:\\two  blanks.inf", stub64::StubCommand::kInstall,
       "USB\\VID_1", "C:\\two  blanks.inf"},
      {"stub64.exe install USB\\VID_1 C:\\x.inf", stub64::StubCommand::kNone, "", ""},
      {"stub64.exe remove \"C:\\x.inf\"", stub64::StubCommand::kNone, "", ""},
  };
  for (const Case& c : cases) {
    // ArgumentsOf gets the whole line, program path included, whether that path is quoted or
    // plain.
    const stub64::StubCommand got = stub64::ParseStubCommand(stub64::ArgumentsOf(c.line));
    EXPECT_EQ(got.verb, c.verb) << c.line;
    EXPECT_EQ(got.hardware_id, c.hardware_id) << c.line;
    EXPECT_EQ(got.inf_path, c.inf_path) << c.line;
  }
}

TEST(CompanionTest, TheRecordHoldsCodeAndMessageIn268Bytes) {
  uint8_t block[kCompanionRecordSize];
  // The 300-character message is longer than the record's message room.
  WriteCompanionRecord({0xE0000235, std::string(300, 'm')}, block);
  EXPECT_EQ(block[0], 0x35);
  // The code sits at the block's start, low byte first: 0x35 at index 0 and 0xE0 at index 3.
  EXPECT_EQ(block[3], 0xE0);
  const CompanionRecord back = ReadCompanionRecord(block);
  EXPECT_EQ(back.code, 0xE0000235u);
  // The message comes back cut to kCompanionMessageSize - 1 characters.
  EXPECT_EQ(back.message.size(), kCompanionMessageSize - 1);
}

// Starts the PC's stub64.exe with a command and reads the record.
CompanionRecord RunStub(const std::string& parameters, bool* ran) {
  platform::SharedMemory block;
  int step = 0;
  int32_t error = 0;
  // The block is created before the process starts, so the companion finds it under
  // kCompanionRecordName; it is read only after CreateProcessAndWait returns.
  EXPECT_TRUE(block.Create(kCompanionRecordName, kCompanionRecordSize, &step, &error));
  bool closed = false;
  *ran = CreateProcessAndWait("C:\\Program Files (x86)\\Tavrolin\\stub64.exe", parameters, false,
                              &closed, false, "", "");
  // The record is read whether or not the process ran; `*ran` reports that separately.
  return ReadCompanionRecord(block.data());
}

TEST(CompanionTest, TheCompanionInstallsAndReportsThroughTheSharedRecord) {
  testing::TempMachine pc;
  testing::StartProgramCore();
  const std::string inf =
      pc.WriteFile("C:\\My Drivers\\pkg one\\x.inf",
                   "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
                   "Class=System\r\nClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\n"
                   "Provider=Contoso\r\nCatalogFile=x.cat\r\n"
                   "DriverVer=01/02/2020,1.2.3.4\r\n"
                   "[Manufacturer]\r\nContoso=Models,NTamd64\r\n"
                   "[Models.NTamd64]\r\nTimer=Install,ACPI\\PNP0100\r\n"
                   "[Install.NT]\r\n");
  bool ran = false;
  // The INF's model lists ACPI\PNP0100, so this install reports code 0.
  CompanionRecord record = RunStub(CompanionInstallCommand("ACPI\\PNP0100", inf), &ran);
  EXPECT_TRUE(ran);
  EXPECT_EQ(record.code, 0u) << record.message;
  // A hardware ID the INF does not list gives a nonzero code with a message.
  record = RunStub(CompanionInstallCommand("ACPI\\NO_SUCH_DEVICE", inf), &ran);
  EXPECT_EQ(record.code, 0xE000020Bu);
  EXPECT_FALSE(record.message.empty());
  // A missing INF path gives code 2.
  record = RunStub(CompanionDiInstallCommand("C:\\missing.inf"), &ran);
  EXPECT_EQ(record.code, 2u);

  // A companion that crashes before it writes leaves the fresh record.
  const std::string stub = pc.Host("C:\\Program Files (x86)\\Tavrolin\\stub64.exe");
  std::filesystem::remove(stub);
  // The script sends itself SIGSEGV, so the process starts and dies without writing the record.
  pc.WriteFile("C:\\Program Files (x86)\\Tavrolin\\stub64.exe", "#!/bin/sh\nkill -SEGV $$\n");
  // owner_all includes execute, so the script can be started.
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  record = RunStub(CompanionDiInstallCommand(inf), &ran);
  EXPECT_TRUE(ran);
  // Each RunStub creates a new block, so code 0 and an empty message are the fresh block's values,
  // not the last run's.
  EXPECT_EQ(record.code, 0u);
  EXPECT_EQ(record.message, "");
  XLog::Stop();
}

// The record's name is fixed, so two PCs on one host (tests that install at
// the same time) must each have a block of their own under it.
TEST(CompanionTest, EachPcHasItsOwnRecordUnderTheOneName) {
  testing::TempMachine a;
  platform::SharedMemory block_a;
  int step = 0;
  int32_t error = 0;
  ASSERT_TRUE(block_a.Create(kCompanionRecordName, kCompanionRecordSize, &step, &error));
  block_a.data()[0] = 1;
  {
    testing::TempMachine b;
    platform::SharedMemory block_b;
    ASSERT_TRUE(block_b.Create(kCompanionRecordName, kCompanionRecordSize, &step, &error));
    // Block b reads 0 although block a already holds 1 under the same name.
    EXPECT_EQ(block_b.data()[0], 0);
    block_b.data()[0] = 2;
    std::string reason;
    // After switching the current PC back to a, opening the name finds a's block (1), not b's (2).
    ASSERT_TRUE(vpc::CurrentPc::Use(a.root(), &reason)) << reason;
    platform::SharedMemory opened;
    ASSERT_TRUE(opened.Open(kCompanionRecordName, kCompanionRecordSize, &error));
    EXPECT_EQ(opened.data()[0], 1);
  }
  // Once b and its block are gone, a's block still holds its own 1.
  EXPECT_EQ(block_a.data()[0], 1);
}

}  // namespace
}  // namespace tav

// stub64.exe: runs one device installation for the 32-bit program and
// leaves its result in the shared record. Exit code: the result code.
#include <cstdio>
#include <string>

#include "app/stub64/native_process.h"
#include "app/stub64/stub_command.h"
#include "install/companion_record.h"
#include "install/inf_install.h"
#include "platform/driver_setup.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/win_errors.h"

namespace {

// Formats a code as "0x" and eight uppercase hex digits, zero-padded: 5 gives "0x00000005". The 11
// characters, terminator included, fit in the 16-byte buffer.
std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

// Names the platform call behind the verb for the failure message. Every verb other than kInstall
// gives DiInstallDriver, but Carry returns before this is reached for kNone.
std::string CallName(const tav::stub64::StubCommand& command) {
  return command.verb == tav::stub64::StubCommand::kInstall ? "UpdateDriverForPlugAndPlayDevices"
                                                            : "DiInstallDriver";
}

// Runs the command's installation and turns its outcome into the record. Success gives code 0,
// with a message only when a reboot is needed. Failure gives the call's error as the code and a
// message naming the call, the hex code and its name. kNone gives the invalid-parameter code
// without calling anything.
tav::CompanionRecord Carry(const tav::stub64::StubCommand& command) {
  using tav::stub64::StubCommand;
  tav::CompanionRecord record;
  bool reboot = false;
  int32_t error = 0;
  bool ok = false;
  switch (command.verb) {
    case StubCommand::kInstall:
      ok = tav::platform::UpdateDriverForPlugAndPlayDevices(
          command.hardware_id, command.inf_path, tav::platform::kInstallFlagForce, &reboot, &error);
      break;
    case StubCommand::kDiInstall:
      ok = tav::platform::DiInstallDriver(command.inf_path, tav::platform::kDiInstallFlagForce,
                                          &reboot, &error);
      break;
    case StubCommand::kNone:
      record.code = static_cast<uint32_t>(tav::win_error::kInvalidParameter);
      record.message = "Unknown command";
      return record;
  }
  record.code = ok ? 0 : static_cast<uint32_t>(error);
  if (ok && reboot)
    record.message = "Reboot required";
  else if (!ok)
    record.message =
        CallName(command) + " failed: " + Hex(record.code) + " " + tav::InfErrorName(record.code);
  return record;
}

}  // namespace

int main() {
  tav::stub64::DeclareNativeProcess();
  const std::string line = tav::platform::GetCommandLine();
  const tav::stub64::StubCommand command =
      tav::stub64::ParseStubCommand(tav::stub64::ArgumentsOf(line));
  tav::platform::SharedMemory block;
  int32_t error = 0;
  // A block that fails to open does not stop the installation; the result then reaches the caller
  // only through the exit code.
  const bool mapped = block.Open(tav::kCompanionRecordName, tav::kCompanionRecordSize, &error);
  const tav::CompanionRecord record = Carry(command);
  if (mapped)
    tav::WriteCompanionRecord(record, block.data());
  // Only the low byte of the code becomes the exit code: 0x00000105 exits as 5.
  return static_cast<int>(record.code & 0xFF);
}

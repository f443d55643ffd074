// The PC's own system programs (reg.exe, regedit.exe, schtasks.exe) started
// by a program on the PC, as the program starts them: their files say
// "#!tavrolin-vpc builtin NAME" and the tool carries them out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/top_level_windows.h"
#include "tests/support/temp_machine.h"
#include "tests/tools/tool_run.h"
#include "vpc/current_pc.h"
#include "vpc/registry/reg_file.h"
#include "vpc/tasks/task_store.h"
#include "vpc/virtual_pc.h"

namespace tav::testing {
namespace {

using platform::Process;
using platform::RegAccess;
using platform::RegistryKey;
using platform::RegRoot;
using platform::RegValue;
using platform::ShowWindow;
using ::testing::HasSubstr;

// Runs a program of the PC to its end; its exit code, or -1.
int RunOnPc(const std::string& program, const std::string& line, const std::string& folder = "") {
  Process p;
  int32_t error = 0;
  // The program path and the whole command line are passed separately; tests below pass an empty
  // program and begin the line with the program's name.
  if (!p.Create(program, line, folder, ShowWindow::kHidden, &error)) {
    ADD_FAILURE() << "cannot start " << program << ": error " << error;
    return -1;
  }
  uint32_t code = 0;
  // A wait longer than 60 seconds, or an unreadable code, gives -1, as a failed start does.
  if (!p.Wait(60000) || !p.GetExitCode(&code))
    return -1;
  return static_cast<int>(code);
}

std::string StringValue(const std::string& path, const std::string& name) {
  RegistryKey key;
  RegValue value;
  // A missing key or value gives "<missing>", so a failing check shows that text.
  if (key.Open(RegRoot::kCurrentUser, path, RegAccess::kRead) != 0 ||
      key.QueryValue(name, &value) != 0) {
    return "<missing>";
  }
  return value.AsString();
}

TEST(BuiltinRegTest, RegExeOnThePcChangesThePcsRegistry) {
  TempMachine pc;
  // The program is 32-bit: its System32 is SysWOW64, which has its own reg.exe.
  EXPECT_EQ(RunOnPc("C:\\Windows\\System32\\reg.exe",
                    "reg.exe add HKCU\\Software\\Tavrolin /v Version /d \"4.0 beta\" /f"),
            0);
  EXPECT_EQ(StringValue("Software\\Tavrolin", "Version"), "4.0 beta");
  // Sysnative reaches the 64-bit System32 from a 32-bit program, and the value still lands under
  // HKCU\Software\Tavrolin.
  EXPECT_EQ(RunOnPc("C:\\Windows\\Sysnative\\reg.exe",
                    "reg.exe add HKCU\\Software\\Tavrolin /v Native /d yes /f"),
            0);
  EXPECT_EQ(StringValue("Software\\Tavrolin", "Native"), "yes");
  EXPECT_EQ(RunOnPc("", "reg query HKCU\\Software\\Tavrolin /v Version"), 0);
  EXPECT_EQ(RunOnPc("", "reg query HKCU\\Software\\Nothing"), 1);
  // REG_DWORD data that is not a number is refused with exit code 1.
  EXPECT_EQ(RunOnPc("", "reg add HKCU\\Software\\Tavrolin /v D /t REG_DWORD /d nonsense /f"), 1);
}

TEST(BuiltinRegTest, ShellExecuteFindsRegOnTheSearchPath) {
  TempMachine pc;
  Process p;
  // Only "reg" is named, so the file must be found on the PC's search path, with the arguments
  // passed apart from it.
  ASSERT_TRUE(platform::ShellExecute("open", "reg",
                                     "add HKCU\\Software\\Tavrolin /v Via /d shell /f", "",
                                     ShowWindow::kHidden, &p));
  ASSERT_TRUE(p.Wait(60000));
  // Starts at 1 so that a code never written cannot pass as 0.
  uint32_t code = 1;
  ASSERT_TRUE(p.GetExitCode(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(StringValue("Software\\Tavrolin", "Via"), "shell");
}

TEST(BuiltinRegTest, RegExeTakesItsFilesOnThePc) {
  TempMachine pc;
  ASSERT_EQ(RunOnPc("", "reg add HKCU\\Software\\Tavrolin /v Keep /d me /f"), 0);
  // The relative file name is taken in the working folder, so the export lands at
  // C:\Users\Alex\backup.reg.
  ASSERT_EQ(RunOnPc("", "reg export HKCU\\Software\\Tavrolin backup.reg", "C:\\Users\\Alex"), 0);
  // The file is read raw and decoded with DecodeRegFile before its text is searched.
  EXPECT_THAT(vpc::DecodeRegFile(pc.ReadFile("C:\\Users\\Alex\\backup.reg")),
              HasSubstr("\"Keep\"=\"me\""));
  // Deleting the key first shows that the value comes back from the file.
  ASSERT_EQ(RunOnPc("", "reg delete HKCU\\Software\\Tavrolin /f"), 0);
  ASSERT_EQ(RunOnPc("", "reg import C:\\Users\\Alex\\backup.reg"), 0);
  EXPECT_EQ(StringValue("Software\\Tavrolin", "Keep"), "me");
}

TEST(BuiltinRegeditTest, SilentImportAndExportOfFilesOnThePc) {
  TempMachine pc;
  // Written encoded, in Downloads, so the relative name in the next command resolves against that
  // working folder.
  pc.WriteFile("C:\\Users\\Alex\\Downloads\\settings.reg",
               vpc::EncodeRegFile("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Tavrolin]\r\n"
                                  "\"Language\"=\"English\"\r\n"));
  EXPECT_EQ(RunOnPc("C:\\Windows\\regedit.exe", "regedit.exe /s settings.reg",
                    "C:\\Users\\Alex\\Downloads"),
            0);
  EXPECT_EQ(StringValue("Software\\Tavrolin", "Language"), "English");

  EXPECT_EQ(RunOnPc("C:\\Windows\\regedit.exe",
                    "regedit.exe /e C:\\backup.reg HKEY_CURRENT_USER\\Software\\Tavrolin"),
            0);
  const std::string text = vpc::DecodeRegFile(pc.ReadFile("C:\\backup.reg"));
  EXPECT_THAT(text,
              HasSubstr("[HKEY_CURRENT_USER\\Software\\Tavrolin]\r\n\"Language\"=\"English\""));
  // A missing file or a missing key makes regedit end with 1.
  EXPECT_EQ(RunOnPc("C:\\Windows\\regedit.exe", "regedit.exe /s C:\\missing.reg"), 1);
  EXPECT_EQ(RunOnPc("C:\\Windows\\regedit.exe", "regedit.exe /e C:\\x.reg HKEY_CURRENT_USER\\No"),
            1);
}

TEST(BuiltinRegeditTest, AnImportThatNoOneConfirmsDoesNothing) {
  TempMachine pc;
  pc.WriteFile("C:\\settings.reg",
               vpc::EncodeRegFile("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Unconfirmed]\r\n"));
  // Without /s the import waits for a confirmation that no one gives: regedit still ends with 0,
  // but the key is never made.
  EXPECT_EQ(RunOnPc("C:\\Windows\\regedit.exe", "regedit.exe C:\\settings.reg"), 0);
  RegistryKey key;
  EXPECT_NE(key.Open(RegRoot::kCurrentUser, "Software\\Unconfirmed", RegAccess::kRead), 0);
}

// Reads a task as the PC's machine database holds it.
bool ReadTask(const std::string& name, vpc::ScheduledTask* task) {
  // Reads the current PC's task store directly rather than through schtasks, so the check sees
  // what was stored.
  return vpc::TaskStore(vpc::CurrentPc::Get()).Find(name, task);
}

TEST(BuiltinSchtasksTest, TasksMadeOnThePcAreKeptInTheMachineDatabase) {
  TempMachine pc;
  const std::string schtasks = "C:\\Windows\\System32\\schtasks.exe";
  // The /TN name has a leading backslash, and the /TR value wraps a path with spaces in escaped
  // quotes.
  ASSERT_EQ(
      RunOnPc(schtasks,
              "schtasks.exe /Create /TN \"\\Tavrolin\\Logon Check\" /TR "
              "\"\\\"C:\\Program Files (x86)\\Tavrolin\\Tavrolin.exe\\\" /logon\" /SC ONLOGON "
              "/RL HIGHEST /F"),
      0);
  vpc::ScheduledTask row;
  // The stored name is looked up without the leading backslash that /TN carried.
  ASSERT_TRUE(ReadTask("Tavrolin\\Logon Check", &row));
  EXPECT_EQ(row.name, "Tavrolin\\Logon Check");
  // The escaped inner quotes become plain quotes in the stored command.
  EXPECT_EQ(row.command, "\"C:\\Program Files (x86)\\Tavrolin\\Tavrolin.exe\" /logon");
  EXPECT_EQ(row.schedule, "ONLOGON");
  // An ONLOGON task is given no start time, so it is stored empty.
  EXPECT_EQ(row.start_time, "");
  EXPECT_EQ(row.run_level, "HIGHEST");

  // Query and delete take the leading-backslash name again and find the task stored without it.
  EXPECT_EQ(RunOnPc(schtasks, "schtasks /Query /TN \"\\Tavrolin\\Logon Check\""), 0);
  EXPECT_EQ(RunOnPc(schtasks, "schtasks /Delete /TN \"\\Tavrolin\\Logon Check\" /F"), 0);
  EXPECT_FALSE(ReadTask("Tavrolin\\Logon Check", &row));
  EXPECT_EQ(RunOnPc(schtasks, "schtasks /Query /TN \"\\Tavrolin\\Logon Check\""), 1);
}

}  // namespace
}  // namespace tav::testing

namespace tav::testing {
namespace {

TEST(BuiltinMsiexecTest, PackagesItCannotRunEndWithWindowsInstallersCodes) {
  TempMachine pc;
  // The file exists, but its content is not an installer database, so msiexec opens it and rejects
  // it.
  pc.WriteFile("C:\\Pkg\\broken.msi", "PK\x03\x04 not an installer database\n");
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"msiexec.exe /qn", 1639},                      // ERROR_INVALID_COMMAND_LINE
      {"msiexec.exe /i C:\\Pkg\\missing.msi", 1619},  // ERROR_INSTALL_PACKAGE_OPEN_FAILED
      {"msiexec.exe /i C:\\Pkg\\broken.msi", 1620},   // ERROR_INSTALL_PACKAGE_INVALID
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunOnPc("C:\\Windows\\System32\\msiexec.exe", c.line), c.code);
  }
  // The shell opens a package with msiexec.
  Process p;
  // Only the package path is given: the shell picks msiexec for .msi, and the run ends with the
  // same code as a direct /i.
  ASSERT_TRUE(
      platform::ShellExecute("open", "C:\\Pkg\\broken.msi", "", "", ShowWindow::kHidden, &p));
  ASSERT_TRUE(p.Wait(60000));
  uint32_t code = 0;
  ASSERT_TRUE(p.GetExitCode(&code));
  EXPECT_EQ(code, 1620u);
}

TEST(WindowCommandTest, AScriptOpensMovesHidesAndClosesAWindow) {
  TempMachine pc;
  const ToolOptions on_pc = OnMachine(pc.root());
  const ToolResult opened = RunTool({"window", "open", "--title", "Setup Wizard", "--at", "50",
                                     "60", "--size", "640", "480", "--topmost"},
                                    on_pc);
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  // The tool prints the handle in hex on its first output line: "1a2b" parses to 0x1a2b.
  const std::string handle = opened.out.substr(0, opened.out.find('\n'));
  const uint64_t window = std::stoull(handle, nullptr, 16);
  // The tool's caller, this test, owns it.
  EXPECT_EQ(platform::GetWindowProcessId(window), platform::GetCurrentProcessId());
  EXPECT_TRUE(platform::IsWindowVisible(window));
  EXPECT_EQ(platform::GetWindowCaption(window), "Setup Wizard");
  EXPECT_EQ(platform::GetWindowExStyle(window) & platform::kExStyleTopMost,
            platform::kExStyleTopMost);
  platform::WindowRect rect;
  ASSERT_TRUE(platform::GetWindowPlacement(window, &rect));
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.Height(), 480);

  const ToolResult listed = RunTool({"window", "list"}, on_pc);
  EXPECT_THAT(listed.out, HasSubstr(handle));
  EXPECT_THAT(listed.out, HasSubstr("Setup Wizard"));
  // One call both hides the window and moves it to 5000,5000, off every monitor, while its size
  // stays the same.
  ASSERT_EQ(RunTool({"window", "set", handle, "--hide", "--at", "5000", "5000"}, on_pc).exit_code,
            0);
  EXPECT_FALSE(platform::IsWindowVisible(window));
  ASSERT_TRUE(platform::GetWindowPlacement(window, &rect));
  EXPECT_FALSE(platform::MonitorFromRect(rect));
  EXPECT_EQ(rect.Width(), 640);
  ASSERT_EQ(RunTool({"window", "close", handle}, on_pc).exit_code, 0);
  EXPECT_EQ(platform::GetWindowProcessId(window), 0u);
  // A second close of the same handle ends with 1 because the window is gone.
  EXPECT_EQ(RunTool({"window", "close", handle}, on_pc).exit_code, 1);
  // A size that is not a number is a usage error, code 2, set apart from the 1 of a failed action.
  EXPECT_EQ(RunTool({"window", "open", "--size", "x"}, on_pc).exit_code, 2);
}

}  // namespace
}  // namespace tav::testing

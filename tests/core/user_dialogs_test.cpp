// The dialog interface's shared parts: ShowFormQuestion's kinds and result
// codes, the restore warning's version texts, the details dialog's lines.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/user_dialogs.h"
#include "platform/registry.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

TEST(UserDialogsTest, ShowFormQuestionAnswersWithTheStandardCodes) {
  testing::ScriptedDialogs dialogs;
  // The information kind asks nothing, records its text and returns kResultOk.
  EXPECT_EQ(ShowFormQuestion(dialogs, "Saved.", kQuestionInformation), kResultOk);
  EXPECT_EQ(dialogs.informations(), std::vector<std::string>{"Saved."});
  // Answers for the same question are used in the order given, so the first "Go on?" gets yes and
  // the second no.
  dialogs.Answer("Go on?", true)
      .Answer("Go on?", false)
      .Answer("Send?", true)
      .Answer("Send?", false);
  EXPECT_EQ(ShowFormQuestion(dialogs, "Go on?", kQuestionYesNo), kResultYes);
  EXPECT_EQ(ShowFormQuestion(dialogs, "Go on?", kQuestionYesNo), kResultNo);
  EXPECT_EQ(ShowFormQuestion(dialogs, "Send?", kQuestionOkCancel), kResultOk);
  EXPECT_EQ(ShowFormQuestion(dialogs, "Send?", kQuestionOkCancel), kResultCancel);
  // Kind 2 is none of the handled kinds, so ShowFormQuestion throws std::invalid_argument.
  EXPECT_THROW(ShowFormQuestion(dialogs, "?", 2), std::invalid_argument);
  dialogs.Answer("Sure?", true).Answer("Sure?", false);
  EXPECT_EQ(YesNoResult(dialogs, "Sure?"), kDialogYes);
  EXPECT_EQ(YesNoResult(dialogs, "Sure?"), kDialogNo);
}

// Only versions 5 to 8 are named. "81", "10" and the empty string all give "Unknown".
TEST(UserDialogsTest, RestoreWarningNamesTheWindowsVersions) {
  const struct {
    const char* version;
    const char* text;
  } kCases[] = {{"5", "5 (Windows XP)"}, {"6", "6 (Windows Vista)"}, {"7", "7 (Windows 7)"},
                {"8", "8 (Windows 8)"},  {"81", "Unknown"},          {"10", "Unknown"},
                {"", "Unknown"}};
  for (const auto& c : kCases)
    EXPECT_EQ(WindowsVersionText(c.version), c.text) << "version \"" << c.version << "\"";
}

// A DWORD is shown in decimal and a multi-string joined with single spaces. Binary bytes appear as
// upper-case two-digit hex separated by spaces. A missing key gives no lines.
TEST(UserDialogsTest, DetailsListEveryValueOfTheKeyAsText) {
  testing::TempMachine pc;
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(platform::RegRoot::kLocalMachine, "SYSTEM\\Test\\Device"), 0);
  key.SetValue("DeviceDesc", platform::RegValue::String("PCI bus"));
  key.SetValue("ConfigFlags", platform::RegValue::Dword(32));
  key.SetValue("HardwareID", platform::RegValue::MultiString({"ACPI\\PNP0A08", "*PNP0A08"}));
  key.SetValue("Raw", platform::RegValue::Binary({0x01, 0xAB}));
  EXPECT_EQ(KeyDetailsLines("SYSTEM\\Test\\Device"),
            (std::vector<std::string>{"DeviceDesc=PCI bus", "ConfigFlags=32",
                                      "HardwareID=ACPI\\PNP0A08 *PNP0A08", "Raw=01 AB"}));
  EXPECT_TRUE(KeyDetailsLines("SYSTEM\\Test\\Missing").empty());
}

}  // namespace
}  // namespace tav

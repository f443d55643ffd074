/*
 * Maps the dialog interface onto the numeric results the pages compare against, and builds the
 * texts shown by the restore warning and the key details dialog. KeyDetailsLines opens the key
 * read-only and formats each value by its type through ValueText.
 */
#include "core/user_dialogs.h"

#include <stdexcept>

#include "core/text_utils.h"
#include "platform/registry.h"

namespace tav {

int YesNoResult(UserDialogs& dialogs, std::string_view text) {
  // Any false answer, including Escape or closing the dialog, becomes kDialogNo.
  return dialogs.AskYesNo(text) ? kDialogYes : kDialogNo;
}

int ShowFormQuestion(UserDialogs& dialogs, std::string_view text, int kind) {
  switch (kind) {
    case kQuestionInformation:
      dialogs.ShowInformation(text);
      return kResultOk;
    case kQuestionYesNo:
      return dialogs.AskYesNo(text) ? kResultYes : kResultNo;
    case kQuestionOkCancel:
      return dialogs.AskOkCancel(text) ? kResultOk : kResultCancel;
    default:
      // Any kind outside the three handled ones throws, so callers never get a default result.
      throw std::invalid_argument("ShowFormQuestion");
  }
}

std::string WindowsVersionText(std::string_view version) {
  // Only the exact texts "5" to "8" are named; "10" or " 7" give "Unknown".
  if (version == "5")
    return "5 (Windows XP)";
  if (version == "6")
    return "6 (Windows Vista)";
  if (version == "7")
    return "7 (Windows 7)";
  if (version == "8")
    return "8 (Windows 8)";
  return "Unknown";
}

namespace {

std::string ValueText(const platform::RegValue& value) {
  using platform::RegType;
  switch (value.type) {
    case RegType::kDword:
      // DWORD and QWORD values print as unsigned decimals, so a DWORD holding 0xFFFFFFFF prints as
      // 4294967295.
      return std::to_string(value.AsDword());
    case RegType::kQword:
      return std::to_string(value.AsQword());
    case RegType::kMultiSz:
      // The strings of a multi-string value are joined with single spaces.
      return Join(value.AsMultiString(), " ");
    case RegType::kSz:
    case RegType::kExpandSz:
      return value.AsString();
    default: {
      // Every other type, binary included, prints as two-digit hex bytes separated by spaces:
      // bytes 1 and 2 give "01 02".
      std::string hex;
      for (uint8_t b : value.data)
        hex += (hex.empty() ? "" : " ") + IntToHex(b, 2);
      return hex;
    }
  }
}

}  // namespace

std::vector<std::string> KeyDetailsLines(std::string_view key_path) {
  std::vector<std::string> lines;
  platform::RegistryKey key;
  if (key.Open(platform::RegRoot::kLocalMachine, key_path, platform::RegAccess::kRead) != 0)
    return lines;
  std::vector<std::string> names;
  key.EnumValues(&names);
  // Values are listed in the order EnumValues returns them.
  for (const std::string& name : names) {
    platform::RegValue value;
    key.QueryValue(name, &value);
    lines.push_back(name + "=" + ValueText(value));
  }
  return lines;
}

}  // namespace tav

// Making a virtual PC from a profile: what is refused, and that a refused
// PC leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/temp_machine.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// label identifies the case in the trace, profile is the raw JSON text, and reason is a substring
// the error must contain.
struct ProfileCase {
  const char* label;
  std::string profile;
  const char* reason;
};

TEST(VirtualPcTest, ABadProfileIsRefusedAndLeavesNothingBehind) {
  const ProfileCase cases[] = {
      {"not JSON", "{ nope", "not valid JSON"},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"bad drive letter", R"({"drives": [{"letter": "CD"}]})", "drive letter"},
      {"Windows on a missing drive", R"({"os": {"windows_dir": "E:\\Windows"}})", "E:\\Windows"},
      {"Windows folder not a path", R"({"os": {"windows_dir": "Windows"}})", "Windows folder"},
      {"user name that climbs", R"({"os": {"user_name": "../../.."}})", "user name"},
      {"user name with dots Windows drops", R"({"os": {"user_name": "..."}})", "user name"},
      {"user name that is a device", R"({"os": {"user_name": "NUL"}})", "user name"},
      {"user name with a separator", R"({"os": {"user_name": "a\\b"}})", "user name"},
      {"profile folder not a path", R"({"os": {"profile_dir": "../../x"}})", "profile folder"},
      {"program path not a path", R"({"program": {"path": "../x.exe"}})", "program path"},
      {"uptime of the wrong type", R"({"os": {"uptime_seconds": "long"}})", "wrong type"},
      {"registry list of the wrong type", R"({"registry": {"key": 1}})", "registry"},
      {"registry value of the wrong type",
       R"({"registry": [{"key": "HKCU\\Software\\X", "values": [{"name": "a", "type": "REG_DWORD", "data": "1"}]}]})",
       "number"},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder per case, with root a child that does not exist yet, so the test can show
    // that a refused Create makes neither root nor anything beside it.
    testing::TempFolder folder;
    const std::string root = folder.path() + "/pc";
    std::string error;
    EXPECT_FALSE(VirtualPc::Create(root, c.profile, &error));
    EXPECT_THAT(error, HasSubstr(c.reason));
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::is_empty(folder.path())) << "nothing made beside the PC's folder";
  }
}

// Paths of a profile climb no higher than their drive's root, as on Windows.
TEST(VirtualPcTest, AProfilePathThatClimbsStaysOnItsDrive) {
  testing::TempFolder folder;
  const std::string root = folder.path() + "/pc";
  nlohmann::json profile = nlohmann::json::parse(VirtualPc::DefaultProfile());
  // On Windows ".." does not climb above a drive's root, so this path resolves to C:\Users\Alex.
  profile["os"]["profile_dir"] = "C:\\..\\..\\..\\..\\Users\\Alex";
  std::string error;
  ASSERT_TRUE(VirtualPc::Create(root, profile.dump(), &error)) << error;
  EXPECT_TRUE(fs::is_directory(root + "/drives/C/Users/Alex/AppData/Roaming"));
  // The only entry beside the machine is "pc"; nothing climbed out of it.
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename(), "pc");
}

TEST(VirtualPcTest, AFolderThatIsNotEmptyIsNotTaken) {
  testing::TempFolder folder;
  std::ofstream(folder.path() + "/keep.txt") << "mine";
  std::string error;
  // An existing folder is only taken when empty. The refusal keeps keep.txt and writes no
  // machine.json.
  EXPECT_FALSE(VirtualPc::Create(folder.path(), VirtualPc::DefaultProfile(), &error));
  EXPECT_THAT(error, HasSubstr("not empty"));
  EXPECT_TRUE(fs::exists(folder.path() + "/keep.txt"));
  EXPECT_FALSE(fs::exists(folder.path() + "/machine.json"));
}

TEST(VirtualPcTest, AnEmptyFolderIsTakenAndTheNewPcCanBeUsed) {
  testing::TempFolder folder;
  std::string error;
  ASSERT_TRUE(VirtualPc::Create(folder.path(), VirtualPc::DefaultProfile(), &error)) << error;
  ASSERT_TRUE(CurrentPc::Use(folder.path(), &error)) << error;
  // Use stores the canonical form of the path, so root() compares equal to fs::canonical.
  EXPECT_EQ(CurrentPc::Get().root(), fs::canonical(folder.path()).string());
  // A folder inside a machine is not a machine itself and is refused by name.
  EXPECT_FALSE(CurrentPc::Use(folder.path() + "/drives", &error));
  EXPECT_THAT(error, HasSubstr("not a virtual PC"));
}

// The PC keeps its facts with machine.json's stamp so that its programs need
// not read the whole profile at every start: an edited profile is read again,
// a broken one is refused as before, and the whole profile stays at hand.
TEST(VirtualPcTest, AnEditedProfileIsReadAgainWhenThePcIsOpened) {
  testing::TempFolder folder;
  std::string error;
  ASSERT_TRUE(VirtualPc::Create(folder.path(), VirtualPc::DefaultProfile(), &error)) << error;
  const std::string file = folder.path() + "/machine.json";
  // machine.json is the profile as Create stored it; the test edits this copy and writes it back.
  nlohmann::json profile = nlohmann::json::parse(std::ifstream(file));
  const std::unique_ptr<VirtualPc> first = VirtualPc::Open(folder.path(), &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->facts().computer_name, profile["os"].value("computer_name", ""));

  profile["os"]["computer_name"] = "RENAMED-PC";
  // The added E: drive shows that the drive list is read again, not only computer_name.
  profile["drives"].push_back({{"letter", "E"}});
  std::ofstream(file, std::ios::trunc) << profile.dump(2);
  const std::unique_ptr<VirtualPc> edited = VirtualPc::Open(folder.path(), &error);
  ASSERT_TRUE(edited) << error;
  EXPECT_EQ(edited->facts().computer_name, "RENAMED-PC");
  EXPECT_FALSE(edited->DriveRoot('E').empty());
  EXPECT_EQ(edited->profile().value("devices", nlohmann::json::array()).size(),
            profile["devices"].size());

  // Opening a third time with no further edit still gives "RENAMED-PC", so what the edited open
  // stored is the new profile.
  const std::unique_ptr<VirtualPc> again = VirtualPc::Open(folder.path(), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->facts().computer_name, "RENAMED-PC");
  EXPECT_EQ(again->profile()["os"].value("computer_name", ""), "RENAMED-PC");

  std::ofstream(file, std::ios::trunc) << "{ broken";
  // A broken machine.json is refused with the same "not valid JSON" message Create gives.
  EXPECT_FALSE(VirtualPc::Open(folder.path(), &error));
  EXPECT_THAT(error, HasSubstr("not valid JSON"));
}

}  // namespace
}  // namespace tav::vpc

// Drives that do not take every write: a write-protected medium refuses
// every change with ERROR_WRITE_PROTECT, a drive of a fixed size refuses a
// write beyond it with ERROR_DISK_FULL and keeps no part of a copy that did
// not fit. Other drives are not affected.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

namespace err = win_error;

constexpr uint64_t kSmallDriveBytes = 64 * 1024;

class DriveLimitsTest : public ::testing::Test {
 protected:
  DriveLimitsTest()
      : pc_({{"drives",
              {{{"letter", "C"}},
               {{"letter", "E"}, {"read_only", true}},
               {{"letter", "F"}, {"size", kSmallDriveBytes}}}}}) {
    // What the write-protected medium holds was put there beforehand.
    std::filesystem::create_directories(pc_.root() + "/drives/E/Backup");
    std::filesystem::create_directories(pc_.root() + "/drives/F");
    WriteHost(pc_.root() + "/drives/E/Backup/Backups.ini", "[Old-Disk]\r\n");
    pc_.WriteFile("C:\\big.bin", std::string(kSmallDriveBytes, 'b'));
    pc_.WriteFile("C:\\small.bin", std::string(1000, 's'));
  }

  static void WriteHost(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  testing::TempMachine pc_;
};

TEST_F(DriveLimitsTest, AWriteProtectedDriveRefusesEveryChange) {
  const struct {
    const char* what;
    std::function<bool(int32_t*)> call;
  } kCases[] = {
      {"CreateDirectory", [](int32_t* e) { return CreateDirectory("E:\\New", e); }},
      {"CopyFile",
       [](int32_t* e) { return CopyFile("C:\\small.bin", "E:\\Backup\\small.bin", false, e); }},
      {"DeleteFile", [](int32_t* e) { return DeleteFile("E:\\Backup\\Backups.ini", e); }},
      {"MoveFile on it",
       [](int32_t* e) {
         return MoveFile("E:\\Backup\\Backups.ini", "E:\\Backup\\Old.ini", false, e);
       }},
      {"MoveFile to it",
       [](int32_t* e) { return MoveFile("C:\\small.bin", "E:\\small.bin", false, e); }},
      {"SetFileAttributes",
       [](int32_t* e) {
         return SetFileAttributes("E:\\Backup\\Backups.ini", file_attr::kReadOnly, e);
       }},
      {"RemoveDirectory", [](int32_t* e) { return RemoveDirectory("E:\\Backup", e); }},
      {"File::Open for writing",
       [](int32_t* e) {
         File file;
         return file.Open("E:\\Backup\\Backups.ini", File::kWrite, 0, File::kOpenExisting, e);
       }},
  };
  for (const auto& c : kCases) {
    int32_t error = 0;
    EXPECT_FALSE(c.call(&error)) << c.what;
    EXPECT_EQ(error, err::kWriteProtect) << c.what;
  }
  // Reading goes on as before, and nothing was changed.
  File file;
  EXPECT_TRUE(
      file.Open("E:\\Backup\\Backups.ini", File::kRead, File::kShareRead, File::kOpenExisting));
  EXPECT_TRUE(FileExists("E:\\Backup\\Backups.ini"));
  EXPECT_FALSE(FileExists("E:\\Backup\\Old.ini"));
  EXPECT_TRUE(FileExists("C:\\small.bin"));
}

TEST_F(DriveLimitsTest, AFullDriveRefusesWhatDoesNotFitAndKeepsNoPartOfIt) {
  int32_t error = 0;
  ASSERT_TRUE(CreateDirectory("F:\\Backup", &error)) << error;
  ASSERT_TRUE(CopyFile("C:\\small.bin", "F:\\Backup\\small.bin", false, &error)) << error;

  EXPECT_FALSE(CopyFile("C:\\big.bin", "F:\\Backup\\big.bin", false, &error));
  EXPECT_EQ(error, err::kDiskFull);
  EXPECT_FALSE(FileExists("F:\\Backup\\big.bin")) << "a copy that did not fit is removed";

  error = 0;
  EXPECT_FALSE(MoveFile("C:\\big.bin", "F:\\big.bin", false, &error));
  EXPECT_EQ(error, err::kDiskFull);
  EXPECT_TRUE(FileExists("C:\\big.bin"));

  File file;
  ASSERT_TRUE(file.Open("F:\\Backup\\log.txt", File::kWrite, 0, File::kCreateAlways, &error));
  const std::string fits(kSmallDriveBytes - 2000, 'x');
  EXPECT_TRUE(file.Write(fits.data(), fits.size(), &error)) << error;
  EXPECT_FALSE(file.Write(fits.data(), 2000, &error));
  EXPECT_EQ(error, err::kDiskFull);
  file.Close();

  // A move on the drive and a deletion need no room; the deletion makes some.
  EXPECT_TRUE(MoveFile("F:\\Backup\\small.bin", "F:\\small.bin", false, &error)) << error;
  EXPECT_TRUE(DeleteFile("F:\\Backup\\log.txt", &error)) << error;
  EXPECT_TRUE(CopyFile("C:\\small.bin", "F:\\Backup\\again.bin", false, &error)) << error;
  // The other drives are as large as ever.
  EXPECT_TRUE(CopyFile("C:\\big.bin", "C:\\big2.bin", false, &error)) << error;
}

}  // namespace
}  // namespace tav::platform

// Windows file semantics kept on the virtual PC: delete and rename of files
// held open, read-only files, share modes (also between processes) and the
// rules for folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/platform/child_process.h"
#include "tests/support/system_kind.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

namespace err = win_error;

// Shares read, write and delete, so an open using it can conflict only through the access it asks
// for, never through what it lets others do.
constexpr uint32_t kShareAll = File::kShareRead | File::kShareWrite | File::kShareDelete;

// Each test starts on a fresh TempMachine with one file, holding the eight bytes "contents", at
// path_. The tests count on C:\Tavrolin holding only files they wrote.
class FileSemanticsTest : public ::testing::Test {
 protected:
  testing::TempMachine pc_;
  const std::string path_ = "C:\\Tavrolin\\driver.dul";
  void SetUp() override { pc_.WriteFile(path_, "contents"); }
};

TEST_F(FileSemanticsTest, AFileHeldOpenWithoutDeleteSharingIsNotDeletedButCanBeRenamed) {
  File held;
  // The holder shares read and write but not delete, so the deletion just below meets a sharing
  // violation, not an access error.
  ASSERT_TRUE(
      held.Open(path_, File::kRead, File::kShareRead | File::kShareWrite, File::kOpenExisting));
  int32_t error = 0;
  EXPECT_FALSE(DeleteFile(path_, &error));
  EXPECT_EQ(error, err::kSharingViolation);
  EXPECT_TRUE(FileExists(path_));

  // On Windows the test ends here. The rest checks only the virtual PC, which lets a file held
  // this way be renamed.
  if (!testing::OnVirtualPc())
    GTEST_SKIP() << "Windows refuses to rename a file held open without delete sharing "
                    "(ERROR_SHARING_VIOLATION); the virtual PC allows it";
  // The usual way to replace a file in use: move it aside.
  ASSERT_TRUE(MoveFile(path_, "C:\\Tavrolin\\driver.old", false, &error)) << error;
  EXPECT_FALSE(DeleteFile("C:\\Tavrolin\\driver.old", &error));
  EXPECT_EQ(error, err::kSharingViolation);
  char buffer[16] = {};
  size_t read = 0;
  // buffer has room for 16 bytes, so the file's 8 bytes come back in one read.
  ASSERT_TRUE(held.Read(buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "contents");

  // Only once the handle is closed does deleting the renamed file succeed.
  held.Close();
  EXPECT_TRUE(DeleteFile("C:\\Tavrolin\\driver.old", &error)) << error;
}

TEST_F(FileSemanticsTest, AFileHeldOpenWithDeleteSharingCanBeDeleted) {
  File held;
  ASSERT_TRUE(held.Open(path_, File::kRead, kShareAll, File::kOpenExisting));
  int32_t error = 0;
  // With delete sharing the deletion succeeds at once. Off Wine, the name is gone while the handle
  // is still open.
  EXPECT_TRUE(DeleteFile(path_, &error)) << error;
  if (testing::UnderWine())
    GTEST_SKIP() << "Wine removes a file deleted while open when its last handle closes";
  EXPECT_FALSE(FileExists(path_));
}

TEST_F(FileSemanticsTest, AReadOnlyFileIsNeitherDeletedNorWrittenNorReplaced) {
  // The read-only attribute, not any open handle, is what refuses the deletion, the write open and
  // the replacement below, each with kAccessDenied.
  ASSERT_TRUE(SetFileAttributes(path_, file_attr::kReadOnly));
  EXPECT_NE(GetFileAttributes(path_) & file_attr::kReadOnly, 0u);
  int32_t error = 0;
  EXPECT_FALSE(DeleteFile(path_, &error));
  EXPECT_EQ(error, err::kAccessDenied);
  if (testing::UnderWine())
    GTEST_SKIP() << "Wine opens a read-only file for writing when the host account may write it";
  File file;
  EXPECT_FALSE(file.Open(path_, File::kWrite, kShareAll, File::kOpenExisting, &error));
  EXPECT_EQ(error, err::kAccessDenied);
  pc_.WriteFile("C:\\Tavrolin\\new.dul", "new");
  // The third argument is true, so an existing target alone would not stop the move. The read-only
  // target does, and its contents stay as they were.
  EXPECT_FALSE(MoveFile("C:\\Tavrolin\\new.dul", path_, true, &error));
  EXPECT_EQ(error, err::kAccessDenied);
  EXPECT_EQ(pc_.ReadFile(path_), "contents");
  // Readable it stays.
  EXPECT_TRUE(file.Open(path_, File::kRead, kShareAll, File::kOpenExisting, &error));
  file.Close();

  // The attribute must be set back to normal before the file can be deleted.
  ASSERT_TRUE(SetFileAttributes(path_, file_attr::kNormal));
  EXPECT_TRUE(DeleteFile(path_, &error)) << error;
}

// One share-mode row holds the first open's access and share flags, the second open's, and whether
// the second may open while the first is held.
struct ShareCase {
  uint32_t first_access, first_share;
  uint32_t second_access, second_share;
  bool second_opens;
};

TEST_F(FileSemanticsTest, ASecondOpenMustFitTheShareModesOfTheFirst) {
  constexpr uint32_t R = File::kRead, W = File::kWrite, RW = R | W;
  constexpr uint32_t SR = File::kShareRead, SW = File::kShareWrite, SRW = SR | SW;
  // A second open succeeds only if the first shares every access the second asks for, and the
  // second shares every access the first holds. {R, SR, W, SRW} fails because the first shares no
  // writing. {R, SRW, R, SW} fails because the second shares no reading while the first reads. {W,
  // SW, W, SW} passes since both only write.
  const ShareCase cases[] = {
      {R, SR, R, SR, true},     {R, SR, W, SRW, false}, {R, SRW, W, SRW, true},
      {W, SR, R, SR, false},    {W, SRW, R, SR, false}, {W, SRW, R, SRW, true},
      {R, 0, R, SRW, false},    {R, SRW, R, 0, false},  {R, SRW, R, SW, false},
      {RW, SRW, RW, SRW, true}, {W, SW, W, SW, true},   {W, SW, R, SRW, false},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE("first " + std::to_string(c.first_access) + "/" + std::to_string(c.first_share) +
                 ", second " + std::to_string(c.second_access) + "/" +
                 std::to_string(c.second_share));
    File first, second;
    // The first open uses ASSERT, so a row whose first open fails ends the test instead of judging
    // the second open against no holder.
    ASSERT_TRUE(first.Open(path_, c.first_access, c.first_share, File::kOpenExisting));
    int32_t error = 0;
    EXPECT_EQ(second.Open(path_, c.second_access, c.second_share, File::kOpenExisting, &error),
              c.second_opens);
    // error is checked only for rows meant to fail, and then it must be a sharing violation.
    if (!c.second_opens) {
      EXPECT_EQ(error, err::kSharingViolation);
    }
  }
}

// Another program holds the file for reading and lets others only read.
int FileHolder(const std::vector<std::string>& args) {
  // Runs in the child process with args[0] as the path. It returns 1 if the open fails. Otherwise
  // it reports "holding" and keeps the file open until ReadFromParent fails, which the test brings
  // about with CloseInput.
  File file;
  if (!file.Open(args.at(0), File::kRead, File::kShareRead, File::kOpenExisting))
    return 1;
  testing::TellParent("holding");
  std::string line;
  while (testing::ReadFromParent(&line)) {
  }
  return 0;
}

// Registering during static initialisation makes "file-holder" known before any test starts a
// child under that name.
const bool kRegistered = testing::RegisterChildRoutine("file-holder", &FileHolder);

TEST_F(FileSemanticsTest, ShareModesHoldBetweenProcesses) {
  testing::ChildProcess holder;
  ASSERT_TRUE(holder.Start("file-holder", {path_}));
  std::string line;
  // Waiting for "holding" ensures the child has the file open before the checks run. Without it
  // they could run first and pass or fail for the wrong reason.
  ASSERT_TRUE(holder.ReadLine(&line));
  ASSERT_EQ(line, "holding");

  File file;
  int32_t error = 0;
  // The child shares reading only, so write access and deletion are refused even though this open
  // shares everything. A read open still succeeds.
  EXPECT_FALSE(file.Open(path_, File::kWrite, kShareAll, File::kOpenExisting, &error));
  EXPECT_EQ(error, err::kSharingViolation);
  EXPECT_FALSE(DeleteFile(path_, &error));
  EXPECT_EQ(error, err::kSharingViolation);
  EXPECT_TRUE(file.Open(path_, File::kRead, kShareAll, File::kOpenExisting, &error));
  file.Close();

  // Closing the child's input ends its read loop. Once it exits with 0, its handle is gone and
  // both writing and deletion succeed.
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(file.Open(path_, File::kWrite, kShareAll, File::kOpenExisting, &error)) << error;
  file.Close();
  EXPECT_TRUE(DeleteFile(path_, &error)) << error;
}

TEST_F(FileSemanticsTest, OpenAndMoveAnswerWithTheWindowsErrors) {
  File file;
  int32_t error = 0;
  EXPECT_FALSE(
      file.Open("C:\\Tavrolin\\missing.dul", File::kRead, kShareAll, File::kOpenExisting, &error));
  EXPECT_EQ(error, err::kFileNotFound);
  EXPECT_FALSE(
      file.Open("C:\\NoFolder\\x.dul", File::kWrite, kShareAll, File::kCreateAlways, &error));
  EXPECT_EQ(error, err::kPathNotFound);
  // kCreateNew refuses an existing file with kFileExists.
  EXPECT_FALSE(file.Open(path_, File::kWrite, kShareAll, File::kCreateNew, &error));
  EXPECT_EQ(error, err::kFileExists);
  ASSERT_TRUE(file.Open(path_, File::kWrite, kShareAll, File::kOpenAlways, &error));
  // kOpenAlways on an existing file succeeds yet sets error to kAlreadyExists, as CreateFile
  // reports through its last error.
  EXPECT_EQ(error, err::kAlreadyExists);
  file.Close();

  pc_.WriteFile("C:\\Tavrolin\\other.dul", "other");
  // When its last argument is false, MoveFile refuses an existing target with kAlreadyExists, not
  // kFileExists. When it is true, the source replaces the target.
  EXPECT_FALSE(MoveFile("C:\\Tavrolin\\other.dul", path_, false, &error));
  EXPECT_EQ(error, err::kAlreadyExists);
  EXPECT_TRUE(MoveFile("C:\\Tavrolin\\other.dul", path_, true, &error)) << error;
  EXPECT_EQ(pc_.ReadFile(path_), "other");
  EXPECT_FALSE(MoveFile("C:\\Tavrolin\\gone.dul", "C:\\Tavrolin\\x.dul", false, &error));
  EXPECT_EQ(error, err::kFileNotFound);
}

TEST_F(FileSemanticsTest, ACopyThatMustNotOverwriteLeavesTheTargetAsItWas) {
  pc_.WriteFile("C:\\Tavrolin\\new.dul", "new contents");
  int32_t error = 0;
  // With true as the third argument, CopyFile refuses an existing target with kFileExists and
  // leaves its contents untouched.
  EXPECT_FALSE(CopyFile("C:\\Tavrolin\\new.dul", path_, true, &error));
  EXPECT_EQ(error, err::kFileExists);
  EXPECT_EQ(pc_.ReadFile(path_), "contents");
  // The target names the folder in another case. The copy is refused and the folder remains. No
  // error code is checked for this call.
  EXPECT_FALSE(CopyFile("C:\\Tavrolin\\new.dul", "C:\\TAVROLIN", true, &error));
  EXPECT_TRUE(DirectoryExists("C:\\Tavrolin"));

  ASSERT_TRUE(CopyFile("C:\\Tavrolin\\new.dul", "C:\\Tavrolin\\copy.dul", true, &error)) << error;
  EXPECT_EQ(pc_.ReadFile("C:\\Tavrolin\\copy.dul"), "new contents");
  // A copy from a missing source fails with kFileNotFound and leaves no target file behind.
  EXPECT_FALSE(CopyFile("C:\\Tavrolin\\gone.dul", "C:\\Tavrolin\\x.dul", true, &error));
  EXPECT_EQ(error, err::kFileNotFound);
  EXPECT_FALSE(FileExists("C:\\Tavrolin\\x.dul"));
  // With false as the third argument, the copy replaces the target's contents.
  ASSERT_TRUE(CopyFile("C:\\Tavrolin\\new.dul", path_, false, &error)) << error;
  EXPECT_EQ(pc_.ReadFile(path_), "new contents");
}

TEST_F(FileSemanticsTest, FoldersFollowTheWindowsRules) {
  int32_t error = 0;
  // The folder still holds path_, so removing it fails with kDirNotEmpty. It is removed only after
  // the file is deleted, and by an upper-case name.
  EXPECT_FALSE(RemoveDirectory("C:\\Tavrolin", &error));
  EXPECT_EQ(error, err::kDirNotEmpty);
  EXPECT_FALSE(CreateDirectory("C:\\Tavrolin", &error));
  EXPECT_EQ(error, err::kAlreadyExists);
  EXPECT_FALSE(CreateDirectory("C:\\Missing\\Sub", &error));
  EXPECT_EQ(error, err::kPathNotFound);
  // Deleting a folder as if it were a file gives kAccessDenied, not kFileNotFound.
  EXPECT_FALSE(DeleteFile("C:\\Tavrolin", &error));
  EXPECT_EQ(error, err::kAccessDenied);
  // Both lookups return kInvalid. The error alone tells a missing folder (kPathNotFound) from a
  // missing file in an existing folder (kFileNotFound).
  EXPECT_EQ(GetFileAttributes("C:\\Missing\\x", &error), file_attr::kInvalid);
  EXPECT_EQ(error, err::kPathNotFound);
  EXPECT_EQ(GetFileAttributes("C:\\Tavrolin\\missing.dul", &error), file_attr::kInvalid);
  EXPECT_EQ(error, err::kFileNotFound);
  ASSERT_TRUE(DeleteFile(path_, &error));
  EXPECT_TRUE(RemoveDirectory("C:\\TAVROLIN", &error)) << error;
}

}  // namespace
}  // namespace tav::platform

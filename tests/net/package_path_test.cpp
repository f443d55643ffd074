// Package paths, progress values and the transfer streams with their digests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/md5.h"
#include "core/worker_thread.h"
#include "net/package_path.h"
#include "net/transfer_progress_value.h"
#include "net/transfer_stream.h"
#include "platform/file_system.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// Each row pairs a request path with what IsPackagePath must answer for it. The upper-case rows
// expect the extension to match without regard to case, and a query string after the name must not
// stop the match.
TEST(PackagePathTest, Table) {
  const std::pair<const char*, bool> rows[] = {
      {"/downloads/123_intel.zip?partner=A", true},
      {"/downloads/123_INTEL.ZIP", true},
      {"/databases/64/7/Drivers.7z?nocache=1", true},
      {"/downloads/setup.exe", true},
      {"/downloads/Setup.MSI", true},
      {"/rpc/getlastupdatecxw", false},
      {"/rpc/getdatabasecxw?arch=64&os=7", false},
      {"/downloads/readme.txt", false},
      {"/x.zipper", true},  // the marks are looked for anywhere in the text
  };
  // The path is streamed into the failure message so that a failing row names itself, because
  // every row runs inside this one test.
  for (const auto& [path, package] : rows)
    EXPECT_EQ(IsPackagePath(path), package) << path;
}

// ProgressValue narrows a 64-bit count: zero and -1 pass through unchanged, and 2147483647 (the
// int maximum) is kept. Anything larger is clamped to that maximum, so 5000000000 gives 2147483647
// rather than a wrapped or negative value.
TEST(ProgressValueTest, LargeCountsAreHeld) {
  EXPECT_EQ(ProgressValue(0), 0);
  EXPECT_EQ(ProgressValue(-1), -1);
  EXPECT_EQ(ProgressValue(2147483647LL), 2147483647);
  EXPECT_EQ(ProgressValue(5000000000LL), 2147483647);
}

// A write overwrites at the position instead of inserting, and it extends the stream past its end.
// "abcdef", then position 2 and "XY", gives "abXYef" with position 4. Writing "1234" there
// replaces "ef" and adds two bytes, giving "abXY1234" with size 8. Position 9, past that size, is
// refused.
TEST(TransferStreamTest, MemoryStreamWritesAtThePosition) {
  MemoryStream stream;
  stream.Write("abcdef", 6);
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_TRUE(stream.SetPosition(2));
  stream.Write("XY", 2);
  EXPECT_EQ(stream.data(), "abXYef");
  EXPECT_EQ(stream.Position(), 4);
  stream.Write("1234", 4);
  EXPECT_EQ(stream.data(), "abXY1234");
  EXPECT_FALSE(stream.SetPosition(9));
}

// Open keeps an existing file's bytes and starts at position 0. A position equal to the size (5)
// is allowed. Writing "678" there grows the file to 8 bytes. Writing "ab" at 0 overwrites and
// leaves the size at 8, so the file reads "ab345678".
TEST(TransferStreamTest, FileStreamOpensWhatIsThereAndKeepsItsSize) {
  testing::TempMachine pc;
  const std::string path = pc.WriteFile("C:\\Temp\\a.bin.downloading", "12345");
  FileStream stream;
  ASSERT_TRUE(stream.Open(path, nullptr));
  EXPECT_EQ(stream.Size(), 5);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_TRUE(stream.SetPosition(5));
  stream.Write("678", 3);
  EXPECT_EQ(stream.Size(), 8);
  EXPECT_TRUE(stream.SetPosition(0));
  stream.Write("ab", 2);
  EXPECT_EQ(stream.Size(), 8);
  stream.Close();
  EXPECT_EQ(pc.ReadFile(path), "ab345678");
}

// Opening a path that does not exist yet succeeds and creates it empty, and the file is still
// there after Close.
TEST(TransferStreamTest, FileStreamCreatesAMissingFile) {
  testing::TempMachine pc;
  pc.WriteFile("C:\\Temp\\other.bin", "");
  FileStream stream;
  ASSERT_TRUE(stream.Open("C:\\Temp\\new.bin", nullptr));
  EXPECT_EQ(stream.Size(), 0);
  stream.Close();
  EXPECT_TRUE(platform::FileExists("C:\\Temp\\new.bin"));
}

// What a transfer does to its file stream, and the digest it gets.
struct DigestRow {
  // Handed to SCOPED_TRACE so a failure says which row it came from.
  const char* name;
  std::string before;  // the file's bytes from an earlier attempt
  // Steps: "@N" moves to byte N, "clear" drops every byte, any other text
  // is written at the position.
  std::vector<std::string> steps;
  bool digested;  // false: a write went back over hashed bytes
};

// Each row opens a file holding `before`, starts tracking, replays its steps, and then expects
// Digest to succeed exactly when `digested`. When it succeeds, the digest must equal the MD5 of
// the file as read back after Close. A rewrite below the hashed bytes ("@2" after "abcdef") makes
// Digest fail. A rewrite of bytes not yet hashed ("ab" at 3 over "12345") still succeeds.
TEST(TransferStreamTest, TheDigestCoversTheWholeFileHoweverItsBytesCame) {
  // 3 << 20 is 3 MiB. Each byte mixes its index with i / 4096, so the pattern shifts every 4096
  // bytes; a digest taken over the wrong range or in the wrong order would differ.
  std::string big(3 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7 + i / 4096);
  // The split is at 1572864, so the resumed row moves to exactly the end of the half that `before`
  // already holds.
  const std::string half = big.substr(0, big.size() / 2), rest = big.substr(big.size() / 2);
  const DigestRow rows[] = {
      {"fresh", "", {"abc", "def"}, true},
      {"fresh, larger than a read", "", {half, rest}, true},
      {"resumed", half, {"@" + std::to_string(half.size()), rest}, true},
      {"resumed, nothing new", big, {}, true},
      {"empty", "", {}, true},
      {"started afresh", "old bytes", {"clear", "new"}, true},
      {"started afresh after a write", "", {"first", "clear", "second"}, true},
      {"a write back over written bytes", "", {"abcdef", "@2", "XY"}, false},
      {"a write over bytes not yet hashed", "12345", {"@3", "ab"}, true},
  };
  for (const DigestRow& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempMachine pc;
    const std::string path = pc.WriteFile("C:\\Temp\\p.zip.downloading", row.before);
    FileStream stream;
    ASSERT_TRUE(stream.Open(path, nullptr));
    // Tracking starts before any step but after Open, so the bytes left from an earlier attempt
    // must enter the digest as well; the resumed rows depend on this.
    stream.TrackDigest();
    for (const std::string& step : row.steps) {
      if (step == "clear") {
        ASSERT_TRUE(stream.Clear());
      } else if (step[0] == '@') {
        ASSERT_TRUE(stream.SetPosition(std::stoll(step.substr(1))));
      } else {
        ASSERT_TRUE(stream.Write(step.data(), step.size()));
      }
    }
    Md5Digest digest{};
    EXPECT_EQ(stream.Digest(&digest), row.digested);
    stream.Close();
    if (row.digested) {
      EXPECT_EQ(MD5DigestToHex(digest), MD5DigestToHex(MD5Bytes(pc.ReadFile(path))));
    }
    // After Close no digest worker may still run, whatever steps the row took.
    EXPECT_EQ(RunningWorkers("TDigestThread"), 0);
  }
}

// Close without Digest must stop the worker and release its hold on the file. This is checked by
// the rename succeeding at once and by the renamed file holding the original bytes plus the
// appended ones.
TEST(TransferStreamTest, AStreamClosedWithoutItsDigestLeavesNoWorkerAndTheFileFree) {
  testing::TempMachine pc;
  const std::string path = pc.WriteFile("C:\\Temp\\q.zip.downloading", "partial");
  {
    FileStream stream;
    ASSERT_TRUE(stream.Open(path, nullptr));
    stream.TrackDigest();
    // Moving to the end first makes "more" append; at position 0 it would overwrite "part".
    ASSERT_TRUE(stream.SetPosition(stream.Size()));
    ASSERT_TRUE(stream.Write("more", 4));
    stream.Close();
    EXPECT_EQ(RunningWorkers("TDigestThread"), 0);
    // The worker's handle is gone too: the file can be renamed at once.
    EXPECT_TRUE(platform::MoveFile(path, "C:\\Temp\\q.zip", false));
  }
  EXPECT_EQ(pc.ReadFile("C:\\Temp\\q.zip"), "partialmore");
}

}  // namespace
}  // namespace tav

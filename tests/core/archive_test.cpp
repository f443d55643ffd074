/*
 * Tests UnZipFile, ZipFile and ZipDirectory on a ProgramMachine that maps Windows paths such as
 * C:\Downloads to host files. Archives are made with libarchive by WriteArchive, or byte by byte
 * by StoredZip when a header must lie, placed in C:\Downloads and mostly extracted into
 * C:\Out\Pack. Results are read back through the machine's Windows paths, or host paths where a
 * stray link or file outside dest must be caught, and the program's log lines are counted to see
 * attempts, retries and refusals. Written zips are read back with libarchive and their central
 * directory parsed, so the stored method and compressed size can be compared with zlib's raw
 * deflate at a given level.
 */
#include "core/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/md5.h"
#include "platform/file_system.h"
#include "tests/core/program_machine.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

constexpr time_t kItemTime = 1500000000;  // 2017-07-14 02:40:00 UTC
// The same moment as a Windows file time: 100-nanosecond ticks since 1601, so the Unix seconds
// times 10^7 plus the 116444736000000000 ticks between the two epochs.
constexpr uint64_t kItemFileTime = 1500000000ull * 10000000ull + 116444736000000000ull;

// type is a libarchive file type (AE_IFREG, AE_IFDIR or AE_IFLNK); by default an Item is an empty
// regular file.
struct Item {
  Item(std::string name, std::string content = "", unsigned type = AE_IFREG, std::string link = "")
      : name(std::move(name)), content(std::move(content)), type(type), link(std::move(link)) {}
  std::string name;
  std::string content;
  unsigned type;
  std::string link;  // the target of a symbolic link
};

// Writes an archive with libarchive in the given format ("zip" or "7z").
void WriteArchive(const std::string& native,
                  const std::string& format,
                  const std::vector<Item>& items) {
  archive* a = archive_write_new();
  // Any format other than "zip" gives 7z; the format must be set before the file is opened.
  ASSERT_EQ(format == "zip" ? archive_write_set_format_zip(a) : archive_write_set_format_7zip(a),
            ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, native.c_str()), ARCHIVE_OK) << archive_error_string(a);
  for (const Item& item : items) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, item.name.c_str());
    archive_entry_set_filetype(e, item.type);
    // Directories get 0755 and the rest 0644; each item carries kItemTime so extraction tests can
    // check the written time.
    archive_entry_set_perm(e, item.type == AE_IFDIR ? 0755 : 0644);
    archive_entry_set_mtime(e, kItemTime, 0);
    if (item.type == AE_IFLNK)
      archive_entry_set_symlink(e, item.link.c_str());
    // Only regular files declare a size, and the data written must match it; empty content writes
    // no data at all.
    if (item.type == AE_IFREG)
      archive_entry_set_size(e, static_cast<la_int64_t>(item.content.size()));
    ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
    if (!item.content.empty()) {
      ASSERT_EQ(archive_write_data(a, item.content.data(), item.content.size()),
                static_cast<la_ssize_t>(item.content.size()));
    }
    archive_entry_free(e);
  }
  ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

struct ReadItem {
  std::string content;
  time_t mtime = 0;
};

// Every item of a zip read back with libarchive, by name.
std::map<std::string, ReadItem> ReadZip(const std::string& native) {
  std::map<std::string, ReadItem> items;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  EXPECT_EQ(archive_read_open_filename(a, native.c_str(), 1 << 16), ARCHIVE_OK);
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    ReadItem& item = items[archive_entry_pathname(e)];
    item.mtime = archive_entry_mtime(e);
    char buffer[1 << 16];
    la_ssize_t got;
    while ((got = archive_read_data(a, buffer, sizeof buffer)) > 0) {
      item.content.append(buffer, static_cast<size_t>(got));
    }
  }
  archive_read_free(a);
  return items;
}

struct CentralRecord {
  uint16_t method = 0;
  uint32_t compressed = 0;
};

// The central directory of a zip, read byte by byte (libarchive does not
// tell the stored method and sizes).
std::map<std::string, CentralRecord> ZipDirectoryRecords(const std::string& bytes) {
  // Little-endian readers at a byte offset; u32 joins two u16 values, low half first.
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  std::map<std::string, CentralRecord> records;
  // In a central directory header the method sits at offset 10, the compressed size at 20, the
  // name length at 28 and the name at 46; the next search starts after the 46 fixed bytes.
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos && at + 46 <= bytes.size();
       at = bytes.find("PK\x01\x02", at + 46)) {
    const std::string name = bytes.substr(at + 46, u16(at + 28));
    records[name] = {u16(at + 10), u32(at + 20)};
  }
  return records;
}

size_t RawDeflateSize(const std::string& data, int level) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // Window bits -15 give raw deflate with no zlib header or checksum, the form zip stores;
  // deflateBound sizes the output so one Z_FINISH call finishes the stream.
  deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  const size_t size = stream.total_out;
  deflateEnd(&stream);
  return size;
}

// Mildly compressible text: words drawn at random.
std::string WordSoup(size_t size, unsigned seed) {
  static const char* kWords[] = {"driver",        "device", "update", "version", "inf",  "catalog",
                                 "PCI\\VEN_8086", "USB",    "0x",     "signed",  "\r\n", " "};
  // Seeded, so the same size and seed give the same text; whole words are appended until size is
  // reached, then the text is cut to size.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size)
    text += kWords[random() % std::size(kWords)];
  text.resize(size);
  return text;
}

std::string Noise(size_t size, unsigned seed) {
  // Seeded pseudo-random bytes, which deflate cannot shrink much, so an archive of them is about
  // as large as its content.
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data)
    c = static_cast<char>(random());
  return data;
}

class ArchiveTest : public ::testing::Test {
 protected:
  static constexpr const char* kDownloads = "C:\\Downloads\\";
  // Pack lies below C:\Out, which SetUp creates, so UnZipFile must create the last level itself.
  static constexpr const char* kDest = "C:\\Out\\Pack\\";

  void SetUp() override {
    ASSERT_TRUE(platform::CreateDirectory("C:\\Downloads"));
    ASSERT_TRUE(platform::CreateDirectory("C:\\Out"));
  }

  // An archive in the downloads folder; returns its Windows path.
  std::string MakeArchive(const std::string& name,
                          const std::string& format,
                          const std::vector<Item>& items) {
    const std::string path = kDownloads + name;
    WriteArchive(machine_.pc().Host(path), format, items);
    return path;
  }
  std::string Read(const std::string& path) { return machine_.pc().ReadFile(path); }
  bool HostExists(const std::string& windows_path) {
    // symlink_status makes a link left by an extraction count even when its target does not exist.
    return fs::exists(fs::symlink_status(machine_.pc().Host(windows_path)));
  }
  std::string Dest(const std::string& relative) { return kDest + relative; }

  testing::ProgramMachine machine_;
};

TEST_F(ArchiveTest, ExtractsZipAnd7zByExtensionInAnyCase) {
  struct Row {
    std::string name;
    std::string format;
  };
  const Row rows[] = {
      {"p.zip", "zip"}, {"P.ZIP", "zip"}, {"p.Zip", "zip"}, {"p.7z", "7z"}, {"P.7Z", "7z"}};
  // A 70000-byte file two levels deep and an empty directory that must still be created; dest is
  // deleted after every row so rows do not see each other's files.
  const std::vector<Item> items = {{"readme.txt", "hello"},
                                   {"x64/", "", AE_IFDIR},
                                   {"x64/deep/driver.sys", Noise(70000, 1)},
                                   {"empty/", "", AE_IFDIR}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string archive = MakeArchive(row.name, row.format, items);
    ASSERT_TRUE(UnZipFile(archive, kDest, nullptr));
    EXPECT_EQ(Read(Dest("readme.txt")), "hello");
    EXPECT_EQ(Read(Dest("x64\\deep\\driver.sys")), items[2].content);
    EXPECT_TRUE(platform::DirectoryExists(Dest("empty")));
    uint64_t created = 0, written = 0;
    ASSERT_TRUE(platform::GetFileTimes(Dest("x64\\deep\\driver.sys"), &created, &written));
    // The written time of the extracted file is the item's kItemTime as a Windows file time.
    EXPECT_EQ(written, kItemFileTime);
    ASSERT_EQ(platform::ShellDeleteTree(kDest), 0);
  }
}

TEST_F(ArchiveTest, LogsTheCallAndCreatesDestOneLevel) {
  const std::string archive = MakeArchive("p.zip", "zip", {{"a.txt", "a"}});
  ASSERT_TRUE(UnZipFile(archive, kDest, nullptr));
  // Exactly one log line with the archive and dest, so one attempt.
  EXPECT_EQ(testing::ProgramMachine::CountLines(": UnZipFile PARAMS: " + archive + " to " + kDest),
            1u)
      << testing::ProgramMachine::AllLines();
}

TEST_F(ArchiveTest, OtherExtensionExtractsNothingAndSucceeds) {
  // A zip under a .rar name: UnZipFile creates dest and returns true but writes nothing into it.
  const std::string archive = MakeArchive("p.rar", "zip", {{"a.txt", "a"}});
  EXPECT_TRUE(UnZipFile(archive, kDest, nullptr));
  EXPECT_TRUE(platform::DirectoryExists(kDest));
  EXPECT_FALSE(platform::FileExists(Dest("a.txt")));
}

TEST_F(ArchiveTest, RestoresTheArchiveLibraryMarkerFromItsBackup) {
  const std::string program = GetFolders().program;
  // With 7z.dll deleted and 7z.bak present, extraction first copies the backup back to 7z.dll.
  ASSERT_TRUE(platform::DeleteFile(program + "7z.dll"));
  machine_.pc().WriteFile(program + "7z.bak", "library");
  const std::string archive = MakeArchive("p.zip", "zip", {{"a.txt", "a"}});
  ASSERT_TRUE(UnZipFile(archive, kDest, nullptr));
  EXPECT_EQ(Read(program + "7z.dll"), "library");
}

TEST_F(ArchiveTest, PresentArchiveLibraryMarkerIsKept) {
  const std::string program = GetFolders().program;
  const std::string marker = Read(program + "7z.dll");
  machine_.pc().WriteFile(program + "7z.bak", "older library");
  const std::string archive = MakeArchive("p.zip", "zip", {{"a.txt", "a"}});
  ASSERT_TRUE(UnZipFile(archive, kDest, nullptr));
  // A present 7z.dll keeps its content even though 7z.bak differs.
  EXPECT_EQ(Read(program + "7z.dll"), marker);
}

TEST_F(ArchiveTest, ProgressGivesTheTotalFirstThenBytesDoneUpToIt) {
  for (const std::string format : {"zip", "7z"}) {
    SCOPED_TRACE(format);
    const std::vector<Item> items = {
        {"a.bin", Noise(3 * 1024 * 1024 + 5, 2)}, {"b.txt", WordSoup(200000, 3)}, {"c.txt", ""}};
    const std::string archive = MakeArchive("p." + format, format, items);
    std::vector<std::pair<bool, uint64_t>> calls;
    ASSERT_TRUE(UnZipFile(archive, kDest, [&](bool is_total, uint64_t value) {
      calls.emplace_back(is_total, value);
      return true;
    }));
    // For zip: 3145733 + 200000 = 3345733 bytes; the empty c.txt adds nothing.
    const uint64_t total = items[0].content.size() + items[1].content.size();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(true, total));
    for (size_t i = 1; i < calls.size(); ++i) {
      EXPECT_FALSE(calls[i].first) << "call " << i;
      // Each later value is at least the one before; for i = 1 the factor (i > 1) is 0, so the
      // first progress value is compared with 0, not with the total.
      EXPECT_GE(calls[i].second, calls[i - 1].second * (i > 1)) << "call " << i;
    }
    EXPECT_EQ(calls.back().second, total);
  }
}

TEST_F(ArchiveTest, ProgressReturningFalseFailsRetriesAndThrows) {
  const std::string archive =
      MakeArchive("p.zip", "zip", {{"a.bin", Noise(2 * 1024 * 1024, 4)}, {"b.bin", "b"}});
  int totals = 0;
  // Returning true for the total and false for the first progress block stops each attempt; two
  // totals show one retry before the throw, and b.bin is never written.
  EXPECT_THROW(UnZipFile(archive, kDest,
                         [&](bool is_total, uint64_t) {
                           totals += is_total;
                           return is_total;  // stop at the first block
                         }),
               std::runtime_error);
  EXPECT_EQ(totals, 2);  // the first attempt and the retry
  EXPECT_EQ(testing::ProgramMachine::CountLines(": UnZipFile PARAMS: Extraction failed: "), 1u);
  EXPECT_EQ(testing::ProgramMachine::CountLines("ERROR (): UnZipFile MESS: Common error: "), 1u);
  EXPECT_FALSE(platform::FileExists(Dest("b.bin")));
}

TEST_F(ArchiveTest, BrokenArchiveDeletesDestRetriesThenLogsTheProgramFilesAndThrows) {
  const std::string program = GetFolders().program;
  machine_.pc().WriteFile(program + "7z.bak", "abc");
  const std::string archive = kDownloads + std::string("broken.zip");
  // Starts like a zip but is not one, so both attempts fail.
  machine_.pc().WriteFile(archive, "PK\x03\x04 this is not a zip archive");
  machine_.pc().WriteFile(Dest("stale.txt"), "from an earlier attempt");

  std::string thrown;
  try {
    UnZipFile(archive, kDest, nullptr);
  } catch (const std::runtime_error& e) {
    thrown = e.what();
  }
  ASSERT_FALSE(thrown.empty());
  // The stale file in dest is gone: dest is deleted when an attempt fails.
  EXPECT_FALSE(platform::FileExists(Dest("stale.txt")));
  // Two PARAMS lines with archive and dest, one per attempt, and one "Extraction failed" line
  // carrying the thrown message.
  EXPECT_EQ(testing::ProgramMachine::CountLines(": UnZipFile PARAMS: " + archive + " to " + kDest),
            2u);
  EXPECT_EQ(testing::ProgramMachine::CountLines(": UnZipFile PARAMS: Extraction failed: " + thrown),
            1u)
      << testing::ProgramMachine::AllLines();

  // Every file of the program folder with its digest.
  const std::vector<std::string> lines = testing::ProgramMachine::LogLines();
  // The error line starts with this head and then lists each program file as " path md5hex".
  const std::string head = "ERROR (): UnZipFile MESS: Common error: " + thrown + ", Files: ";
  const auto common = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(head, 0) == 0;
  });
  ASSERT_NE(common, lines.end()) << testing::ProgramMachine::AllLines();
  std::vector<platform::FindData> files;
  ASSERT_TRUE(platform::FindFiles(program + "*", &files));
  size_t listed = 0;
  for (const platform::FindData& file : files) {
    if (file.attributes & platform::file_attr::kDirectory)
      continue;
    Md5Digest digest{};
    ASSERT_TRUE(MD5File(program + file.name, &digest));
    EXPECT_NE(common->find(" " + program + file.name + " " + MD5DigestToHex(digest)),
              std::string::npos)
        << file.name;
    ++listed;
  }
  EXPECT_GE(listed, 3u);  // the program, the library marker, its backup
  // The 7z.bak written above holds "abc", so its entry carries the MD5 of those three bytes.
  EXPECT_NE(common->find(" " + program + "7z.bak 900150983cd24fb0d6963f7d28e17f72"),
            std::string::npos);
}

TEST_F(ArchiveTest, BrokenArchiveInsideDestKeepsDest) {
  // WriteFile returns the Windows path it wrote; the archive lies inside dest, and on failure dest
  // is kept with the archive and keep.txt.
  const std::string archive =
      machine_.pc().WriteFile(Dest("broken.7z"), "7z\xBC\xAF\x27\x1C broken");
  machine_.pc().WriteFile(Dest("keep.txt"), "keep");
  EXPECT_THROW(UnZipFile(archive, kDest, nullptr), std::runtime_error);
  EXPECT_TRUE(platform::FileExists(archive));
  EXPECT_EQ(Read(Dest("keep.txt")), "keep");
}

TEST_F(ArchiveTest, MissingArchiveFailsTwiceAndThrows) {
  EXPECT_THROW(UnZipFile("C:\\Downloads\\none.zip", kDest, nullptr), std::runtime_error);
  // A missing archive fails both attempts, throws, and logs the common error once.
  EXPECT_EQ(testing::ProgramMachine::CountLines("ERROR (): UnZipFile MESS: Common error: "), 1u);
}

TEST_F(ArchiveTest, UnsafeItemsAreRefusedBeforeAnythingIsWritten) {
  struct Row {
    std::string format;
    Item item;
    std::string outside;  // where the item would land, a Windows path
    std::string logged;   // the name as the archive library reads it
  };
  // The archive library reads backslashes as slashes, so "..\\x.txt" logs as "../x.txt"; for links
  // only the link itself is checked absent, since its target lies outside dest.
  const Row rows[] = {
      {"zip", {"../x.txt", "bad"}, "C:\\Out\\x.txt", "../x.txt"},
      {"zip", {"sub/../../../x.txt", "bad"}, "C:\\x.txt", "sub/../../../x.txt"},
      {"zip", {"..\\x.txt", "bad"}, "C:\\Out\\x.txt", "../x.txt"},
      {"zip", {"/x.txt", "bad"}, "C:\\x.txt", "/x.txt"},
      {"zip", {"C:\\x.txt", "bad"}, "C:\\x.txt", "C:/x.txt"},
      {"zip", {"C:x.txt", "bad"}, "C:\\x.txt", "C:x.txt"},
      {"zip", {"link", "", AE_IFLNK, "../../Windows"}, "C:\\Out\\Pack\\link", "link"},
      {"7z", {"../x.txt", "bad"}, "C:\\Out\\x.txt", "../x.txt"},
      {"7z", {"link", "", AE_IFLNK, "/etc"}, "C:\\Out\\Pack\\link", "link"},
      // Names that Windows' own normalisation turns into a climb or a device.
      {"zip", {".../.../.../x.txt", "bad"}, "C:\\x.txt", ".../.../.../x.txt"},
      {"7z", {".../.../.../x.txt", "bad"}, "C:\\x.txt", ".../.../.../x.txt"},
      {"zip", {"..../x.txt", "bad"}, "C:\\Out\\x.txt", "..../x.txt"},
      {"zip", {".. /x.txt", "bad"}, "C:\\Out\\x.txt", ".. /x.txt"},
      {"zip", {"... ./x.txt", "bad"}, "C:\\Out\\x.txt", "... ./x.txt"},
      {"zip", {"sub/NUL.txt", "bad"}, "C:\\Out\\Pack\\sub\\NUL.txt", "sub/NUL.txt"},
      {"zip", {"good.txt:stream", "bad"}, "C:\\Out\\Pack\\good.txt:stream", "good.txt:stream"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format + " " + row.item.name);
    // good.txt comes first in each archive, yet it must not be written either: the unsafe entry is
    // refused before any file is made.
    const std::string archive =
        MakeArchive("unsafe." + row.format, row.format, {{"good.txt", "good"}, row.item});
    const std::string refused =
        "ERROR (): UnZipFile MESS: Unsafe entry refused: " + row.logged + " PARAMS: " + archive;
    // The log keeps growing across rows, so each row counts only the refusals it adds.
    const size_t before = testing::ProgramMachine::CountLines(refused);
    EXPECT_THROW(UnZipFile(archive, kDest, nullptr), std::runtime_error);
    EXPECT_FALSE(HostExists(row.outside));
    EXPECT_FALSE(platform::FileExists(Dest("good.txt")));
    EXPECT_GT(testing::ProgramMachine::CountLines(refused), before)
        << testing::ProgramMachine::AllLines();
    platform::ShellDeleteTree(archive);
  }
  // Nothing may reach the root of the host file system either.
  EXPECT_FALSE(fs::exists("/x.txt"));
}

// A zip of stored items written byte by byte, each declaring the
// uncompressed size given (a hostile archive lies about it); the stored
// bytes are the content.
struct StoredItem {
  std::string name;
  std::string content;
  // The uncompressed size written into both headers, which may differ from content.size().
  uint32_t declared;
};
// Each item gets a local header, its name and its stored content; the central directory lists one
// record per item pointing at its local header, and the end record gives their count, the
// directory size and its offset.
std::string StoredZip(const std::vector<StoredItem>& items) {
  auto le = [](uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
      out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  std::string zip, central;
  for (const StoredItem& item : items) {
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(item.content.data()),
                                    static_cast<uInt>(item.content.size())));
    // version, flags, method 0 (stored), time, date, crc, sizes, name length
    const std::string common = le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(crc, 4) +
                               le(item.content.size(), 4) + le(item.declared, 4) +
                               le(item.name.size(), 2) + le(0, 2);
    // Version made by 20, version needed 10, then the shared fields, comment length, disk,
    // internal and external attributes and the local header offset; zip.size() is read before this
    // item's local header is appended, so it is that header's offset.
    central += "PK\x01\x02" + le(20, 2) + le(10, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) +
               le(0, 4) + le(zip.size(), 4) + item.name;
    zip += "PK\x03\x04" + le(10, 2) + common + item.name + item.content;
  }
  const size_t central_at = zip.size();
  zip += central + "PK\x05\x06" + le(0, 2) + le(0, 2) + le(items.size(), 2) + le(items.size(), 2) +
         le(central.size(), 4) + le(central_at, 4) + le(0, 2);
  return zip;
}

TEST_F(ArchiveTest, AnArchiveBeyondItsLimitsIsRefusedAndLeavesNothing) {
  // A bomb: zeros beyond the allowance pack into a small fraction of it.
  const std::string zeros(kMinExpansionAllowance + 1, '\0');
  std::string deep;
  // kMaxEntryDepth "d/" levels plus a file below them is one level too deep.
  for (size_t i = 0; i < kMaxEntryDepth; ++i)
    deep += "d/";
  struct Row {
    std::string label;
    std::vector<Item> items;
    std::string logged;
  };
  std::vector<Row> rows;
  rows.push_back({"bomb", {{"good.txt", "good"}, {"zeros.bin", zeros}}, "beyond its limit"});
  rows.push_back({"too deep", {{"good.txt", "good"}, {deep + "x.txt", "x"}}, "Unsafe entry"});
  std::vector<Item> many;
  // i runs up to kMaxArchiveEntries inclusive, so there is one entry too many.
  for (uint64_t i = 0; i <= kMaxArchiveEntries; ++i)
    many.push_back({"f" + std::to_string(i), "", AE_IFREG});
  rows.push_back({"too many entries", many, "Too many entries"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string archive = MakeArchive("limit.zip", "zip", row.items);
    const size_t before = testing::ProgramMachine::CountLines(row.logged);
    EXPECT_THROW(UnZipFile(archive, kDest, nullptr), std::runtime_error);
    EXPECT_GT(testing::ProgramMachine::CountLines(row.logged), before);
    // good.txt, listed before the offending entry, must not be left behind either.
    EXPECT_FALSE(HostExists(Dest("good.txt")));
    EXPECT_FALSE(HostExists(Dest("zeros.bin")));
    EXPECT_FALSE(HostExists(Dest("d")));
    platform::ShellDeleteTree(archive);
  }
  // Within the limits the same kinds of archive unpack.
  const std::string archive = MakeArchive(
      "fine.zip", "zip", {{"zeros.bin", std::string(1 << 20, '\0')}, {deep.substr(2) + "x", "x"}});
  EXPECT_TRUE(UnZipFile(archive, kDest, nullptr, false, 0));
}

// An item that writes more than its header declares is cut short, and what
// the extraction made is removed, also when dest holds the archive itself
// (the updater unpacks "Drivers.7z" in the folder it lies in).
TEST_F(ArchiveTest, AnItemLargerThanDeclaredFailsAndLeavesOnlyTheArchive) {
  const std::string archive = machine_.pc().WriteFile(
      std::string(kDownloads) + "lying.zip",
      StoredZip({{"good.txt", "good", 4}, {"sub/big.bin", Noise(200000, 3), 4}}));
  EXPECT_THROW(UnZipFile(archive, kDownloads, nullptr), std::runtime_error);
  std::vector<platform::FindData> left;
  platform::FindFiles(std::string(kDownloads) + "*", &left);
  std::vector<std::string> names;
  for (const platform::FindData& f : left) {
    // FindFiles lists "." and ".."; they are not part of what the extraction left.
    if (f.name != "." && f.name != "..")
      names.push_back(f.name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"lying.zip"});
  EXPECT_GE(
      testing::ProgramMachine::CountLines("MESS: Entry larger than declared: sub/big.bin PARAMS"),
      1u)
      << testing::ProgramMachine::AllLines();
}

TEST_F(ArchiveTest, LockedFileInTheWayIsMovedAsideAndReplaced) {
  machine_.pc().WriteFile(Dest("driver.sys"), "old");
  platform::File holder;
  // The holder shares only reading, so the extraction cannot open driver.sys for writing.
  ASSERT_TRUE(holder.Open(Dest("driver.sys"), platform::File::kRead, platform::File::kShareRead,
                          platform::File::kOpenExisting));
  const std::string archive = MakeArchive("p.zip", "zip", {{"driver.sys", "new"}});
  ASSERT_TRUE(UnZipFile(archive, kDest, nullptr));
  EXPECT_EQ(Read(Dest("driver.sys")), "new");
  // The first creation fails and is logged once; the old file is moved aside to a
  // driver.sys.*.safetodelete name and the second creation succeeds, so no "2" line appears.
  EXPECT_EQ(testing::ProgramMachine::CountLines("ERROR (): UnZipFile MESS: TFileStream.Create: "),
            1u);
  EXPECT_EQ(testing::ProgramMachine::CountLines("TFileStream.Create 2: "), 0u);
  std::vector<platform::FindData> aside;
  ASSERT_TRUE(platform::FindFiles(Dest("driver.sys.*.safetodelete"), &aside));
  EXPECT_EQ(aside.size(), 1u);
}

TEST_F(ArchiveTest, FileThatCannotBeCreatedFailsTheExtraction) {
  // A name Windows would take that the drive's file system cannot store.
  std::string too_long;
  // 200 two-byte pieces make a 400-byte name.
  for (int i = 0; i < 200; ++i)
    too_long += "\xC3\xA9";
  const std::string archive = MakeArchive("p.zip", "zip", {{too_long, "x"}});
  EXPECT_THROW(UnZipFile(archive, kDest, nullptr), std::runtime_error);
  // Both attempts try twice.
  EXPECT_EQ(testing::ProgramMachine::CountLines("ERROR (): UnZipFile MESS: TFileStream.Create: "),
            2u);
  EXPECT_EQ(testing::ProgramMachine::CountLines("ERROR (): UnZipFile MESS: TFileStream.Create 2: "),
            2u);
}

class ZipWriteTest : public ArchiveTest {};

TEST_F(ZipWriteTest, ZipFileWithNoExistingFileLeavesTheArchiveAlone) {
  const std::string archive = machine_.pc().WriteFile("C:\\Downloads\\work.zip", "old archive");
  // No listed file exists, and an empty list likewise: both return false and the old archive stays
  // untouched.
  EXPECT_FALSE(ZipFile({"C:\\Downloads\\missing1.ini", "C:\\Nowhere\\missing2.log"}, archive));
  EXPECT_FALSE(ZipFile({}, archive));
  EXPECT_EQ(Read(archive), "old archive");
}

TEST_F(ZipWriteTest, ZipFileStoresTheFilesUnderBareNamesAtLevelFive) {
  const std::string soup = WordSoup(300000, 5);
  const std::string one = machine_.pc().WriteFile("C:\\Work\\Devices.ini", soup);
  const std::string two = machine_.pc().WriteFile("C:\\Work\\Logs\\program.log", "log");
  ASSERT_TRUE(platform::SetLastWriteTime(one, kItemFileTime));
  const std::string archive = machine_.pc().WriteFile("C:\\Downloads\\work.zip", "old archive");

  // missing.dul is skipped; the others are stored under their bare names, without folders.
  ASSERT_TRUE(ZipFile({one, "C:\\Work\\missing.dul", two}, archive));

  const std::map<std::string, ReadItem> items = ReadZip(machine_.pc().Host(archive));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at("Devices.ini").content, soup);
  // The write time set on Devices.ini reaches the zip entry as kItemTime.
  EXPECT_EQ(items.at("Devices.ini").mtime, kItemTime);
  EXPECT_EQ(items.at("program.log").content, "log");

  const std::map<std::string, CentralRecord> records = ZipDirectoryRecords(Read(archive));
  ASSERT_EQ(records.count("Devices.ini"), 1u);
  EXPECT_EQ(records.at("Devices.ini").method, 8);  // deflate
  // The data tell the levels apart; level 5 is what was written.
  ASSERT_NE(RawDeflateSize(soup, 5), RawDeflateSize(soup, 1));
  ASSERT_NE(RawDeflateSize(soup, 5), RawDeflateSize(soup, 9));
  EXPECT_EQ(records.at("Devices.ini").compressed, RawDeflateSize(soup, 5));
}

TEST_F(ZipWriteTest, ZipDirectoryStoresTheTreeUnderTheFolderName) {
  const std::string soup = WordSoup(100000, 6);
  machine_.pc().WriteFile("C:\\Backup\\2024-01-05\\list.ini", "list");
  machine_.pc().WriteFile("C:\\Backup\\2024-01-05\\Net\\e1c.inf", soup);
  machine_.pc().WriteFile("C:\\Backup\\2024-01-05\\Net\\x64\\e1c.sys", "sys");
  ASSERT_TRUE(platform::SetLastWriteTime("C:\\Backup\\2024-01-05\\list.ini", kItemFileTime));
  const std::string archive = machine_.pc().WriteFile("C:\\Downloads\\backup.zip", "old archive");

  // Entries are named below the folder's last name, "2024-01-05/", and only files get entries:
  // three in all.
  ASSERT_TRUE(ZipDirectory("C:\\Backup\\2024-01-05\\", archive));

  const std::map<std::string, ReadItem> items = ReadZip(machine_.pc().Host(archive));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.at("2024-01-05/list.ini").content, "list");
  EXPECT_EQ(items.at("2024-01-05/list.ini").mtime, kItemTime);
  EXPECT_EQ(items.at("2024-01-05/Net/e1c.inf").content, soup);
  EXPECT_EQ(items.at("2024-01-05/Net/x64/e1c.sys").content, "sys");
  EXPECT_EQ(ZipDirectoryRecords(Read(archive)).at("2024-01-05/Net/e1c.inf").compressed,
            RawDeflateSize(soup, 5));
}

TEST_F(ZipWriteTest, ZipDirectoryOfAMissingFolderFails) {
  const std::string archive = machine_.pc().WriteFile("C:\\Downloads\\backup.zip", "old archive");
  // A missing folder returns false and leaves the old archive as it was.
  EXPECT_FALSE(ZipDirectory("C:\\Backup\\missing", archive));
  EXPECT_EQ(Read(archive), "old archive");
}

TEST_F(ZipWriteTest, ZippedFolderExtractsToTheSameFiles) {
  machine_.pc().WriteFile("C:\\Drivers\\Pack\\a.inf", "inf");
  machine_.pc().WriteFile("C:\\Drivers\\Pack\\x64\\a.sys", Noise(100000, 8));
  ASSERT_TRUE(ZipDirectory("C:\\Drivers\\Pack", "C:\\Downloads\\pack.zip"));
  // C:\Out\Copy does not exist yet; the tree comes out under the zipped folder's name, Pack.
  ASSERT_TRUE(UnZipFile("C:\\Downloads\\pack.zip", "C:\\Out\\Copy", nullptr));
  EXPECT_EQ(Read("C:\\Out\\Copy\\Pack\\a.inf"), "inf");
  EXPECT_EQ(Read("C:\\Out\\Copy\\Pack\\x64\\a.sys"), Read("C:\\Drivers\\Pack\\x64\\a.sys"));
}

// The archive is written through the system's file calls: on a drive that
// has no room for it the zip fails and leaves nothing behind.
TEST(ZipFullDriveTest, AnArchiveThatDoesNotFitFailsAndIsRemoved) {
  testing::ProgramMachine machine(
      {{"drives", {{{"letter", "C"}}, {{"letter", "F"}, {"size", 32 * 1024}}}}});
  machine.pc().WriteFile("C:\\Drivers\\Pack\\a.sys", Noise(100000, 9));
  // The disk-full error is logged once and no partial archive remains on F:.
  EXPECT_FALSE(ZipDirectory("C:\\Drivers\\Pack", "F:\\pack.zip"));
  EXPECT_FALSE(platform::FileExists("F:\\pack.zip"));
  EXPECT_EQ(testing::ProgramMachine::CountLines("There is not enough space on the disk."), 1u)
      << testing::ProgramMachine::AllLines();
}

}  // namespace
}  // namespace tav

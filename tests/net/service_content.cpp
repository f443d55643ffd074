/*
 * The content the test service serves is built under root(): bytes repeatable from a seed, package
 * files under downloads/, and per-architecture/OS folders holding Drivers.7z. That archive wraps a
 * SQLite Drivers.db whose settings table stores a date. SameBytes reports a byte mismatch by sizes
 * and first differing index, and Md5Hex gives a lowercase hex MD5 through OpenSSL.
 */
#include "tests/net/service_content.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/test_archive.h"

namespace tav::testing {

namespace fs = std::filesystem;

namespace {

// The date is stored with one space on each side of it. The database file's bytes are read back
// after sqlite3_close, so they are complete on disk.
std::string MakeDatabase(const std::string& path, const std::string& date) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  const std::string sql =
      "CREATE TABLE settings(name TEXT, value TEXT);"
      "INSERT INTO settings VALUES('date', ' " +
      date + " ');";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ServiceContent::ReadHostFile(path);
}

}  // namespace

std::string ServiceContent::Bytes(size_t size, uint32_t seed) {
  // A fixed seed makes equal size and seed give equal bytes in every run. Each byte is the low 8
  // bits of one mt19937 draw.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string ServiceContent::ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Missing parent folders are created, and the returned path is the full host path below root().
std::string ServiceContent::AddFile(const std::string& relative, const std::string& bytes) const {
  const fs::path path = fs::path(root()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// The bytes are returned so a test can compare what a client downloaded against them.
std::string ServiceContent::AddPackage(const std::string& name, size_t size, uint32_t seed) const {
  const std::string bytes = Bytes(size, seed);
  AddFile("downloads/" + name, bytes);
  return bytes;
}

std::string ServiceContent::AddDatabase(const std::string& arch,
                                        const std::string& os,
                                        const std::string& date) const {
  // The database is built in a temporary file next to the archive and removed once read. Any older
  // Drivers.7z is removed before Write7z, so the archive holds only the new Drivers.db.
  const fs::path folder = fs::path(root()) / "databases" / arch / os;
  fs::create_directories(folder);
  const std::string database = (folder / "Drivers.db.tmp").string();
  const std::string bytes = MakeDatabase(database, date);
  fs::remove(database);
  const std::string archive_path = (folder / "Drivers.7z").string();
  fs::remove(archive_path);
  Write7z(archive_path, "Drivers.db", bytes);
  return archive_path;
}

::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want)
    return ::testing::AssertionSuccess();
  // `first` ends at the first index where the strings differ, or at the shorter length when one is
  // a prefix of the other: "abc" against "abx" gives 2, and "ab" against "abc" also gives 2.
  size_t first = 0;
  while (first < got.size() && first < want.size() && got[first] == want[first])
    ++first;
  return ::testing::AssertionFailure() << got.size() << " bytes where " << want.size()
                                       << " were expected, first difference at " << first;
}

std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // MD5 yields 16 bytes. Each becomes two lowercase hex digits, high nibble first, for 32
  // characters.
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace tav::testing

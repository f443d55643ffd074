/*
 * Extracts .zip and .7z archives into a folder through libarchive, and writes zip archives from a
 * list of files or from a folder tree. UnZipFile calls Extract, which builds an Extraction whose
 * Run first passes over every header to refuse unsafe names, links, too many entries and declared
 * sizes beyond the expansion limit, reports the total, then reopens the archive and writes folders
 * and files while counting the bytes against the same limit. After a failure the Extraction
 * deletes what it created, and UnZipFile clears dest and retries once, throwing if the retry fails
 * too. ZipFile and ZipDirectory delete the old archive and hand ZipItem lists to WriteZip, which
 * routes libarchive's output into a platform::File through the ZipOutput callbacks.
 */
#include "core/archive.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "core/archive_library.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/md5.h"
#include "core/safe_path.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/error_text.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// Pause in CreateItem between the failed first creation of a file and its single retry.
constexpr uint32_t kCreateRetryMs = 1000;
constexpr size_t kReadBlockBytes = 1u << 20;
constexpr size_t kCopyBlockBytes = 1u << 20;
// The Unix epoch in 100-nanosecond file-time units; adding it turns Unix time into file time,
// subtracting it turns file time back.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// kNone stands for any extension other than .zip or .7z; Extract then returns no failure, so
// UnZipFile reports success without writing anything.
enum class Format { kNone, kZip, kSevenZip };

// A failure inside the extraction; UnZipFile turns it into the retry.
class ExtractionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the error instead of throwing it, so callers write "throw ExpansionError(...)";
// nodiscard flags a call whose throw was left out.
[[nodiscard]] ExtractionError ExpansionError(const std::string& archive_path, uint64_t limit) {
  XLog::Error("UnZipFile",
              "Archive unpacks beyond its limit of " + std::to_string(limit) + " bytes", 0,
              archive_path);
  return ExtractionError("Archive unpacks beyond its limit of " + std::to_string(limit) + " bytes");
}

// These deleters let unique_ptr free libarchive objects on every exit path, including the
// exceptions thrown in the middle of an extraction.
struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using Writer = std::unique_ptr<archive, WriteDeleter>;
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

// Falls back to the numeric errno when libarchive gives no text, so the failure text is never
// empty; Extract reads an empty text as success.
std::string ArchiveErrorText(archive* a) {
  const char* text = archive_error_string(a);
  return text && *text ? text : "archive error " + std::to_string(archive_errno(a));
}

std::string CreateErrorText(const std::string& file, int32_t error) {
  return "Cannot create file \"" + file + "\". " + platform::SystemErrorMessage(error);
}

Format FormatOf(std::string_view archive_path) {
  const std::string ext = ToLowerAscii(ExtractFileExt(archive_path));
  if (ext == ".zip")
    return Format::kZip;
  if (ext == ".7z")
    return Format::kSevenZip;
  return Format::kNone;
}

// Seconds times 10^7 plus nanoseconds / 100, shifted by the epoch offset: 1 s and 500 ns give
// 10000005 + kUnixEpochAsFileTime. Times before the Unix epoch give 0.
uint64_t EntryFileTime(archive_entry* entry) {
  const int64_t seconds = archive_entry_mtime(entry);
  const int64_t nanoseconds = archive_entry_mtime_nsec(entry);
  if (seconds < 0)
    return 0;
  return static_cast<uint64_t>(seconds) * 10000000ull + static_cast<uint64_t>(nanoseconds) / 100 +
         kUnixEpochAsFileTime;
}

// The inverse of EntryFileTime: an offset plus 15000000 sets 1 s and 500000000 ns. Times before
// the Unix epoch leave the entry's mtime unset.
void SetEntryFileTime(archive_entry* entry, uint64_t file_time) {
  if (file_time < kUnixEpochAsFileTime)
    return;
  const uint64_t since_epoch = file_time - kUnixEpochAsFileTime;
  archive_entry_set_mtime(entry, static_cast<time_t>(since_epoch / 10000000ull),
                          static_cast<long>(since_epoch % 10000000ull * 100));
}

// Prefers the UTF-8 name, then the raw name, and gives an empty string rather than passing a null
// pointer to std::string.
std::string EntryName(archive_entry* entry) {
  const char* utf8 = archive_entry_pathname_utf8(entry);
  if (!utf8)
    utf8 = archive_entry_pathname(entry);
  return utf8 ? utf8 : "";
}

// Any symbolic or hard link counts; SafeItemPath refuses all of them.
bool IsLink(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) != nullptr ||
         archive_entry_symlink(entry) != nullptr;
}

// The item's path below dest; refuses items that would land outside dest
// or that Windows would take for another name.
std::string SafeItemPath(archive_entry* entry,
                         std::string_view archive_path,
                         std::string_view dest) {
  const std::string name = EntryName(entry);
  // A link gets an empty path, so it falls into the same refusal as a name that JoinUnderFolder
  // rejects with an empty result.
  const std::string path =
      IsLink(entry) ? std::string() : JoinUnderFolder(dest, name, kMaxEntryDepth);
  if (path.empty()) {
    XLog::Error("UnZipFile", "Unsafe entry refused: " + name, 0, archive_path);
    throw ExtractionError("Unsafe entry refused: " + name);
  }
  return path;
}

bool IsFolder(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFDIR;
}

// Only kZip and kSevenZip reach here, so every non-zip format gets 7-zip support. A path the
// platform cannot express natively is refused before libarchive sees it.
Reader OpenReader(const std::string& archive_path, Format format) {
  Reader reader(archive_read_new());
  if (!reader)
    throw ExtractionError("Cannot create the archive reader");
  if (format == Format::kZip) {
    archive_read_support_format_zip(reader.get());
  } else {
    archive_read_support_format_7zip(reader.get());
  }
  const std::string native = platform::NativePath(archive_path);
  if (native.empty())
    throw ExtractionError("Cannot open archive " + std::string(archive_path));
  if (archive_read_open_filename(reader.get(), native.c_str(), kReadBlockBytes) != ARCHIVE_OK) {
    throw ExtractionError(ArchiveErrorText(reader.get()));
  }
  return reader;
}

// The next item, or null at the end of the archive.
archive_entry* NextEntry(archive* reader) {
  archive_entry* entry = nullptr;
  const int rc = archive_read_next_header(reader, &entry);
  if (rc == ARCHIVE_EOF)
    return nullptr;
  // ARCHIVE_WARN passes and the entry is used; only codes below it (failed or fatal) throw.
  if (rc < ARCHIVE_WARN)
    throw ExtractionError(ArchiveErrorText(reader));
  return entry;
}

// The bytes all items together may unpack to.
uint64_t ExpansionLimit(const std::string& archive_path) {
  uint64_t size = 0;
  // If the size cannot be read it stays 0, and the limit becomes kMinExpansionAllowance. The
  // multiplication saturates at UINT64_MAX instead of wrapping.
  platform::GetFileSize(archive_path, &size);
  const uint64_t limit =
      size > UINT64_MAX / kMaxExpansionRatio ? UINT64_MAX : size * kMaxExpansionRatio;
  return std::max(limit, kMinExpansionAllowance);
}

// The size an item's header declares, or -1 when it declares none.
int64_t DeclaredSize(archive_entry* entry) {
  // Entries without a declared size get -1: TotalSize leaves them out of the total, and WriteItem
  // then checks them only against the running limit.
  return archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
}

// A pass over the headers: the items are checked before anything is written,
// and the total size is known before the first progress report.
uint64_t TotalSize(const std::string& archive_path,
                   Format format,
                   const std::string& dest,
                   uint64_t limit) {
  // This pass uses its own reader; Run opens a second one for the writing pass.
  Reader reader = OpenReader(archive_path, format);
  uint64_t total = 0;
  uint64_t entries = 0;
  while (archive_entry* entry = NextEntry(reader.get())) {
    // The entry count is checked before the path, so entry number kMaxArchiveEntries + 1 throws
    // whatever its name.
    if (++entries > kMaxArchiveEntries) {
      XLog::Error("UnZipFile", "Too many entries", 0, archive_path);
      throw ExtractionError("More than " + std::to_string(kMaxArchiveEntries) + " entries");
    }
    // Called for its refusal only; the path is computed again in the writing pass.
    SafeItemPath(entry, archive_path, dest);
    if (!IsFolder(entry) && DeclaredSize(entry) > 0)
      total += static_cast<uint64_t>(DeclaredSize(entry));
    // Checked after each entry, so the total never exceeds the limit by more than one entry's
    // declared size before the pass stops.
    if (total > limit)
      throw ExpansionError(archive_path, limit);
  }
  return total;
}

// The folders of path that do not exist yet, outermost first.
std::vector<std::string> MissingFolders(const std::string& path) {
  std::vector<std::string> missing;
  std::string folder = ExcludeTrailingBackslash(path);
  // Walks upward and inserts at the front, giving outermost first. Length 3 or less stops the
  // walk, so a root such as "C:\" is never included. Example: "C:\a\b\" with "C:\a" present gives
  // ["C:\a\b"].
  while (folder.size() > 3 && !platform::DirectoryExists(folder)) {
    missing.insert(missing.begin(), folder);
    folder = ExcludeTrailingBackslash(ExtractFilePath(folder));
  }
  return missing;
}

// kCreateAlways replaces an existing file; others may read and write it while it is open.
bool CreateItemFile(const std::string& file, platform::File* out, int32_t* error) {
  return out->Open(file, platform::File::kWrite,
                   platform::File::kShareRead | platform::File::kShareWrite,
                   platform::File::kCreateAlways, error);
}

// Retried once: a locked file is common right after an install, and the
// deletion moves a locked file aside.
platform::File CreateItem(const std::string& file) {
  platform::File out;
  int32_t error = 0;
  if (CreateItemFile(file, &out, &error))
    return out;
  // The first failure is logged, then after the pause the file is deleted and created once more; a
  // second failure flushes the log and throws.
  XLog::Error("UnZipFile", "TFileStream.Create: " + CreateErrorText(file, error), error, file);
  platform::Sleep(kCreateRetryMs);
  XFile::DeleteFile(file);
  if (CreateItemFile(file, &out, &error))
    return out;
  const std::string message = CreateErrorText(file, error);
  XLog::Error("UnZipFile", "TFileStream.Create 2: " + message, error, file);
  XLog::Flush();
  throw ExtractionError(message);
}

class Extraction {
 public:
  // dest_ always ends with a backslash, so item paths and folders join below it.
  Extraction(std::string_view archive_path, std::string_view dest, const ArchiveProgress& progress)
      : archive_(archive_path), dest_(IncludeTrailingBackslash(dest)), progress_(progress) {}

  // Order matters: the limit first, then every header is checked before anything is written, then
  // the total is reported (the callback may abort before any write), and only then does the second
  // pass write.
  void Run(Format format) {
    limit_ = ExpansionLimit(archive_);
    const uint64_t total = TotalSize(archive_, format, dest_, limit_);
    Report(true, total);
    Reader reader = OpenReader(archive_, format);
    while (archive_entry* entry = NextEntry(reader.get())) {
      const std::string target = SafeItemPath(entry, archive_, dest_);
      if (IsFolder(entry)) {
        ForceFolder(target);
      } else {
        WriteItem(reader.get(), entry, target);
      }
    }
  }

  // After a failure: what this extraction made goes again, so that dest
  // holds no item half-written and none of an archive that was refused.
  void RemoveWhatWasMade() {
    // Files go first, then folders in reverse creation order, so inner folders are removed before
    // their parents. Only items this extraction created are listed, so items that were already in
    // dest stay.
    for (const std::string& file : files_)
      platform::DeleteFile(file);
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
      platform::RemoveDirectory(*it);
  }

 private:
  void Report(bool is_total, uint64_t value) {
    // An empty progress callback is never called; a callback returning false aborts through the
    // same throw and cleanup as any failure.
    if (progress_ && !progress_(is_total, value))
      throw ExtractionError("Extraction aborted");
  }

  void ForceFolder(const std::string& path) {
    for (const std::string& folder : MissingFolders(path)) {
      // Only folders created here are recorded, so cleanup never removes a folder that existed
      // before.
      if (platform::CreateDirectory(folder)) {
        folders_.push_back(folder);
        continue;
      }
      int32_t error = 0;
      // The creation is called again only to obtain the error code for the log; the method then
      // returns without throwing, and deeper folders are not created.
      platform::CreateDirectory(folder, &error);
      XLog::Error("T7zInArchive.GetStream", "ForceDirectories failed", error,
                  path + " -> " + folder);
      return;
    }
  }

  void WriteItem(archive* reader, archive_entry* entry, const std::string& file) {
    ForceFolder(ExtractFilePath(file));
    platform::File out = CreateItem(file);
    // Recorded right after creation, so a file left half-written by a later throw is still
    // deleted.
    files_.push_back(file);
    const int64_t declared = DeclaredSize(entry);
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int64_t position = 0;
    int rc;
    while ((rc = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
      int32_t error = 0;
      const int64_t end = offset + static_cast<int64_t>(size);
      // Example: declared 100, a block at offset 96 of 8 bytes ends at 104 and throws before any
      // of it is written.
      if (declared >= 0 && end > declared) {
        XLog::Error("UnZipFile", "Entry larger than declared: " + EntryName(entry), 0, archive_);
        throw ExtractionError("Entry larger than declared: " + EntryName(entry));
      }
      // done_ counts across all items, so the limit bounds the archive as a whole, including
      // entries with no declared size.
      done_ += size;
      if (done_ > limit_)
        throw ExpansionError(archive_, limit_);
      // A seek happens only when a block does not start where the previous one ended.
      if (offset != position && !out.Seek(offset, platform::File::kBegin, nullptr, &error)) {
        throw ExtractionError("Cannot seek in " + file + ": " +
                              platform::SystemErrorMessage(error));
      }
      if (size > 0 && !out.Write(block, size, &error)) {
        throw ExtractionError("Cannot write " + file + ": " + platform::SystemErrorMessage(error));
      }
      position = end;
      Report(false, done_);
    }
    // The loop also ends on ARCHIVE_WARN or a failure; anything but end of data throws here, and
    // the file stays recorded for deletion.
    if (rc != ARCHIVE_EOF)
      throw ExtractionError(ArchiveErrorText(reader));
    // The file is closed before its time is set.
    out.Close();
    if (archive_entry_mtime_is_set(entry))
      platform::SetLastWriteTime(file, EntryFileTime(entry));
  }

  std::string archive_;
  std::string dest_;
  // A reference: the caller's callback must outlive the Extraction, as it does inside Extract.
  const ArchiveProgress& progress_;
  // Set by Run before either pass.
  uint64_t limit_ = 0;
  uint64_t done_ = 0;
  std::vector<std::string> files_;    // items created, in order
  std::vector<std::string> folders_;  // folders created, outermost first
};

// The archive library's marker in the program folder; an update that could
// not replace the file leaves it as "7z.bak".
void RestoreArchiveLibraryMarker() {
  // The program folder ends with a separator, since file names are appended to it directly.
  const std::string& program = GetFolders().program;
  if (program.empty())
    return;
  if (!platform::FileExists(program + "7z.dll") && platform::FileExists(program + "7z.bak")) {
    platform::CopyFile(program + "7z.bak", program + "7z.dll", false);
  }
}

// Compared case-insensitively, with dest given its trailing backslash to match the form
// ExtractFilePath returns.
bool ArchiveLiesIn(std::string_view archive_path, std::string_view dest) {
  return ToLowerAscii(ExtractFilePath(archive_path)) ==
         ToLowerAscii(IncludeTrailingBackslash(dest));
}

// Every file of the program folder with its digest, to tell a damaged
// installation from a damaged archive.
std::string ProgramFolderDigests() {
  // Subfolders are skipped; a file whose digest cannot be computed is listed with an empty digest.
  const std::string& program = GetFolders().program;
  std::vector<platform::FindData> entries;
  platform::FindFiles(program + "*", &entries);
  std::string list;
  for (const platform::FindData& e : entries) {
    if (e.attributes & platform::file_attr::kDirectory)
      continue;
    const std::string path = program + e.name;
    Md5Digest digest{};
    list += " " + path + " " + (MD5File(path, &digest) ? MD5DigestToHex(digest) : std::string());
  }
  return list;
}

// The failure's text, or empty when the extraction succeeded.
std::string Extract(std::string_view archive_path,
                    std::string_view dest,
                    const ArchiveProgress& progress) {
  const Format format = FormatOf(archive_path);
  if (format == Format::kNone)
    return {};
  Extraction extraction(archive_path, dest, progress);
  std::string failure;
  try {
    extraction.Run(format);
  } catch (const std::exception& e) {
    // An exception with an empty message becomes "Unknown error", so a failure is never mistaken
    // for success.
    failure = *e.what() ? e.what() : "Unknown error";
  } catch (...) {
    failure = "Unknown error";
  }
  if (!failure.empty())
    extraction.RemoveWhatWasMade();
  return failure;
}

// Zip writing.

// The archive's file, written through the system's file calls, so that it
// is shared and refused (a full or write-protected drive) as every other
// file the program writes.
struct ZipOutput {
  platform::File file;
  // The code of the first failed write; failed latches, so later writes are dropped and the code
  // is kept.
  int32_t error = 0;
  bool failed = false;
};

// A failed write is remembered here instead of being reported to libarchive:
// an archive that fails in the middle of an entry never frees that entry's
// compressor, while one that is told every write went through finishes the
// entry and frees it. The bytes after the failure are dropped.
la_ssize_t WriteZipBytes(archive*, void* data, const void* buffer, size_t size) {
  auto* out = static_cast<ZipOutput*>(data);
  if (!out->failed && !out->file.Write(buffer, size, &out->error))
    out->failed = true;
  // Always reports the whole size written, even after a failure; callers learn of a failure only
  // through failed.
  return static_cast<la_ssize_t>(size);
}

std::string WriteFailureText(const ZipOutput& out) {
  return Trim(platform::SystemErrorMessage(out.error));
}

int CloseZipFile(archive*, void* data) {
  static_cast<ZipOutput*>(data)->file.Close();
  return ARCHIVE_OK;
}

Writer OpenZipWriter(const std::string& archive_path, ZipOutput* out, std::string* error) {
  // Every failure returns null with error filled in. The writer uses deflate at level 5, and a
  // last block of 1 byte means no padding after the zip's directory.
  Writer writer(archive_write_new());
  if (!writer) {
    *error = "Cannot create the archive writer";
    return nullptr;
  }
  if (!out->file.Open(archive_path, platform::File::kWrite, platform::File::kShareRead,
                      platform::File::kCreateAlways, &out->error)) {
    *error = CreateErrorText(archive_path, out->error);
    return nullptr;
  }
  // The last block is not padded: the zip's directory ends the file.
  if (archive_write_set_format_zip(writer.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_deflate(writer.get()) != ARCHIVE_OK ||
      archive_write_set_options(writer.get(), "zip:compression-level=5") != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK ||
      archive_write_open(writer.get(), out, nullptr, WriteZipBytes, CloseZipFile) != ARCHIVE_OK) {
    *error = ArchiveErrorText(writer.get());
    return nullptr;
  }
  return writer;
}

// One file under the given entry name. A file that cannot be read is
// skipped with a log line (a log file may be locked while it rotates);
// false only when the archive itself fails.
bool AddFile(archive* writer,
             const ZipOutput& out,
             const std::string& path,
             const std::string& name,
             std::string_view routine,
             std::string* error) {
  platform::File in;
  int32_t open_error = 0;
  // The delete share lets a file that is being rotated or removed still be read.
  if (!in.Open(
          path, platform::File::kRead,
          platform::File::kShareRead | platform::File::kShareWrite | platform::File::kShareDelete,
          platform::File::kOpenExisting, &open_error)) {
    XLog::Error(routine, "Cannot open file", open_error, path);
    return true;
  }
  Entry entry(archive_entry_new());
  archive_entry_set_pathname_utf8(entry.get(), name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), in.Size());
  uint64_t created = 0, written = 0;
  // The entry's time is set only when the file's times can be read; the creation time is not used.
  if (platform::GetFileTimes(path, &created, &written))
    SetEntryFileTime(entry.get(), written);
  if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) {
    *error = ArchiveErrorText(writer);
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[kCopyBlockBytes]);
  for (;;) {
    size_t got = 0;
    // Reads 1 MiB at a time until a read returns 0 bytes. After each block, out.failed is checked
    // because WriteZipBytes never reports a failure to libarchive.
    if (!in.Read(buffer.get(), kCopyBlockBytes, &got)) {
      *error = "Cannot read " + path;
      return false;
    }
    if (got == 0)
      return true;
    if (archive_write_data(writer, buffer.get(), got) < 0) {
      *error = ArchiveErrorText(writer);
      return false;
    }
    if (out.failed) {
      *error = WriteFailureText(out);
      return false;
    }
  }
}

struct ZipItem {
  std::string path;
  std::string name;
};

// Writes the items to a new archive; a failed archive is removed.
bool WriteZip(const std::vector<ZipItem>& items,
              const std::string& archive_path,
              std::string_view routine) {
  std::string error;
  ZipOutput out;
  Writer writer = OpenZipWriter(archive_path, &out, &error);
  bool ok = writer != nullptr;
  // Stops at the first item whose addition fails.
  for (size_t i = 0; ok && i < items.size(); ++i) {
    ok = AddFile(writer.get(), out, items[i].path, items[i].name, routine, &error);
  }
  if (ok && archive_write_close(writer.get()) != ARCHIVE_OK) {
    error = ArchiveErrorText(writer.get());
    ok = false;
  }
  // The close can write the last bytes, so a failed write is checked again after it.
  if (ok && out.failed) {
    error = WriteFailureText(out);
    ok = false;
  }
  // The writer is freed before the file is closed; an archive that failed anywhere is then
  // deleted.
  writer.reset();
  out.file.Close();
  if (!ok) {
    XLog::Error(routine, "Cannot write archive: " + error, 0, archive_path);
    platform::DeleteFile(archive_path);
  }
  return ok;
}

bool DeleteOldArchive(const std::string& archive_path, std::string_view routine) {
  if (XFile::DeleteFile(archive_path))
    return true;
  XLog::Error(routine, "Cannot delete and rename file: " + archive_path, 0, "");
  return false;
}

// Recursive. File paths use backslashes and entry names forward slashes: folder "C:\x\" with
// prefix "x/" holding y\f gives path "C:\x\y\f" and name "x/y/f".
void CollectFolder(const std::string& folder,
                   const std::string& prefix,
                   std::vector<ZipItem>* items) {
  std::vector<platform::FindData> entries;
  platform::FindFiles(folder + "*", &entries);
  for (const platform::FindData& e : entries) {
    if (e.name == "." || e.name == "..")
      continue;
    if (e.attributes & platform::file_attr::kDirectory) {
      CollectFolder(folder + e.name + "\\", prefix + e.name + "/", items);
    } else {
      items->push_back({folder + e.name, prefix + e.name});
    }
  }
}

}  // namespace

bool UnZipFile(std::string_view archive_path,
               std::string_view dest,
               const ArchiveProgress& progress,
               bool is_retry,
               uint32_t settle_ms) {
  XLog::Log("UnZipFile", std::string(archive_path) + " to " + std::string(dest));
  // The result is not checked; a dest that cannot be created surfaces as a failed extraction.
  platform::CreateDirectory(ExcludeTrailingBackslash(dest));
  RestoreArchiveLibraryMarker();
  const std::string failure = Extract(archive_path, dest, progress);
  if (failure.empty()) {
    // Only a successful extraction pauses, for settle_ms, before returning true.
    platform::Sleep(settle_ms);
    return true;
  }
  // A second failure logs the digests of the program folder's files and throws instead of
  // returning false.
  if (is_retry) {
    XLog::Error("UnZipFile", "Common error: " + failure + ", Files: " + ProgramFolderDigests(), 0,
                "");
    throw std::runtime_error(failure);
  }
  XLog::Log("UnZipFile", "Extraction failed: " + failure);
  // A partial extraction is removed, unless dest also holds the archive.
  if (!ArchiveLiesIn(archive_path, dest) && !XFile::DeleteFile(dest)) {
    int32_t error = 0;
    platform::RemoveDirectory(ExcludeTrailingBackslash(dest), &error);
    XLog::Error("UnZipFile", "DeleteFolder fail", error, dest);
  }
  // Exactly one retry: is_retry makes the next failure throw.
  return UnZipFile(archive_path, dest, progress, true, settle_ms);
}

bool ZipFile(const std::vector<std::string>& files, std::string_view archive_view) {
  const std::string archive_path(archive_view);
  std::vector<ZipItem> items;
  // Missing files are skipped, and each entry is named by the bare file name. With no existing
  // file it returns false before the old archive is touched.
  for (const std::string& file : files) {
    if (platform::FileExists(file))
      items.push_back({file, ExtractFileName(file)});
  }
  if (items.empty())
    return false;
  if (!DeleteOldArchive(archive_path, "ZipFile"))
    return false;
  return WriteZip(items, archive_path, "ZipFile");
}

// Entries are named below the folder's own name: "C:\Bench\Source\Pack\" gives entries "Pack/...".
// A missing folder returns false before the old archive is deleted.
bool ZipDirectory(std::string_view folder_view, std::string_view archive_view) {
  const std::string folder = IncludeTrailingBackslash(folder_view);
  const std::string archive_path(archive_view);
  if (!platform::DirectoryExists(folder))
    return false;
  if (!DeleteOldArchive(archive_path, "ZipDirectory"))
    return false;
  std::vector<ZipItem> items;
  CollectFolder(folder, ExtractFileName(ExcludeTrailingBackslash(folder)) + "/", &items);
  return WriteZip(items, archive_path, "ZipDirectory");
}

}  // namespace tav

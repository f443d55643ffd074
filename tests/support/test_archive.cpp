/*
 * Writes test archives with libarchive. Write7z and WriteZip pick the format. WriteArchive makes
 * the parent folders and then stores each (name, content) pair, in the order given, as a regular
 * file with mode 0644.
 */
#include "tests/support/test_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>

namespace tav::testing {

namespace {

void WriteArchive(const std::string& path,
                  int (*set_format)(archive*),
                  const std::vector<std::pair<std::string, std::string>>& items) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, so there is nothing to create.
  if (!parent.empty())
    std::filesystem::create_directories(parent);
  archive* a = archive_write_new();
  set_format(a);
  archive_write_open_filename(a, path.c_str());
  // Names go in unchanged, so an item such as "../x" is stored as written.
  for (const auto& [item, bytes] : items) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.c_str());
    // The size is set before the header is written, since the header records how many data bytes
    // follow.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_write_header(a, entry);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace

void Write7z(const std::string& path, const std::string& item, const std::string& bytes) {
  WriteArchive(path, archive_write_set_format_7zip, {{item, bytes}});
}

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& items) {
  WriteArchive(path, archive_write_set_format_zip, items);
}

}  // namespace tav::testing

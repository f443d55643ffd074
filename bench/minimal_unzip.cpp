// The baseline of bench_unzip: the least a program extracting a zip with
// libarchive does. It reads the entries, makes the folders they need and
// writes each entry's data blocks to its file; nothing else (no checks, no
// times, no progress).
//
//   minimal_unzip ARCHIVE DEST
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal_unzip ARCHIVE DEST\n");
    return 2;
  }
  const std::filesystem::path dest = argv[2];
  archive* reader = archive_read_new();
  archive_read_support_format_zip(reader);
  if (archive_read_open_filename(reader, argv[1], 1 << 20) != ARCHIVE_OK) {
    std::fprintf(stderr, "%s\n", archive_error_string(reader));
    return 1;
  }
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
    const std::filesystem::path target = dest / archive_entry_pathname(entry);
    std::error_code ec;
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      std::filesystem::create_directories(target, ec);
      continue;
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      std::perror(target.c_str());
      return 1;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (archive_read_data_block(reader, &block, &size, &offset) == ARCHIVE_OK) {
      if (pwrite(fd, block, size, offset) != static_cast<ssize_t>(size)) {
        std::perror(target.c_str());
        return 1;
      }
    }
    close(fd);
  }
  archive_read_free(reader);
  return rc == ARCHIVE_EOF ? 0 : 1;
}

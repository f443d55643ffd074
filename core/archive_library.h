// The archive library's headers. On Windows archive_entry.h brings the
// system's headers in, whose generic-text macros would rename the file calls
// of the platform layer and of XFile (DeleteFile, CreateDirectory, ...) in
// the code that follows: they are taken back here.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetCurrentDirectory
#undef GetFileAttributes
#undef GetFullPathName
#undef MoveFile
#undef RemoveDirectory
#undef SetCurrentDirectory
#undef SetFileAttributes

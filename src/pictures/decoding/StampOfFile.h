#pragma once
// A file's stamp, read from the file itself, opened as the loader opens it (DiskFile.h): the same
// path form at any length, and through a link the file it names. Whether it vouches for the file
// (StampTrust.h) comes from the volume's file system name, its times and the clock at the read.

#include "pictures/FileStamp.h"

#include <optional>
#include <string>

namespace velmorant {

// None when the path names no disk file or the file cannot be opened or asked.
std::optional<FileStamp> StampOfFile(const std::wstring& path);

} // namespace velmorant

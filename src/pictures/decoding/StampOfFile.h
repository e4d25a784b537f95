#pragma once
// A file's stamp, read from the file itself, opened as the loader opens it (DiskFile.h): the same
// path form at any length, and through a link the file it names.

#include "pictures/FileStamp.h"

#include <optional>
#include <string>

namespace velmorant {

// None when the path names no disk file or the file cannot be opened or asked.
std::optional<FileStamp> StampOfFile(const std::wstring& path);

} // namespace velmorant

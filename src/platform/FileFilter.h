#pragma once
// The file dialog's filter text, "label|patterns|label|patterns...", as the list of entries the
// Windows dialog takes. Portable.
//
// The Windows dialog matches each ';'-separated pattern exactly as written, so a pattern written
// after "; " would start with a blank and match nothing: the blanks around every pattern are
// dropped. The label is shown as it stands. An entry without any pattern is left out, because an
// empty pattern would end the system's double-NUL list early; an empty label shows the patterns.

#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

struct FileFilterEntry {
    std::wstring label;
    std::wstring patterns; // ';'-separated, no blanks around a pattern
    bool operator==(const FileFilterEntry&) const = default;
};

std::vector<FileFilterEntry> ParseFileFilter(std::wstring_view filter);

// The entries as lpstrFilter takes them: label NUL patterns NUL ... NUL. Empty when there are none.
std::wstring FilterForOpenFileName(const std::vector<FileFilterEntry>& entries);

} // namespace velmorant

/*
 * Turns the bar-separated filter text into entries and the entries into the NUL-separated list for
 * the open dialog. ParseFileFilter cuts the text at the bars, takes the pieces in pairs and cleans
 * each pattern list. FilterForOpenFileName then joins what is left, relying on the parser having
 * kept empty strings and inner NULs out.
 */
#include "platform/FileFilter.h"

namespace velmorant {

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

std::wstring_view Trimmed(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Empty patterns vanish together with their semicolons: " *.bmp; ;*.jpg " gives "*.bmp;*.jpg", and
// " ; " gives an empty string, by which the caller knows to drop the entry.
std::wstring CleanPatterns(std::wstring_view patterns) {
    std::wstring out;
    while (true) {
        const std::size_t semicolon = patterns.find(L';');
        const std::wstring_view one = Trimmed(patterns.substr(0, semicolon));
        if (!one.empty()) {
            if (!out.empty()) {
                out += L';';
            }
            out += one;
        }
        if (semicolon == std::wstring_view::npos) {
            return out;
        }
        patterns.remove_prefix(semicolon + 1);
    }
}

// Empty pieces are kept, because dropping one would shift every later label onto the wrong
// patterns. The views point into the caller's text and are valid only as long as it is.
std::vector<std::wstring_view> SplitAtBars(std::wstring_view s) {
    std::vector<std::wstring_view> parts;
    while (true) {
        const std::size_t bar = s.find(L'|');
        parts.push_back(s.substr(0, bar));
        if (bar == std::wstring_view::npos) {
            return parts;
        }
        s.remove_prefix(bar + 1);
    }
}
} // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::wstring_view filter) {
    std::vector<FileFilterEntry> entries;
    if (filter.empty()) {
        return entries;
    }
    const std::vector<std::wstring_view> parts = SplitAtBars(filter);
    // A last label without patterns is ignored: "Text|*.txt|All" has three pieces, so the loop
    // ends after the first pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::wstring patterns = CleanPatterns(parts[i + 1]);
        // A NUL inside the text would cut the system's list short.
        if (patterns.empty() || parts[i].find(L'\0') != std::wstring_view::npos ||
            patterns.find(L'\0') != std::wstring::npos) {
            continue;
        }
        // An empty label would end the system's list as well; the patterns stand in for it.
        std::wstring label = parts[i].empty() ? patterns : std::wstring(parts[i]);
        entries.push_back(FileFilterEntry{std::move(label), std::move(patterns)});
    }
    return entries;
}

std::wstring FilterForOpenFileName(const std::vector<FileFilterEntry>& entries) {
    std::wstring out;
    for (const FileFilterEntry& e : entries) {
        out += e.label;
        out += L'\0';
        out += e.patterns;
        out += L'\0';
    }
    // This second NUL in a row ends the list. "All" with "*.*" gives nine characters, three of
    // them NULs.
    if (!out.empty()) {
        out += L'\0';
    }
    return out;
}

} // namespace velmorant

/*
 * Cuts the program path off a raw command line in one forward scan, then answers substring tests
 * on what is left.
 */
#include "startup/CommandLine.h"

namespace velmorant {

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
} // namespace

std::wstring ArgumentText(std::wstring_view commandLine) {
    std::size_t i = 0;
    while (i < commandLine.size() && IsBlank(commandLine[i])) {
        ++i;
    }
    if (i < commandLine.size() && commandLine[i] == L'"') {
        const std::size_t close = commandLine.find(L'"', i + 1);
        // Without a closing quote the whole line counts as the path, so the result is empty.
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    }
    // The path runs on to the first blank, also after a closing quote ("C:\a b"\x.scr).
    while (i < commandLine.size() && !IsBlank(commandLine[i])) {
        ++i;
    }
    while (i < commandLine.size() && IsBlank(commandLine[i])) {
        ++i;
    }
    std::wstring_view rest = commandLine.substr(i);
    while (!rest.empty() && IsBlank(rest.back())) {
        rest.remove_suffix(1);
    }
    return std::wstring(rest);
}

bool HasSwitch(std::wstring_view argumentText, std::wstring_view switchText) {
    // An empty switch would be found at position 0 of every text, so it is ruled out first.
    return !switchText.empty() && argumentText.find(switchText) != std::wstring_view::npos;
}

} // namespace velmorant

#pragma once
// The argument text: the command line without the program's own path. Portable.

#include <string>
#include <string_view>

namespace velmorant {

// Skips the program path (quoted or not) and the blanks after it.
std::wstring ArgumentText(std::wstring_view commandLine);

// True when the switch occurs anywhere in the text, compared character by character.
bool HasSwitch(std::wstring_view argumentText, std::wstring_view switchText);

inline constexpr std::wstring_view kSaverSwitch = L"/s";
inline constexpr std::wstring_view kSetupSwitch = L"/c";

} // namespace velmorant

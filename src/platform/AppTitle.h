#pragma once
// The program's title: caption of the setup dialog, title of the error report, and the name the
// screen-saver settings list shows (string resource 1).

namespace velmorant {
inline constexpr const wchar_t* kAppTitle = L"Lorrimane";
} // namespace velmorant

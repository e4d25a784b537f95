#pragma once
// Shared helpers of the Win32 tests: message pumping, a clean settings key, a recorder for the
// unhandled-error report, temporary fixture files and reading pixels back from the screen.

#include "platform/Failure.h"
#include "platform/Picture.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmorant::testing {

// Dispatches messages for the given time.
void PumpMessages(DWORD milliseconds);
// Dispatches messages until the condition holds or the time is up; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds);

// Removes the program's whole settings key (HKCU\Software\VB and VBA Program Settings\Velmorant).
void DeleteProgramSettings();
// Direct registry access for preparing and checking the store.
void WriteRegistryString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
void WriteRegistryValue(const std::wstring& section, const std::wstring& key, DWORD type, const void* data, DWORD size);
// The value and its type; type 0 and empty text when the value is missing.
struct RegistryValue {
    DWORD type = 0;
    std::wstring text;
    bool exists = false;
};
RegistryValue ReadRegistryValue(const std::wstring& section, const std::wstring& key);

// Replaces the unhandled-error report with a recorder for the life of the object.
class RecordedErrors {
public:
    RecordedErrors();
    ~RecordedErrors();
    const std::vector<Failure>& failures() const { return failures_; }

private:
    std::vector<Failure> failures_;
};

// A folder under %TEMP% that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A 24-bit bottom-up BMP of one colour (0xRRGGBB).
void WriteSolidBmp(const std::filesystem::path& file, int width, int height, std::uint32_t rgb);
// Left half one colour, right half another.
void WriteTwoColourBmp(const std::filesystem::path& file, int width, int height, std::uint32_t left,
                       std::uint32_t right);
void WriteTextFile(const std::filesystem::path& file, const std::string& text);

// Pixels of a screen rectangle, 0xRRGGBB, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
Pixels CaptureScreen(const RECT& screenRect);
// A picture drawn scaled to width x height onto a surface of one colour (0xRRGGBB), read back.
Pixels DrawPicture(const Picture& picture, int width, int height, std::uint32_t backgroundRgb);
// What the window and its children paint, through WM_PRINT, independent of what covers it.
Pixels CaptureWindowClient(HWND hwnd);

// What the process holds, for leak checks. Where the system does not count (Wine answers 0 to
// GetProcessHandleCount and GetGuiResources, and to PrivateUsage) the live handles are counted by
// asking about each possible handle value, the windows by enumerating them, and the private bytes
// are the committed bytes (PagefileUsage).
struct ProcessResources {
    std::size_t kernelHandles = 0;
    std::size_t gdiObjects = 0;
    std::size_t userObjects = 0;
    std::uint64_t privateBytes = 0;
    // GDI bitmaps alone (0 where the handle table cannot be probed).
    std::size_t gdiBitmaps = 0;
};
ProcessResources MeasureProcessResources();

// Replaces, while the object lives, the address this test program's own code calls for one
// imported function (its import address table): the program's code is linked into the test
// program, so a test sees every call that code makes to, say, gdi32!CreateDIBSection.
class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    // The function the table named before; null when the program does not import it.
    void* original() const { return original_; }

private:
    std::vector<void**> slots_;
    void* original_ = nullptr;
};

// Puts the pointer at the screen's top-left corner for real (Wine moves the X pointer only for a
// foreground window of the process), so that a window parking the cursor there sees no movement.
void ParkPointerAtOrigin();

// The cursor display counter as it stands, read without changing it; and moved to a value by
// real ShowCursor calls.
int CursorCounter();
void SetCursorCounter(int target);

} // namespace velmorant::testing

/*
 * Helpers that let a test drive real windows and then measure what came of it. Waiting is built on
 * one message loop, PumpUntil, so windows of the calling thread keep working while a test waits.
 * Pixel reading goes through Rendered, which paints into a 32-bit surface and returns plain colour
 * values whatever the source was. Registry access stays below one program key, so that deleting
 * this key clears what the write helpers stored. RecordedErrors, TempDir and ImportPatch change
 * state outside themselves in the constructor and undo it in the destructor, so their lifetime has
 * to enclose the code under test.
 */
#include "Win32TestSupport.h"

#include <cstring>

#include "platform/ErrorReport.h"
#include "platform/Handles.h"
#include "settings/RegistrySettingsStore.h"

#include <psapi.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace velmorant::testing {

// The condition never holds, so the full time passes; with 0 milliseconds the queue is still
// emptied once.
void PumpMessages(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// The condition is asked only when the queue is empty, and at least once even with a timeout of 0.
// A handler that keeps posting messages therefore delays both the condition and the deadline.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds) {
    const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                continue; // the last form was unloaded; the test goes on
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return condition();
        }
        // Sleeps until new input arrives, but for 10 ms at most, so that a condition that changes
        // without any message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

namespace {
std::wstring ProgramKey() {
    return std::wstring(kSettingsRoot) + L"\\Velmorant";
}
} // namespace

// The result is ignored: a key that does not exist is already the wanted state.
void DeleteProgramSettings() {
    RegDeleteTreeW(HKEY_CURRENT_USER, ProgramKey().c_str());
}

void WriteRegistryValue(const std::wstring& section, const std::wstring& key, DWORD type, const void* data,
                        DWORD size) {
    // A fixture that was not written would make the test check something else: fail loudly.
    UniqueKey k;
    const std::wstring path = ProgramKey() + L"\\" + section;
    // Creates the missing levels of the path as well, so a test can write into a section right
    // after DeleteProgramSettings.
    if (const LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                           OutParam(k), nullptr);
        rc != ERROR_SUCCESS) {
        throw std::runtime_error("the test could not create its registry key (error " + std::to_string(rc) + ")");
    }
    if (const LSTATUS rc = RegSetValueExW(k.get(), key.c_str(), 0, type, static_cast<const BYTE*>(data), size);
        rc != ERROR_SUCCESS) {
        throw std::runtime_error("the test could not write its registry value (error " + std::to_string(rc) + ")");
    }
}

void WriteRegistryString(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // The registry counts bytes and expects the terminator to be included: "ab" is stored as (2 +
    // 1) * 2 = 6 bytes.
    WriteRegistryValue(section, key, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

RegistryValue ReadRegistryValue(const std::wstring& section, const std::wstring& key) {
    RegistryValue out;
    UniqueKey k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (ProgramKey() + L"\\" + section).c_str(), 0, KEY_QUERY_VALUE, OutParam(k)) !=
        ERROR_SUCCESS) {
        return out;
    }
    DWORD size = 0;
    // The first query, without a buffer, only asks for type and size; the second one fetches the
    // data.
    if (RegQueryValueExW(k.get(), key.c_str(), nullptr, &out.type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> data(size + 2);
        RegQueryValueExW(k.get(), key.c_str(), nullptr, &out.type, data.data(), &size);
        out.exists = true;
        // For other types only the type and the existence are reported, and the text stays empty.
        if (out.type == REG_SZ || out.type == REG_EXPAND_SZ) {
            out.text.assign(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
            // The stored terminator is not part of the text: 6 bytes give 3 characters, of which 2
            // remain. A value stored without a terminator is kept whole.
            if (!out.text.empty() && out.text.back() == L'\0') {
                out.text.pop_back();
            }
        }
    }
    return out;
}

RecordedErrors::RecordedErrors() {
    // The handler holds a pointer to this object, so it must be taken out again before the object
    // goes.
    SetUnhandledErrorHandler([this](const Failure& f) { failures_.push_back(f); });
}
RecordedErrors::~RecordedErrors() {
    // Sets no handler instead of putting an earlier one back, so two recorders must not overlap in
    // time.
    SetUnhandledErrorHandler(nullptr);
}

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static int counter = 0;
    // The process id separates test programs running at the same time, the counter separates the
    // folders within one process.
    path_ = std::filesystem::path(base) /
            (L"velmorant-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
    std::filesystem::create_directories(path_);
}
TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code reports a failure, such as a file still open, without
    // throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void WriteSolidBmp(const std::filesystem::path& file, int width, int height, std::uint32_t rgb) {
    WriteTwoColourBmp(file, width, height, rgb, rgb);
}

void WriteTwoColourBmp(const std::filesystem::path& file, int width, int height, std::uint32_t left,
                       std::uint32_t right) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // & ~3 = 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = static_cast<DWORD>(rowBytes * height);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::vector<BYTE> row(static_cast<std::size_t>(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
        // With an odd width the middle column goes to the right colour: for a width of 5, columns
        // 0 and 1 are left, 2 to 4 right.
        const std::uint32_t rgb = x < width / 2 ? left : right;
        // The file wants blue, green, red: 0x4080C0 is written as C0, 80, 40.
        row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<BYTE>(rgb & 0xFF);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<BYTE>((rgb >> 8) & 0xFF);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<BYTE>((rgb >> 16) & 0xFF);
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof(fh));
    out.write(reinterpret_cast<const char*>(&ih), sizeof(ih));
    for (int y = 0; y < height; ++y) {
        out.write(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
}

void WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    // Binary mode keeps line ends exactly as the test gave them.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

namespace {
// Runs paint on a memory DC holding a 32-bit top-down DIB of the given size and reads it back.
template <class PaintFunction> Pixels Rendered(int width, int height, PaintFunction paint) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, which is the order Pixels::at counts in.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap surface(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    Pixels p;
    if (!surface || !dc || !bits) {
        // A failure shows as a width and height of 0 and no pixels.
        return p;
    }
    {
        SelectedObject selected(dc.get(), surface.get());
        paint(dc.get());
        // GDI may batch drawing calls; they must be finished before the bits are read directly.
        GdiFlush();
    }
    p.width = width;
    p.height = height;
    const auto* px = static_cast<const std::uint32_t*>(bits);
    p.rgb.assign(px, px + static_cast<std::size_t>(width) * height);
    for (auto& v : p.rgb) {
        // The top byte carries no colour, and GDI does not keep it at a fixed value; cleared,
        // pixels compare equal to 0xRRGGBB.
        v &= 0xFFFFFF;
    }
    return p;
}

Pixels FromDc(HDC source, int x, int y, int width, int height) {
    return Rendered(width, height, [&](HDC dc) { BitBlt(dc, 0, 0, width, height, source, x, y, SRCCOPY); });
}
} // namespace

Pixels DrawPicture(const Picture& picture, int width, int height, std::uint32_t backgroundRgb) {
    return Rendered(width, height, [&](HDC dc) {
        // A COLORREF has red in its low byte, the reverse of 0xRRGGBB, hence the channels are
        // taken out one by one.
        UniqueBrush background(
            CreateSolidBrush(RGB((backgroundRgb >> 16) & 0xFF, (backgroundRgb >> 8) & 0xFF, backgroundRgb & 0xFF)));
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, background.get());
        picture.Draw(dc, all);
    });
}

Pixels CaptureScreen(const RECT& r) {
    HDC screen = GetDC(nullptr);
    Pixels p = FromDc(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return p;
}

Pixels CaptureWindowClient(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC windowDc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(windowDc);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
    // a monochrome one.
    HBITMAP bmp = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    Pixels p = FromDc(mem, 0, 0, client.right, client.bottom);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, windowDc);
    return p;
}

namespace {
BOOL CALLBACK CountChildWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<std::size_t*>(counter);
    return TRUE;
}
BOOL CALLBACK CountOwnWindow(HWND hwnd, LPARAM counter) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) {
        ++*reinterpret_cast<std::size_t*>(counter);
        // EnumChildWindows goes down through all levels itself; a callback that descended too
        // would count windows twice.
        EnumChildWindows(hwnd, CountChildWindow, counter); // every descendant
    }
    return TRUE;
}
} // namespace

ProcessResources MeasureProcessResources() {
    ProcessResources r;
    HANDLE self = GetCurrentProcess();
    DWORD handles = 0;
    if (GetProcessHandleCount(self, &handles) && handles != 0) {
        r.kernelHandles = handles;
    } else {
        // Handle values are handed out from the lowest free multiple of 4.
        for (ULONG_PTR h = 4; h < 0x4000; h += 4) {
            DWORD flags = 0;
            if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) {
                ++r.kernelHandles;
            }
        }
    }
    r.gdiObjects = GetGuiResources(self, GR_GDIOBJECTS);
    // A GDI handle's low word is its slot in the process's handle table (16384 slots).
    std::size_t probed = 0;
    // Runs even where the system counts GDI objects, since the number of bitmaps comes only from
    // here.
    for (ULONG_PTR h = 1; h < 0x4100; ++h) {
        if (const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(h))) {
            ++probed;
            if (type == OBJ_BITMAP) {
                ++r.gdiBitmaps;
            }
        }
    }
    if (r.gdiObjects == 0) {
        r.gdiObjects = probed;
    }
    r.userObjects = GetGuiResources(self, GR_USEROBJECTS);
    if (r.userObjects == 0) {
        // This fallback counts windows but no menus, icons or other user objects, so only figures
        // from the same system can be compared.
        EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&r.userObjects));
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))) {
        r.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    }
    return r;
}

namespace {
void WriteSlot(void** slot, void* value) {
    DWORD protection = 0;
    // The page of the import table may be read-only. If it cannot be made writable, the slot keeps
    // its value and no error is reported.
    if (VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) {
        *slot = value;
        VirtualProtect(slot, sizeof(void*), protection, &protection);
    }
}
} // namespace

// Walks the headers of the running executable to its import table and collects the matching slots
// before changing them. Calls made from inside DLLs go through their own tables and are not
// redirected.
ImportPatch::ImportPatch(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return;
    }
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) {
            continue;
        }
        // The loader overwrites the FirstThunk array with addresses, so names are read from the
        // original array where there is one. Both arrays run in parallel: entry i names the
        // function whose address is in slot i.
        const DWORD namesAt = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                auto** slot = reinterpret_cast<void**>(&slots->u1.Function);
                original_ = *slot;
                slots_.push_back(slot);
            }
        }
    }
    for (void** slot : slots_) {
        WriteSlot(slot, replacement);
    }
}

// Patches of the same function must end in reverse order, as a later one holds the earlier one's
// replacement as its original.
ImportPatch::~ImportPatch() {
    for (void** slot : slots_) {
        WriteSlot(slot, original_);
    }
}

void ParkPointerAtOrigin() {
    static const wchar_t* kClass = L"Velmorant.Test.PointerPark";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kClass;
        // Stays false if registration fails, so the next call tries again.
        registered = RegisterClassW(&wc) != 0;
    }
    // Under the pointer wherever it is, and in the foreground.
    HWND park =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(park, SW_SHOW);
    SetForegroundWindow(park);
    SetFocus(park);
    UpdateWindow(park);
    PumpUntil([park] { return GetForegroundWindow() == park; }, 1000);
    PumpMessages(50);
    SetCursorPos(0, 0);
    PumpUntil(
        [] {
            // Starts off the origin, so that the comparison cannot succeed on values the call did
            // not fill in.
            POINT p{-1, -1};
            return GetCursorPos(&p) && p.x == 0 && p.y == 0;
        },
        1000);
    PumpMessages(50);
    DestroyWindow(park);
    // Handles the messages that the window's removal causes here, before the test shows a window
    // of its own.
    PumpMessages(50);
}

// ShowCursor returns the new count, so raising and lowering once reveals the old one: from -1 the
// raise returns 0, the second call goes back to -1, and the result is 0 - 1 = -1.
int CursorCounter() {
    const int raised = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return raised - 1;
}

// At most one of the loops runs: from 0 to -2 the second one calls ShowCursor(FALSE) twice.
void SetCursorCounter(int target) {
    int c = CursorCounter();
    while (c < target) {
        c = ShowCursor(TRUE);
    }
    while (c > target) {
        c = ShowCursor(FALSE);
    }
}

} // namespace velmorant::testing

// Pictures on network shares load like local files, in both the \\server\share and the
// \\?\UNC\server\share form, while device paths, pipes and folders stay failed loads. Wine
// resolves a share through $WINEPREFIX/dosdevices/unc/<server>/<share>; the test makes that share
// as a folder there and reaches it only through share paths.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "pictures/decoding/PictureLoader.h"
#include "saver/frmScreenSaver.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <chrono>
#include <memory>

namespace velmorant {
namespace {

using namespace velmorant::testing;

constexpr wchar_t kServer[] = L"velmorant-nas";
constexpr wchar_t kShare[] = L"photos";

// The share's folder, in the prefix's dosdevices, reached here through Wine's Z: drive.
class Share {
public:
    Share() {
        wchar_t prefix[MAX_PATH] = {};
        if (!GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH)) {
            return;
        }
        std::wstring unix = prefix;
        for (auto& c : unix) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        const std::filesystem::path unc = std::filesystem::path(L"Z:" + unix) / L"dosdevices" / L"unc";
        std::error_code ignored;
        std::filesystem::create_directories(unc / kServer / kShare / L"sub", ignored);
        root_ = unc / kServer;
        folder_ = root_ / kShare;
    }
    ~Share() {
        std::error_code ignored;
        if (!root_.empty()) {
            std::filesystem::remove_all(root_, ignored);
        }
    }
    bool Available() const { return !folder_.empty() && std::filesystem::is_directory(folder_); }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

std::wstring Unc(const std::wstring& rest) {
    return std::wstring(L"\\\\") + kServer + L"\\" + kShare + L"\\" + rest;
}

class Shares : public ::testing::Test {
protected:
    void SetUp() override {
        if (!share_.Available()) {
            GTEST_SKIP() << "shares are made through the Wine prefix";
        }
        WriteBytes(share_.Folder() / L"photo.jpg", EncodeWithWic(GUID_ContainerFormatJpeg, 48, 36, Solid(0x3060C0)));
        WriteBytes(share_.Folder() / L"sub" / L"icon.png",
                   EncodeWithWic(GUID_ContainerFormatPng, 20, 10, Solid(0x00FF00)));
    }
    Share share_;
};

TEST_F(Shares, LoadInEveryFormAPathTakes) {
    const std::wstring paths[] = {
        Unc(L"photo.jpg"),
        std::wstring(L"\\\\?\\UNC\\") + kServer + L"\\" + kShare + L"\\photo.jpg",
        std::wstring(L"//") + kServer + L"/" + kShare + L"/photo.jpg",
        Unc(L"sub\\..\\photo.jpg"),
        std::wstring(L"\\\\VELMORANT-NAS\\Photos\\photo.jpg"),
    };
    for (const std::wstring& path : paths) {
        auto picture = LoadPicture(path);
        ASSERT_TRUE(picture.has_value()) << std::string(path.begin(), path.end()) << ": " << picture.error().number;
        EXPECT_EQ(picture->NaturalWidth(), 48);
        EXPECT_EQ(picture->NaturalHeight(), 36);
        const Pixels p = DrawPicture(*picture, 48, 36, 0xFF00FF);
        EXPECT_NEAR(static_cast<int>(p.at(24, 18) & 0xFF), 0xC0, 12);
    }
    auto png = LoadPicture(Unc(L"sub\\icon.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->NaturalWidth(), 20);
}

// As on a local disk, Wine takes a long share path without the \\?\UNC\ form too: that Windows
// needs that form is not shown under Wine.
TEST_F(Shares, LoadFromAPathLongerThanMaxPath) {
    std::filesystem::path folder = share_.Folder();
    std::wstring rest;
    while (rest.size() < MAX_PATH + 20) {
        rest += std::wstring(50, L'n') + L"\\";
        folder /= std::wstring(50, L'n');
        ASSERT_TRUE(CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    WriteBytes(folder / L"deep.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 7, 5, Solid(0x123456)));
    auto picture = LoadPicture(Unc(rest + L"deep.bmp"));
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_EQ(picture->NaturalWidth(), 7);
}

// Wine answers a share name from the prefix's dosdevices folder and asks no network, so "no such
// server" fails at once there whatever the loader does: the 2 s it must take at most on Windows,
// where the lookup can take much longer, is not shown under Wine.
TEST_F(Shares, WhatIsNoFileOnAShareFailsPromptly) {
    HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\velmorant-picture", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096, 4096,
                                   0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    UniqueHandle pipeHandle(pipe);
    const std::wstring server(kServer);
    const std::wstring paths[] = {
        L"\\\\" + server + L"\\photos",                   // the share itself
        L"\\\\" + server + L"\\photos\\",                 // its folder
        Unc(L"sub"),                                      // a folder on it
        Unc(L"missing.jpg"),                              // no such file
        L"\\\\" + server + L"\\no-such-share\\photo.jpg", // no such share
        L"\\\\velmorant-no-such-server\\photos\\photo.jpg",
        L"\\\\?\\UNC\\velmorant-no-such-server\\photos\\photo.jpg",
        Unc(L"CON"), // device names stay devices
        Unc(L"NUL.jpg"),
        Unc(L"photo.jpg:hidden"),                        // a stream of it
        L"\\\\" + server + L"\\pipe\\velmorant-picture", // pipes, here and on the machine
        L"\\\\.\\pipe\\velmorant-picture",
        L"\\\\?\\pipe\\velmorant-picture",
        L"\\\\?\\UNC\\.\\pipe\\velmorant-picture",
        L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\photo.jpg",
        L"\\\\?\\GLOBALROOT\\Device\\Null",
        L"\\\\.\\C:\\windows\\win.ini",
        L"\\\\",
        L"\\\\" + server,
    };
    for (const std::wstring& path : paths) {
        const auto start = std::chrono::steady_clock::now();
        auto result = LoadPicture(path);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(result.has_value()) << std::string(path.begin(), path.end());
        EXPECT_LT(elapsed, std::chrono::seconds(2)) << std::string(path.begin(), path.end());
    }
}

TEST_F(Shares, TheSaverShowsAPictureFromAShareInItsSlot) {
    SaverSession session;
    session.Begin();
    SaverSession::StorePath(4, Unc(L"photo.jpg"));
    frmScreenSaver& saver = session.Saver();
    ASSERT_TRUE(session.Show());
    session.SendTick();
    PumpMessages(0);
    ASSERT_TRUE(saver.IsLoaded());
    EXPECT_TRUE(PumpUntil([&] { return saver.Picture1().Visible() && saver.Picture1().Width() == 48; }, 5000));
    EXPECT_EQ(saver.Picture1().Height(), 36);
}

} // namespace
} // namespace velmorant

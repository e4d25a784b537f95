// The real file-open dialog, driven from a second thread: its preset name, its one filter entry
// and the files that entry lists, confirming a typed path, cancelling and closing, a name that
// does not exist, and paths in other scripts and beyond MAX_PATH.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/Win32TestSupport.h"

#include "platform/FileDialog.h"
#include "setup/SlotButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace velmorant::testing {
namespace {

using ::testing::UnorderedElementsAre;

std::string Printable(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) {
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The dialog's owner: a plain top-level window.
class OwnerWindow {
public:
    // STATIC is a system class, so nothing has to be registered. The window is created on the
    // test's thread, and DestroyWindow works only from that same thread.
    OwnerWindow()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~OwnerWindow() { DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_;
};

// A dialog set up as a slot button sets it up.
FileDialog PictureDialog(HWND owner, const std::wstring& preset) {
    FileDialog dialog(owner);
    dialog.SetFileName(preset);
    dialog.SetCancelError(true);
    dialog.SetFilter(std::wstring(kPictureFilter));
    dialog.SetFlags(kPictureDialogFlags);
    return dialog;
}

// Creates every folder of a path of any length.
std::wstring MakeFolders(const std::wstring& full) {
    for (std::size_t i = 3; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == L'\\') {
            CreateDirectoryW((L"\\\\?\\" + full.substr(0, i)).c_str(), nullptr);
        }
    }
    return full;
}

// Built anew for each test. Members are destroyed in reverse order, so the owner window goes
// before the folder.
class FileDialogTest : public ::testing::Test {
protected:
    TempDir dir_;
    OwnerWindow owner_;
};

// ShowOpen does not return until the dialog has closed, so the driver is always created before it,
// here and in the tests below. The owner's state is checked twice: as the driver saw it during the
// dialog, and again afterwards, when it must take input again.
TEST_F(FileDialogTest, OpensModalWithAnEmptyNameAndTheOneFilterEntry) {
    FileDialog dialog = PictureDialog(owner_.get(), L"");
    FileDialogDriver driver(PressCancel());
    auto result = dialog.ShowOpen();
    const DialogSeen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, owner_.get());
    EXPECT_FALSE(seen.ownerEnabled) << "the owner takes no input while the dialog is open";
    EXPECT_TRUE(IsWindowEnabled(owner_.get()));
    EXPECT_EQ(seen.fileName, L"");
    EXPECT_EQ(seen.filters, std::vector<std::wstring>{L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 32755);
}

TEST_F(FileDialogTest, TheFilterListsAllFivePictureTypesAndNothingElse) {
    // The last three are decoys; h.jpeg shows that *.jpg does not let the longer extension
    // through. Each file has its own letter, since only the part before the dot is compared.
    for (const wchar_t* name : {L"a.bmp", L"b.gif", L"c.ico", L"d.jpg", L"e.wmf", L"f.txt", L"g.png", L"h.jpeg"}) {
        WriteTextFile(dir_ / name, "x");
    }
    // The preset is what brings the dialog to the test's folder.
    FileDialog dialog = PictureDialog(owner_.get(), (dir_ / L"a.bmp").wstring());
    std::vector<std::wstring> listed;
    // The list is filled on the driver's thread and read by the test only after Finish has joined
    // it.
    FileDialogDriver driver([&listed](HWND d, DialogSeen&) {
        listed = ListedFiles(d);
        PressDialogButton(d, IDCANCEL);
    });
    (void)dialog.ShowOpen();
    ASSERT_TRUE(driver.Finish().found);
    // Shell views may hide known extensions; compare the names without them.
    for (auto& name : listed) {
        // "a.bmp" becomes "a". A name without a dot stays whole, because find then returns npos.
        name = name.substr(0, name.find(L'.'));
    }
    EXPECT_THAT(listed, UnorderedElementsAre(L"a", L"b", L"c", L"d", L"e"));
}

TEST_F(FileDialogTest, OpensOnThePresetPath) {
    const std::wstring preset = (dir_ / L"preset.bmp").wstring();
    WriteSolidBmp(preset, 4, 4, 0x336699);
    FileDialog dialog = PictureDialog(owner_.get(), preset);
    FileDialogDriver driver(PressCancel());
    (void)dialog.ShowOpen();
    const DialogSeen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    // The dialog opens in the preset's folder and shows the name in it.
    EXPECT_EQ(seen.fileName, L"preset.bmp") << "shown: " << Printable(seen.fileName);
    // The field shows only the name, but FileName must still hold the full path after the cancel.
    EXPECT_EQ(dialog.FileName(), preset);
}

// The preset is empty, so the folder in the result can come only from the typed path.
TEST_F(FileDialogTest, ConfirmingATypedPathReturnsItsFullPath) {
    const std::wstring chosen = (dir_ / L"chosen.bmp").wstring();
    WriteSolidBmp(chosen, 4, 4, 0xFF0000);
    FileDialog dialog = PictureDialog(owner_.get(), L"");
    FileDialogDriver driver(ChooseFile(chosen));
    auto result = dialog.ShowOpen();
    EXPECT_FALSE(driver.Finish().stillOpenAfterAction);
    ASSERT_TRUE(result) << result.error().number;
    EXPECT_EQ(*result, chosen);
    EXPECT_EQ(dialog.FileName(), chosen);
}

TEST_F(FileDialogTest, ANameInTheShownFolderBecomesAFullPath) {
    WriteSolidBmp(dir_ / L"second.bmp", 4, 4, 0xFF0000);
    FileDialog dialog = PictureDialog(owner_.get(), (dir_ / L"first.bmp").wstring());
    WriteSolidBmp(dir_ / L"first.bmp", 4, 4, 0x00FF00);
    // Typed without a folder, the name has to be resolved against the folder the preset opened.
    // The result also shows that the typed name replaced first.bmp in the field.
    FileDialogDriver driver(ChooseFile(L"second.bmp"));
    auto result = dialog.ShowOpen();
    ASSERT_TRUE(result) << result.error().number;
    EXPECT_EQ(*result, (dir_ / L"second.bmp").wstring());
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct CancelCase {
    const char* name;
    bool close; // WM_CLOSE instead of the Cancel button
};

class FileDialogCancel : public FileDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(FileDialogCancel, Reports32755AndKeepsTheFileName) {
    const std::wstring preset = (dir_ / L"kept.bmp").wstring();
    WriteSolidBmp(preset, 4, 4, 0x00FF00);
    FileDialog dialog = PictureDialog(owner_.get(), preset);
    FileDialogDriver driver(GetParam().close ? CloseDialog() : PressCancel());
    auto result = dialog.ShowOpen();
    EXPECT_FALSE(driver.Finish().stillOpenAfterAction);
    ASSERT_FALSE(result);
    // Checked as a plain number and then through the enumerator, which ties DialogCancelled to
    // 32755.
    EXPECT_EQ(result.error().number, 32755);
    EXPECT_TRUE(result.error().Is(ErrorNumber::DialogCancelled));
    EXPECT_EQ(dialog.FileName(), preset);
}

INSTANTIATE_TEST_SUITE_P(FileDialog, FileDialogCancel,
                         ::testing::Values(CancelCase{"CancelButton", false}, CancelCase{"Closed", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& p) { return std::string(p.param.name); });

// With the cancel error off, a cancelled ShowOpen succeeds and hands back the preset unchanged.
// The caller cannot tell this from a confirmed choice by the result alone.
TEST_F(FileDialogTest, WithoutCancelErrorACancelIsNoFailure) {
    FileDialog dialog = PictureDialog(owner_.get(), L"C:\\nowhere\\x.bmp");
    dialog.SetCancelError(false);
    FileDialogDriver driver(PressCancel());
    auto result = dialog.ShowOpen();
    ASSERT_TRUE(driver.Finish().found);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, L"C:\\nowhere\\x.bmp");
}

TEST_F(FileDialogTest, ANameThatDoesNotExistIsRefusedAndTheDialogStaysOpen) {
    const std::wstring missing = (dir_ / L"missing.bmp").wstring();
    FileDialog dialog = PictureDialog(owner_.get(), L"");
    bool refusedWithABox = false;
    bool stayedOpen = false;
    // The action writes to the test's locals by reference. That holds because the driver is
    // declared after them and so joins its thread before they go, even when an ASSERT leaves the
    // test early.
    FileDialogDriver driver([&](HWND d, DialogSeen&) {
        TypeFileName(d, missing);
        PressDialogButton(d, IDOK);
        // The dialog tells the user in a message box of its own and stays.
        HWND box = WaitForDialogOfThread(GetWindowThreadProcessId(d, nullptr), 5000, d);
        // The search leaves out the dialog itself, which has the same window class. The owner
        // check then proves that the box belongs to this dialog.
        refusedWithABox = box != nullptr && GetWindow(box, GW_OWNER) == d;
        if (box) {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            WaitUntilGone(box, 5000);
        }
        // Gives the dialog time to close if it were going to; looking at once could take one about
        // to close for one that stayed.
        Sleep(200);
        stayedOpen = IsWindow(d) && IsWindowVisible(d);
        // Without this cancel ShowOpen would go on waiting. It is also where the 32755 checked
        // below comes from.
        PressDialogButton(d, IDCANCEL);
    });
    auto result = dialog.ShowOpen();
    ASSERT_TRUE(driver.Finish().found);
    EXPECT_TRUE(refusedWithABox);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 32755);
}

struct PathCase {
    const char* name;
    std::wstring folder; // under the test's folder
    std::wstring file;
};

class FileDialogPaths : public FileDialogTest, public ::testing::WithParamInterface<PathCase> {};

// One dialog object is opened twice: the first run returns a typed path, and the second starts
// from the FileName that run left behind.
TEST_P(FileDialogPaths, ConfirmAndPresetRoundTrip) {
    const std::wstring folder = MakeFolders(dir_.path().wstring() + L"\\" + GetParam().folder);
    const std::wstring path = folder + L"\\" + GetParam().file;
    WriteSolidBmp(L"\\\\?\\" + path, 4, 4, 0x0000FF);
    ASSERT_NE(GetFileAttributesW((L"\\\\?\\" + path).c_str()), INVALID_FILE_ATTRIBUTES);

    FileDialog dialog = PictureDialog(owner_.get(), L"");
    {
        // This driver is finished before the next one starts. Two watchers on the same thread
        // could both take hold of the same dialog.
        FileDialogDriver driver(ChooseFile(path));
        auto result = dialog.ShowOpen();
        EXPECT_FALSE(driver.Finish().stillOpenAfterAction);
        ASSERT_TRUE(result) << result.error().number;
        EXPECT_EQ(*result, path);
    }
    // Opened again on that path, confirming as it stands returns it unchanged.
    FileDialogDriver again([](HWND d, DialogSeen&) { PressDialogButton(d, IDOK); });
    auto second = dialog.ShowOpen();
    ASSERT_TRUE(again.Finish().found);
    ASSERT_TRUE(second) << second.error().number;
    EXPECT_EQ(*second, path);
}

// Six names of 45 letters and five separators make 275 characters, which is past MAX_PATH (260)
// even before the test's folder is put in front. Each single name stays well below the 255
// characters a file system commonly allows.
std::wstring LongFolder() {
    std::wstring f;
    for (int i = 0; i < 6; ++i) {
        f += (i ? L"\\" : L"") + std::wstring(45, static_cast<wchar_t>(L'a' + i));
    }
    return f;
}

// The first case mixes Greek and Chinese and has a space in both the folder and the file name. The
// escapes keep the names independent of the encoding the source is read in.
INSTANTIATE_TEST_SUITE_P(FileDialog, FileDialogPaths,
                         ::testing::Values(PathCase{"NonLatinScript",
                                                    L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u56fe\u7247",
                                                    L"\u03b8\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1 \u5199\u771f.bmp"},
                                           PathCase{"Cyrillic", L"\u041a\u0430\u0440\u0442\u0438\u043d\u043a\u0438",
                                                    L"\u043c\u043e\u0440\u0435.bmp"}),
                         [](const ::testing::TestParamInfo<PathCase>& p) { return std::string(p.param.name); });

// Wine 8's dialog keeps the names it handles in MAX_PATH buffers: a longer preset is dropped from
// its name field (measured: the field shows nothing), and a longer name typed and confirmed
// overruns its stack and ends the process, so no test types one. The preset still reaches the
// dialog whole, and a cancel leaves it in FileName.
TEST_F(FileDialogTest, APresetLongerThanMaxPathOpensTheDialogAndSurvivesACancel) {
    const std::wstring folder = MakeFolders(dir_.path().wstring() + L"\\" + LongFolder());
    const std::wstring path = folder + L"\\long picture.bmp";
    // Makes sure the path really is over the limit; otherwise the test could pass without trying a
    // long preset.
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    WriteSolidBmp(L"\\\\?\\" + path, 4, 4, 0x0000FF);
    FileDialog dialog = PictureDialog(owner_.get(), path);
    FileDialogDriver driver(PressCancel());
    auto result = dialog.ShowOpen();
    const DialogSeen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    // Both outcomes are accepted: a dialog that drops the long preset from its field and one that
    // shows its last part. What must hold either way is that FileName keeps the whole path.
    EXPECT_TRUE(seen.fileName.empty() || seen.fileName == L"long picture.bmp") << Printable(seen.fileName);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 32755);
    EXPECT_EQ(dialog.FileName(), path);
}

TEST(FileDialogFailure, NumbersFollowTheCommonDialogComponent) {
    // CommDlgExtendedError gives 0 when the user cancelled and nothing went wrong, so 0 maps to
    // the same number as a cancel.
    EXPECT_EQ(CommonDialogFailure(0).number, 32755);
    EXPECT_EQ(CommonDialogFailure(0x3003).number, 20476);  // FNERR_BUFFERTOOSMALL
    EXPECT_EQ(CommonDialogFailure(0x3002).number, 20477);  // FNERR_INVALIDFILENAME
    EXPECT_EQ(CommonDialogFailure(0xFFFF).number, -32768); // CDERR_DIALOGFAILURE
    EXPECT_EQ(CommonDialogFailure(2).number, 32765);       // CDERR_INITIALIZATION
}

TEST(FileDialogFailure, APresetWithANulFailsWithoutADialog) {
    FileDialog dialog;
    // The explicit length of 3 keeps the NUL and the "b"; built from the literal alone, the string
    // would end after "a".
    dialog.SetFileName(std::wstring(L"a\0b", 3));
    auto result = dialog.ShowOpen();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 20477);
    // No driver runs here, so a dialog that did open would have nothing to close it. This checks
    // that none is left on the thread.
    EXPECT_EQ(FindDialogOfThread(GetCurrentThreadId()), nullptr);
}

} // namespace
} // namespace velmorant::testing

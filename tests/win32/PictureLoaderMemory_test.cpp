// Running out of memory in a load is a failed load (error 7), never the unhandled-error report:
// in the loader itself, in the saver's tick (resume-next: the previous picture stays up) and in a
// setup slot button (setup rule: the path is stored and the caption bold, the preview keeps what
// it had). Memory runs out for real: the test reserves the process's address space but for a few
// small holes, so that every large allocation of the load fails wherever it is made.

#include "win32/fixtures/FileDialogDriver.h"
#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "win32/fixtures/frmScreenSaverFixture.h"
#include "pictures/decoding/PictureLoader.h"
#include "saver/frmScreenSaver.h"
#include "settings/PictureSlot.h"
#include "settings/RegistrySettingsStore.h"
#include "setup/frmSetup.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <atomic>
#include <memory>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// Holds the whole address space but for `holes` free blocks of holeBytes each: small allocations
// (messages, registry, GDI objects) still find room, none larger than a hole does.
class AddressSpaceHog {
public:
    explicit AddressSpaceHog(int holes = 6, SIZE_T holeBytes = 2u << 20) {
        blocks_.reserve(8192);
        std::vector<void*> kept;
        for (int i = 0; i < holes; ++i) {
            if (void* p = VirtualAlloc(nullptr, holeBytes, MEM_RESERVE, PAGE_NOACCESS)) {
                kept.push_back(p);
            }
        }
        for (SIZE_T size = SIZE_T{256} << 20; size >= 64 * 1024; size /= 2) {
            while (blocks_.size() < blocks_.capacity()) {
                void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!p) {
                    break;
                }
                blocks_.push_back(p);
                reserved_ += size;
            }
        }
        for (void* p : kept) {
            VirtualFree(p, 0, MEM_RELEASE);
        }
    }
    ~AddressSpaceHog() { Release(); }
    AddressSpaceHog(const AddressSpaceHog&) = delete;
    AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;

    void Release() {
        for (void* p : blocks_) {
            VirtualFree(p, 0, MEM_RELEASE);
        }
        blocks_.clear();
    }
    SIZE_T Reserved() const { return reserved_; }

private:
    std::vector<void*> blocks_;
    SIZE_T reserved_ = 0;
};

constexpr std::uint32_t kGreen = 0x00FF00;

// Pictures whose load needs far more than a hole: in the decoder, in the kept pixels, in the
// loader's turning band, in a metafile's bytes.
struct MemoryCase {
    const char* name;
    const wchar_t* fileName;
    std::function<Bytes()> make;
};

Bytes PaddedEmf() {
    // A valid metafile with 24 MB after its end record: GDI gets the file's bytes.
    Bytes emf = Emf(2540, 2540, 0x336699);
    emf.resize(emf.size() + (24u << 20), 0);
    return emf;
}

const MemoryCase kMemoryCases[] = {
    {"BigBmp", L"big.bmp", [] { return EncodeWithWic(GUID_ContainerFormatBmp, 3000, 2500, Solid(kGreen)); }},
    {"BigPng", L"big.png", [] { return EncodeWithWic(GUID_ContainerFormatPng, 3000, 2500, Solid(kGreen)); }},
    {"TurnedJpeg", L"turned.jpg", [] { return WithOrientation(GreyJpeg(3000, 2500, 90), 6); }},
    {"PaddedEmf", L"padded.emf", PaddedEmf},
};

class FailsForWantOfMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(FailsForWantOfMemory, WithError7AndLoadsOnceMemoryIsBack) {
    TempDir dir;
    const std::wstring path = (dir / GetParam().fileName).wstring();
    WriteBytes(path, GetParam().make());
    ASSERT_TRUE(LoadPicture(path).has_value()) << "the picture itself loads";
    for (bool scaled : {false, true}) {
        PictureLoadOptions options;
        if (scaled) {
            options.scaledTo = SIZE{200, 150};
        }
        std::optional<Expected<Picture>> starved;
        {
            AddressSpaceHog hog;
            ASSERT_GT(hog.Reserved(), SIZE_T{256} << 20);
            starved = LoadPicture(path, options);
        }
        ASSERT_FALSE(starved->has_value()) << (scaled ? "scaled" : "whole");
        EXPECT_TRUE(starved->error().Is(ErrorNumber::OutOfMemory))
            << (scaled ? "scaled" : "whole") << ": error " << starved->error().number;
        EXPECT_TRUE(LoadPicture(path, options).has_value()) << "memory back, the same load works";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FailsForWantOfMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const ::testing::TestParamInfo<MemoryCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(PictureLoaderMemory, ATickThatRunsOutOfMemoryKeepsThePreviousPictureUp) {
    RecordedErrors errors;
    SaverSession session;
    session.Begin();
    TempDir dir;
    const auto small = dir / L"small.bmp";
    const auto big = dir / L"big.bmp";
    WriteSolidBmp(small, 60, 40, kGreen);
    WriteBytes(big, EncodeWithWic(GUID_ContainerFormatBmp, 3000, 2500, Solid(0xFF0000)));
    SaverSession::StorePath(1, small.wstring());

    frmScreenSaver& saver = session.Saver();
    ASSERT_TRUE(session.Show());
    // A tick's picture goes up once its load on the worker is done.
    auto tick = [&] {
        session.SendTick();
        return PumpUntil([&] { return !saver.LoadInFlight() && saver.AheadSettled(); }, 10000);
    };
    ASSERT_TRUE(tick());
    ASSERT_EQ(saver.Picture1().Width(), 60);
    const HBITMAP shown = saver.Picture1().CurrentPicture().Bitmap();
    {
        AddressSpaceHog hog;
        // Slot 2 is filled only now, so nothing decoded it ahead: its load at this tick is the
        // one that runs out of memory.
        SaverSession::StorePath(2, big.wstring());
        ASSERT_TRUE(tick());
    }
    EXPECT_TRUE(errors.failures().empty()) << "error " << errors.failures().front().number << " reached the report";
    ASSERT_TRUE(saver.IsLoaded()) << "the saver goes on";
    EXPECT_EQ(saver.sSlotPath(2), big.wstring()) << "the tick reached slot 2";
    EXPECT_EQ(saver.Picture1().CurrentPicture().Bitmap(), shown) << "the previous picture stays up";
    EXPECT_EQ(saver.Picture1().Width(), 60);
    EXPECT_TRUE(saver.Picture1().Visible());
    // The walk goes on under its rules once memory is back: past the empty slots to slot 1, then
    // slot 2, which loads at this visit.
    ASSERT_TRUE(tick());
    EXPECT_EQ(saver.Picture1().Width(), 60) << "a tick over the empty slots puts nothing new up";
    ASSERT_TRUE(tick());
    EXPECT_EQ(saver.Picture1().Width(), 60);
    EXPECT_EQ(saver.Picture1().CurrentPicture().Bitmap(), shown)
        << "slot 1's picture, still up and its file unchanged, goes up again as it is";
    ASSERT_TRUE(tick());
    EXPECT_TRUE(PumpUntil([&] { return saver.Picture1().Width() == 3000; }, 5000));
    EXPECT_TRUE(errors.failures().empty());
}

TEST(PictureLoaderMemory, ASlotButtonWhosePreviewRunsOutOfMemoryStoresThePathAndKeepsThePreview) {
    DeleteProgramSettings();
    TempDir dir;
    const std::wstring small = (dir / L"small.bmp").wstring();
    const std::wstring big = (dir / L"big.bmp").wstring();
    WriteSolidBmp(small, 60, 40, kGreen);
    WriteBytes(big, EncodeWithWic(GUID_ContainerFormatBmp, 3000, 2500, Solid(0xFF0000)));

    RecordedErrors errors;
    RegistrySettingsStore store;
    frmSetup form(store);
    ASSERT_TRUE(form.Show(120));
    PumpMessages(100);
    auto click = [&](int slot, const std::wstring& path, bool starve) {
        std::unique_ptr<AddressSpaceHog> hog;
        {
            // The driver takes the memory away just before it confirms the dialog: the store
            // write, the caption and the preview's load all run starved.
            FileDialogDriver driver([&](HWND dialog, DialogSeen& seen) {
                if (starve) {
                    hog = std::make_unique<AddressSpaceHog>();
                }
                ChooseFile(path)(dialog, seen);
            });
            SendMessageW(form.Control(Slot(slot).button), BM_CLICK, 0, 0);
            EXPECT_TRUE(driver.Finish().found);
        }
        // The preview decodes on a worker: memory comes back only once that load is over.
        EXPECT_TRUE(PumpUntil([&] { return !form.PreviewLoading(); }, 10000));
        hog.reset();
        PumpMessages(50);
    };
    click(3, small, false);
    const HBITMAP preview = form.Image1().CurrentPicture().Bitmap();
    ASSERT_NE(preview, nullptr);

    click(5, big, true);
    EXPECT_TRUE(errors.failures().empty()) << "error " << errors.failures().front().number << " reached the report";
    ASSERT_TRUE(form.IsLoaded()) << "the dialog goes on";
    EXPECT_EQ(ReadRegistryValue(L"PicturePath", std::wstring(Slot(5).key)).text, big) << "stored by the click";
    EXPECT_TRUE(form.SlotBold(5));
    EXPECT_EQ(form.Image1().CurrentPicture().Bitmap(), preview) << "the preview keeps its picture";

    // With memory back the same button shows the picture.
    click(5, big, false);
    EXPECT_NE(form.Image1().CurrentPicture().Bitmap(), preview);
    EXPECT_TRUE(errors.failures().empty());
    form.Unload();
    PumpMessages(20);
    DeleteProgramSettings();
}

} // namespace
} // namespace velmorant

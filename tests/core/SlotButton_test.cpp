#include "setup/SlotButton.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace velmorant {
namespace {

// What the dialog does when shown.
struct DialogScript {
    // Cancel is the default, so a script nobody has set ends the dialog without a choice; the
    // Cancel() helper relies on this.
    enum class Kind { Confirm, Cancel, Fail } kind = Kind::Cancel;
    std::wstring chosen;     // Confirm: the file the user picks
    std::int32_t number = 0; // Fail: the error number
};

class ScriptedDialog final : public CommonDialog {
public:
    // The log is held by reference and belongs to the host, so it has to outlive the dialog.
    explicit ScriptedDialog(std::vector<std::wstring>& log) : log_(log) {}
    DialogScript script;
    // The properties as they stood when the dialog was shown.
    std::optional<std::wstring> shownFileName, shownFilter;
    bool shownCancelError = false;
    std::int32_t shownFlags = 0;
    int shows = 0;

    // Copies the properties before it acts on the script, because a confirmed choice overwrites
    // FileName. With a preset of kOld and a choice of kNew, shownFileName stays kOld while
    // FileName() becomes kNew.
    Expected<std::wstring> ShowOpen() override {
        ++shows;
        shownFileName = FileName();
        shownFilter = Filter();
        shownCancelError = CancelError();
        shownFlags = Flags();
        log_.push_back(L"show");
        switch (script.kind) {
        case DialogScript::Kind::Confirm:
            SetFileName(script.chosen);
            return FileName();
        case DialogScript::Kind::Cancel:
            // Neither this branch nor Fail touches FileName, so whoever reads it after a failure
            // still finds the preset.
            return Failure::Of(ErrorNumber::DialogCancelled);
        case DialogScript::Kind::Fail:
            return Failure{script.number, L"dialog failed"};
        }
        // Reached only if kind holds none of the three enumerators; it gives the function a result
        // on that path too.
        return Failure{0, L""};
    }

private:
    std::vector<std::wstring>& log_;
};

class FakeSetup final : public ClearHost {
public:
    std::vector<std::wstring> log;
    std::map<std::wstring, std::wstring> store;        // key -> value; absent keys missing
    std::map<std::wstring, bool> bold;                 // caption -> bold
    std::optional<std::wstring> preview;               // the path of the picture shown
    // Both arrays have one element more than there are slots, so slot.number serves as the index
    // without subtracting 1.
    std::array<std::wstring, kSlotCount + 1> chosen{}; // sChosenPath
    std::array<std::wstring, kSlotCount + 1> stored{}; // sStoredPath
    ScriptedDialog dialog{log};
    bool readFails = false;
    // An empty optional equals no number, so by default no save fails.
    std::optional<int> saveFailsAtSlot;
    bool previewLoads = true;
    bool boldFails = false;

    // A slot button's click as the setup window carries it out: the store read, the button's
    // choice, then its steps in order.
    void Click(const PictureSlot& slot) {
        SlotPictureChoice choice =
            ChooseSlotPicture(ReadSlotPath(slot, chosen.at(slot.number)), stored.at(slot.number), dialog);
        stored.at(slot.number) = choice.sStoredPath;
        if (!choice.fileName) {
            return;
        }
        (void)LoadPreview(*choice.fileName);
        (void)SetSlotBold(slot.number, !choice.fileName->empty());
        chosen.at(slot.number) = *choice.fileName;
        (void)SaveSlotPath(slot, *choice.fileName);
    }

    void ClearChosenPath(const PictureSlot& slot) override { chosen.at(slot.number).clear(); }
    Expected<std::wstring> ReadSlotPath(const PictureSlot& slot, std::wstring_view fallback) {
        log.push_back(L"read " + std::wstring(slot.key) + L" or " + std::wstring(fallback));
        if (readFails) {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        const auto it = store.find(std::wstring(slot.key));
        return it == store.end() ? std::wstring(fallback) : it->second;
    }
    Status SaveSlotPath(const PictureSlot& slot, std::wstring_view path) override {
        log.push_back(L"save " + std::wstring(slot.key) + L"=" + std::wstring(path));
        if (saveFailsAtSlot == slot.number) {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        store[std::wstring(slot.key)] = std::wstring(path);
        return Ok();
    }
    Status LoadPreview(const std::wstring& path) {
        log.push_back(L"preview " + path);
        if (path.empty()) {
            preview.reset();
            return Ok();
        }
        if (!previewLoads) {
            return Failure::Of(ErrorNumber::InvalidPicture);
        }
        preview = path;
        return Ok();
    }
    Status SetSlotBold(int number, bool isBold) override {
        const PictureSlot& slot = Slot(number);
        log.push_back(L"bold " + std::wstring(slot.caption) + (isBold ? L" on" : L" off"));
        if (boldFails) {
            return Failure::Of(ErrorNumber::InvalidPropertyValue);
        }
        bold[std::wstring(slot.caption)] = isBold;
        return Ok();
    }
};

constexpr const wchar_t* kOld = L"C:\\Pictures\\old.jpg";
constexpr const wchar_t* kNew = L"C:\\Pictures\\new.bmp";
constexpr const wchar_t* kShown = L"C:\\Pictures\\shown.gif";

// The table below fills this aggregate by position, so a field added or moved here has to be added
// or moved in each row as well.
struct ClickCase {
    const char* name;
    // Before the click, for slot 7.
    std::optional<std::wstring> storedValue; // in the store
    std::wstring chosenBefore;
    DialogScript dialog;
    bool previewLoads = true;
    bool saveFails = false;
    // After the click.
    std::wstring expectedPreset;             // the dialog's FileName when shown
    std::optional<std::wstring> previewPath; // the preview (it starts on kShown)
    std::optional<bool> caption7Bold;        // nullopt: never set
    std::optional<std::wstring> storeValue;  // slot 7 in the store
    std::wstring chosenAfter;
    std::wstring storedPathAfter;
};

class SlotButtonCases : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SlotButtonCases, Button7) {
    const ClickCase& c = GetParam();
    FakeSetup setup;
    setup.preview = kShown;
    if (c.storedValue) {
        setup.store[L"PictureSeven"] = *c.storedValue;
    }
    setup.chosen[7] = c.chosenBefore;
    setup.dialog.script = c.dialog;
    setup.previewLoads = c.previewLoads;
    if (c.saveFails) {
        setup.saveFailsAtSlot = 7;
    }
    const auto storeBefore = setup.store;

    setup.Click(Slot(7));

    ASSERT_EQ(setup.dialog.shows, 1);
    EXPECT_EQ(setup.dialog.shownFileName, c.expectedPreset);
    EXPECT_EQ(setup.dialog.shownFilter, std::wstring(kPictureFilter));
    EXPECT_TRUE(setup.dialog.shownCancelError);
    EXPECT_EQ(setup.dialog.shownFlags, 6148);
    EXPECT_EQ(setup.preview, c.previewPath);
    if (c.caption7Bold) {
        ASSERT_EQ(setup.bold.count(L"7"), 1u);
        EXPECT_EQ(setup.bold[L"7"], *c.caption7Bold);
    } else {
        EXPECT_EQ(setup.bold.count(L"7"), 0u);
    }
    const auto it = setup.store.find(L"PictureSeven");
    EXPECT_EQ(it == setup.store.end() ? std::nullopt : std::optional(it->second), c.storeValue);
    EXPECT_EQ(setup.chosen[7], c.chosenAfter);
    EXPECT_EQ(setup.stored[7], c.storedPathAfter);
    // No other slot, caption or text moves.
    EXPECT_EQ(setup.bold.size(), c.caption7Bold ? 1u : 0u);
    auto others = setup.store;
    auto othersBefore = storeBefore;
    others.erase(L"PictureSeven");
    othersBefore.erase(L"PictureSeven");
    EXPECT_EQ(others, othersBefore);
    for (int n = 1; n <= kSlotCount; ++n) {
        if (n != 7) {
            EXPECT_EQ(setup.chosen[n], L"");
            EXPECT_EQ(setup.stored[n], L"");
        }
    }
}

// The helpers build the scripts used in the table and the single tests; this one puts the chosen
// file into the dialog's FileName when it is shown.
DialogScript Confirm(const wchar_t* chosen) {
    DialogScript s;
    s.kind = DialogScript::Kind::Confirm;
    s.chosen = chosen;
    return s;
}
DialogScript Cancel() {
    return DialogScript{};
}
DialogScript Fail(std::int32_t number) {
    DialogScript s;
    s.kind = DialogScript::Kind::Fail;
    s.number = number;
    return s;
}

// The last column is the text read before the dialog, the one before it the path chosen. Replacing
// kOld by kNew thus ends with kNew chosen and kOld as the stored path. In the failing case with
// 20476, kOld is read and preset, the dialog fails without changing it, and kOld is then
// previewed, marked and saved. With an empty preset the same steps clear the preview, set the
// caption to normal and store empty text.
INSTANTIATE_TEST_SUITE_P(
    SlotButton, SlotButtonCases,
    ::testing::Values(ClickCase{"PictureChosenOnAnEmptyStore", std::nullopt, L"", Confirm(kNew), true, false, L"", kNew,
                                true, kNew, kNew, L""},
                      ClickCase{"PictureReplacesTheStoredOne", kOld, L"", Confirm(kNew), true, false, kOld, kNew, true,
                                kNew, kNew, kOld},
                      ClickCase{"CancelledChangesNothingButTheStoredText", kOld, L"", Cancel(), true, false, kOld,
                                kShown, std::nullopt, kOld, L"", kOld},
                      ClickCase{"CancelledOnAnEmptySlot", std::nullopt, L"", Cancel(), true, false, L"", kShown,
                                std::nullopt, std::nullopt, L"", L""},
                      ClickCase{"NotAPictureKeepsThePreviewButMarksAndSaves", std::nullopt, L"", Confirm(kNew), false,
                                false, L"", kShown, true, kNew, kNew, L""},
                      ClickCase{"SavingFailsKeepsTheStoreButMarks", kOld, L"", Confirm(kNew), true, true, kOld, kNew,
                                true, kOld, kNew, kOld},
                      // Another dialog failure runs the remaining steps with the preset still in the dialog.
                      ClickCase{"DialogFailsHoldingTheStoredPath", kOld, L"", Fail(20476), true, false, kOld, kOld,
                                true, kOld, kOld, kOld},
                      ClickCase{"DialogFailsHoldingAnEmptyPreset", std::nullopt, L"", Fail(-32768), true, false, L"",
                                std::nullopt, false, L"", L"", L""},
                      // The key is absent: this opening's earlier choice is the fallback.
                      ClickCase{"AbsentKeyFallsBackToTheChosenPath", std::nullopt, kOld, Confirm(kNew), true, false,
                                kOld, kNew, true, kNew, kNew, kOld},
                      // A key present with the empty text is no fallback case.
                      ClickCase{"EmptyStoredTextIsNotReplacedByTheChosenPath", L"", kOld, Cancel(), true, false, L"",
                                kShown, std::nullopt, L"", kOld, L""}),
    [](const ::testing::TestParamInfo<ClickCase>& p) { return std::string(p.param.name); });

TEST(SlotButton, StepsRunInOrderAndTheStoreIsWrittenOnceAfterTheDialog) {
    FakeSetup setup;
    setup.chosen[3] = kOld;
    setup.dialog.script = Confirm(kNew);
    setup.Click(Slot(3));
    const std::vector<std::wstring> expected{L"read PictureThree or C:\\Pictures\\old.jpg", L"show",
                                             L"preview C:\\Pictures\\new.bmp", L"bold 3 on",
                                             L"save PictureThree=C:\\Pictures\\new.bmp"};
    EXPECT_EQ(setup.log, expected);
}

TEST(SlotButton, CancelEndsTheHandlerRightAfterTheDialog) {
    FakeSetup setup;
    setup.dialog.script = Cancel();
    setup.Click(Slot(20));
    const std::vector<std::wstring> expected{L"read PictureTwenty or ", L"show"};
    EXPECT_EQ(setup.log, expected);
}

TEST(SlotButton, AFailedReadKeepsTheStoredTextAndPresetsTheDialogWithIt) {
    FakeSetup setup;
    setup.store[L"PictureTwo"] = kNew;
    setup.stored[2] = kOld;
    setup.readFails = true;
    setup.dialog.script = Cancel();
    setup.Click(Slot(2));
    EXPECT_EQ(setup.stored[2], kOld);
    EXPECT_EQ(setup.dialog.shownFileName, kOld);
}

TEST(SlotButton, AFailingCaptionIsSkippedAndThePathStillSaved) {
    FakeSetup setup;
    setup.boldFails = true;
    setup.dialog.script = Confirm(kNew);
    setup.Click(Slot(11));
    EXPECT_EQ(setup.store[L"PictureEleven"], kNew);
    EXPECT_EQ(setup.preview, kNew);
}

TEST(SlotButton, TheSameButtonTwiceStoresTheSecondPath) {
    FakeSetup setup;
    setup.dialog.script = Confirm(kOld);
    setup.Click(Slot(5));
    setup.dialog.script = Confirm(kNew);
    setup.Click(Slot(5));
    EXPECT_EQ(setup.dialog.shownFileName, kOld); // the second opening proposes the first choice
    EXPECT_EQ(setup.store[L"PictureFive"], kNew);
}

TEST(SlotButton, SlotThreeThenNineLeavesNineInThePreviewAndCancellingThreeKeepsIt) {
    FakeSetup setup;
    setup.dialog.script = Confirm(kOld);
    setup.Click(Slot(3));
    setup.dialog.script = Confirm(kNew);
    setup.Click(Slot(9));
    EXPECT_EQ(setup.preview, kNew);
    setup.dialog.script = Cancel();
    setup.Click(Slot(3));
    EXPECT_EQ(setup.preview, kNew);
    EXPECT_EQ(setup.dialog.shownFileName, kOld);
}

// Fills the members directly rather than through the host's methods, so the log is still empty
// when a test starts. Each place gets its own text, for slot 7 C:\p7.bmp, C:\chosen7.bmp and
// C:\stored7.bmp, so a mix-up between slots or places is noticed.
FakeSetup FilledSetup() {
    FakeSetup setup;
    for (const PictureSlot& slot : kPictureSlots) {
        setup.store[std::wstring(slot.key)] = L"C:\\p" + std::wstring(slot.caption) + L".bmp";
        setup.chosen[slot.number] = L"C:\\chosen" + std::wstring(slot.caption) + L".bmp";
        setup.stored[slot.number] = L"C:\\stored" + std::wstring(slot.caption) + L".bmp";
        setup.bold[std::wstring(slot.caption)] = true;
    }
    setup.preview = kShown;
    setup.dialog.SetFileName(kOld);
    return setup;
}

TEST(Clear, WritesTwentyEmptyValuesInSlotOrderAndMakesEveryCaptionNormal) {
    FakeSetup setup = FilledSetup();
    ClearAllSlots(setup);
    std::vector<std::wstring> expected;
    for (const PictureSlot& slot : kPictureSlots) {
        expected.push_back(L"save " + std::wstring(slot.key) + L"=");
        expected.push_back(L"bold " + std::wstring(slot.caption) + L" off");
    }
    // Comparing the full log also rules out any read, dialog or preview, and fixes that a slot's
    // save comes before its caption.
    EXPECT_EQ(setup.log, expected);
    for (const PictureSlot& slot : kPictureSlots) {
        // at() throws on a missing key, so the entry has to survive with empty text; removing it
        // would fail.
        EXPECT_EQ(setup.store.at(std::wstring(slot.key)), L"");
        EXPECT_FALSE(setup.bold.at(std::wstring(slot.caption)));
        EXPECT_EQ(setup.chosen[slot.number], L"");
        // Left alone: the stored texts, the preview and the dialog's file name.
        EXPECT_EQ(setup.stored[slot.number], L"C:\\stored" + std::wstring(slot.caption) + L".bmp");
    }
    EXPECT_EQ(setup.preview, kShown);
    EXPECT_EQ(setup.dialog.FileName(), kOld);
    EXPECT_EQ(setup.dialog.shows, 0);
}

TEST(Clear, AFailingWriteIsUnhandledAndTheEarlierSlotsStayCleared) {
    FakeSetup setup = FilledSetup();
    setup.saveFailsAtSlot = 5;
    try {
        ClearAllSlots(setup);
        // Reached only if nothing was thrown; the expected path leaves the try block through the
        // exception.
        FAIL() << "Clear went on past the failing write";
    } catch (const UnhandledError& e) {
        EXPECT_TRUE(e.failure().Is(ErrorNumber::SettingsFailure));
    }
    for (const PictureSlot& slot : kPictureSlots) {
        const std::wstring key(slot.key);
        const std::wstring caption(slot.caption);
        // Slots 1 to 4 are completely cleared. Slot 5 keeps its entry and its bold caption because
        // its write failed, and the slots after it were never reached.
        if (slot.number < 5) {
            EXPECT_EQ(setup.store.at(key), L"") << key;
            EXPECT_FALSE(setup.bold.at(caption)) << caption;
        } else {
            EXPECT_EQ(setup.store.at(key), L"C:\\p" + caption + L".bmp") << key;
            EXPECT_TRUE(setup.bold.at(caption)) << caption;
        }
        // Slot 5's text was emptied before its write failed.
        EXPECT_EQ(setup.chosen[slot.number].empty(), slot.number <= 5) << caption;
    }
    // The failed write is logged before it fails, and nothing may follow it: no caption for slot
    // 5, no save for slot 6.
    EXPECT_EQ(setup.log.back(), L"save PictureFive=");
}

} // namespace
} // namespace velmorant

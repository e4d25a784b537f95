#include "saver/SlideshowWalk.h"

#include <utility>

namespace velmorant {

namespace {
std::optional<std::wstring> SlotStep(const PictureSlot& slot, SlideshowState& state,
                                     const SlotPathReader& readSlotPath) {
    std::wstring& path = state.sSlotPath[static_cast<std::size_t>(slot.number)];
    // A failed read keeps the path of the previous visit.
    if (auto read = readSlotPath(slot)) {
        path = *read;
    }
    if (path.empty()) {
        state.iCounter1 = slot.number == kSlotCount ? 0 : static_cast<std::int16_t>(slot.number + 1);
        return std::nullopt;
    }
    return path;
}
} // namespace

std::optional<std::wstring> WalkToNextPicture(SlideshowState& state, const SlotPathReader& readSlotPath) {
    state.iCounter1 = static_cast<std::int16_t>(state.iCounter1 + 1);
    std::optional<std::wstring> shown;
    for (const PictureSlot& slot : kPictureSlots) {
        if (state.iCounter1 == slot.number) {
            if (auto path = SlotStep(slot, state, readSlotPath)) {
                shown = std::move(path);
            }
        }
    }
    if (state.iCounter1 == kSlotCount) {
        state.iCounter1 = 0;
    }
    return shown;
}

std::wstring NextFilledPath(const SlideshowState& state, const SlotPathReader& readSlotPath) {
    // Between ticks the walk stands at 0 to 19; the next tick starts one slot on.
    const int after = state.iCounter1 >= 0 && state.iCounter1 < kSlotCount ? state.iCounter1 : 0;
    for (int k = 0; k < kSlotCount; ++k) {
        const PictureSlot& slot = Slot((after + k) % kSlotCount + 1);
        if (auto read = readSlotPath(slot); read && !read->empty()) {
            return *read;
        }
    }
    return {};
}

} // namespace velmorant

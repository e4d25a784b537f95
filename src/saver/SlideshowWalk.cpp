/*
 * Moves a counter on by one and runs once through the slots in rising order, handling the slot
 * whose number the counter holds. An empty slot pushes the counter on, so the same pass reaches
 * the next one; a filled slot leaves it, which ends the search.
 */
#include "saver/SlideshowWalk.h"

namespace velmorant {

namespace {
void SlotStep(const PictureSlot& slot, SlideshowState& state, SlideshowHost& host) {
    std::wstring& path = state.sSlotPath[static_cast<std::size_t>(slot.number)];
    // A failed read keeps the path of the previous visit.
    if (auto read = host.ReadSlotPath(slot)) {
        path = *read;
    }
    if (path.empty()) {
        // Slot 5 empty gives 6, matched next in the loop; slot 20 empty gives 0, which matches no
        // slot, so the tick ends with nothing put up.
        state.iCounter1 = slot.number == kSlotCount ? 0 : static_cast<std::int16_t>(slot.number + 1);
        return;
    }
    host.PutPictureUp(slot, path);
}
} // namespace

void WalkToNextPicture(SlideshowState& state, SlideshowHost& host) {
    state.iCounter1 = static_cast<std::int16_t>(state.iCounter1 + 1);
    for (const PictureSlot& slot : kPictureSlots) {
        if (state.iCounter1 == slot.number) {
            SlotStep(slot, state, host);
        }
    }
    if (state.iCounter1 == kSlotCount) {
        state.iCounter1 = 0;
    }
}

std::wstring NextFilledPath(const SlideshowState& state,
                            const std::function<Expected<std::wstring>(const PictureSlot&)>& readSlotPath) {
    // Between ticks the walk stands at 0 to 19; the next tick starts one slot on.
    const int after = state.iCounter1 >= 0 && state.iCounter1 < kSlotCount ? state.iCounter1 : 0;
    for (int k = 0; k < kSlotCount; ++k) {
        // With after = 19, k = 0 gives slot 20, k = 1 slot 1 and k = 19 slot 19 itself.
        const PictureSlot& slot = Slot((after + k) % kSlotCount + 1);
        if (auto read = readSlotPath(slot); read && !read->empty()) {
            return *read;
        }
    }
    return {};
}

} // namespace velmorant

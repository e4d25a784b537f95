#pragma once
// The slideshow's walk over the twenty slots, one tick at a time: from the slot after the one the
// last tick stopped at, pass over empty slots within the tick, put the first filled one up, and
// start again at slot 1 after slot 20. Every visit reads the slot's path afresh. Portable: the
// slideshow player supplies the store read and puts up the path a tick gives back.

#include "platform/Failure.h"
#include "settings/PictureSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmorant {

// Reads a slot's path from the store.
using SlotPathReader = std::function<Expected<std::wstring>(const PictureSlot&)>;

struct SlideshowState {
    // 0: the next tick starts at slot 1; N (1 to 19): the last tick ended at slot N.
    std::int16_t iCounter1 = 0;
    // The path read at the latest visit of each slot, indexed 1 to 20 (0 unused).
    std::array<std::wstring, kSlotCount + 1> sSlotPath;
};

// One tick of the walk, as the saver's Timer1_Timer runs it: the path that is the picture of the
// visit, or none when the tick passed only empty slots.
std::optional<std::wstring> WalkToNextPicture(SlideshowState& state, const SlotPathReader& readSlotPath);

// The path that the walk puts up next, as the store reads now, without moving the walk: the first
// filled slot after the one the last tick stopped at, going round once (so the slot itself comes
// last). Empty when every slot reads empty; a failed read counts as empty.
std::wstring NextFilledPath(const SlideshowState& state, const SlotPathReader& readSlotPath);

} // namespace velmorant

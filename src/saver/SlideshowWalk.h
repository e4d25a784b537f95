#pragma once
// The slideshow's walk over the twenty slots, one tick at a time: from the slot after the one the
// last tick stopped at, pass over empty slots within the tick, put the first filled one up, and
// start again at slot 1 after slot 20. Every visit reads the slot's path afresh. Portable: the
// saver window supplies the store read and the putting up of a picture.

#include "platform/Failure.h"
#include "settings/PictureSlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velmorant {

class SlideshowHost {
public:
    virtual ~SlideshowHost() = default;
    virtual Expected<std::wstring> ReadSlotPath(const PictureSlot& slot) = 0;
    // This path is the picture of the visit: the host has it shown (loaded if need be, centred,
    // the cursor parked) as the picture pipeline decides.
    virtual void PutPictureUp(const PictureSlot& slot, const std::wstring& path) = 0;
};

struct SlideshowState {
    // 0: the next tick starts at slot 1; N (1 to 19): the last tick ended at slot N.
    std::int16_t iCounter1 = 0;
    // The path read at the latest visit of each slot, indexed 1 to 20 (0 unused).
    std::array<std::wstring, kSlotCount + 1> sSlotPath;
};

// One tick of the walk, as the saver's Timer1_Timer runs it.
void WalkToNextPicture(SlideshowState& state, SlideshowHost& host);

// The path that the walk puts up next, as the store reads now, without moving the walk: the first
// filled slot after the one the last tick stopped at, going round once (so the slot itself comes
// last). Empty when every slot reads empty; a failed read counts as empty.
std::wstring NextFilledPath(const SlideshowState& state,
                            const std::function<Expected<std::wstring>(const PictureSlot&)>& readSlotPath);

} // namespace velmorant

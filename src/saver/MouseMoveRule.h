#pragma once
// When a mouse movement ends the saver. The saver window and every cover share one record of the
// last pointer position, in screen pixels, so a movement is judged against the last position seen
// anywhere on the desk, however far it went in one event.
// - Over the saver window: a jump of more than 3 pixels in either direction from the record, but
//   only when the record has both coordinates above 0. The first event, and the one that the
//   cursor park at (0, 0) produces, only record.
// - Over a cover: a jump of more than 3 pixels from the record, unless nothing has been recorded
//   since the start or the last park (the cursor is never parked there, and a park that the system
//   does not carry out reports the pointer where it really is). A record left of or above the
//   primary monitor (negative) counts like any other.
// Portable.

#include <cstdint>

namespace velmorant {

class MouseMoveRule {
public:
    // Judges one mouse-move event over the saver window at (x, y), then records it. True: end the saver.
    bool Moved(float x, float y);
    // The same for an event over a cover.
    bool MovedOverCover(float x, float y);
    // The cursor has just been parked at (0, 0); the record stays until the park's own event comes.
    void Parked() { recordedSincePark_ = false; }

    std::int16_t iLastX() const { return iLastX_; }
    std::int16_t iLastY() const { return iLastY_; }
    // Whether an event has been recorded since the start or the last park.
    bool RecordedSincePark() const { return recordedSincePark_; }

private:
    void Record(float x, float y);

    std::int16_t iLastX_ = 0;
    std::int16_t iLastY_ = 0;
    bool recordedSincePark_ = false;
};

} // namespace velmorant

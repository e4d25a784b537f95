#pragma once
// Covers a window's drawing area with copies of one picture, edge to edge from the top-left corner,
// column by column from left to right and within a column from top to bottom. Portable: it knows
// the window and the picture's carrier only through the two interfaces below.

#include <cstdint>

namespace velmorant {

// The picture a carrier holds, as the window that draws it knows it.
struct PictureRef {
    const void* object = nullptr;
    bool operator==(const PictureRef&) const = default;
};

class TileSurface {
public:
    virtual ~TileSurface() = default;
    // The size of the drawing area in the window's scale units.
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Draws the whole picture scaled to width x height with its top-left corner at (x, y).
    virtual void PaintPicture(PictureRef picture, double x, double y, double width, double height) = 0;
};

class TileCarrier {
public:
    virtual ~TileCarrier() = default;
    // In the window's scale units.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual PictureRef Picture() const = 0;
};

// Both limits are inclusive, so the last column or row may start exactly on the edge. Limits and
// steps are the program's 16-bit integers: a size outside that range is an overflow (an unhandled
// error); a counter that would leave the range has passed its limit and ends its loop. A zero step
// draws its one column or row and stops instead of repeating it for ever.
void TileForm(TileSurface& window, const TileCarrier& carrier, std::int32_t verticalStart);

} // namespace velmorant

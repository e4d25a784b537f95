#pragma once
// The tiling's two sides (TileForm.h) for a window of the program: its drawing area in twips,
// drawn into a DC at the window's density, and an image control as the carrier of the tile.

#include "pictures/Picture.h"
#include "platform/Twips.h"
#include "setup/ImageControl.h"
#include "setup/SetupLayout.h"
#include "setup/TileForm.h"

#include <windows.h>

#include <cmath>

namespace velmorant {

// The window's drawing area in twips, drawn into a DC at the window's density.
class DcTileSurface final : public TileSurface {
public:
    DcTileSurface(HDC dc, int widthPx, int heightPx, int dpi)
        : dc_(dc), width_(widthPx), height_(heightPx), dpi_(dpi) {}
    double ScaleWidth() const override { return static_cast<double>(width_) * kTwipsPerInch / dpi_; }
    double ScaleHeight() const override { return static_cast<double>(height_) * kTwipsPerInch / dpi_; }
    void PaintPicture(PictureRef picture, double x, double y, double width, double height) override {
        const auto* p = static_cast<const Picture*>(picture.object);
        if (!p || p->IsEmpty()) {
            return;
        }
        // Both edges from twips, so that neighbouring tiles abut at any density.
        const RECT dest{Px(x), Px(y), Px(x + width), Px(y + height)};
        p->Draw(dc_, dest);
    }

private:
    int Px(double twips) const { return TwipsToPixels(static_cast<int>(std::lround(twips)), dpi_); }
    HDC dc_;
    int width_;
    int height_;
    int dpi_;
};

// Image2 as the tiling sees it: its picture and its size in twips.
class ImageCarrier final : public TileCarrier {
public:
    ImageCarrier(const ImageControl& image, const SetupControl& control) : image_(image), control_(control) {}
    double Width() const override { return control_.width; }
    double Height() const override { return control_.height; }
    PictureRef Picture() const override { return PictureRef{&image_.CurrentPicture()}; }

private:
    const ImageControl& image_;
    const SetupControl& control_;
};

} // namespace velmorant

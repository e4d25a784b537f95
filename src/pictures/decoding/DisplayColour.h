#pragma once
// The colours of a monitor, as the pictures are converted for it: the colour profile Windows names
// for the monitor (GetICMProfileW on a DC of it; with Advanced Color on, Windows names an sRGB one
// and manages the colours itself, so nothing is converted twice), read with the care of any
// untrusted file. A monitor that names no profile, or one that cannot be read or is no target the
// conversion can use (DisplayProfile.h), is an sRGB display. Read when a window starts and again
// after a display change, never per picture.

#include "pictures/colour/DisplayTarget.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmorant {

class DisplayColour {
public:
    // An sRGB display.
    DisplayColour();

    // The monitor's colours.
    static DisplayColour OfMonitor(HMONITOR monitor);
    // The colours a profile file describes.
    static DisplayColour OfProfileFile(const std::wstring& path);

    // What the conversion targets: DisplayTarget::Srgb() for an sRGB display.
    const std::shared_ptr<const DisplayTarget>& Target() const { return target_; }
    bool IsSrgb() const { return target_->IsSrgb(); }
    // The same profile (two sRGB displays are the same).
    bool SameAs(const DisplayColour& other) const { return profile_ == other.profile_; }

private:
    explicit DisplayColour(std::vector<std::uint8_t> profile);

    // Empty for an sRGB display.
    std::vector<std::uint8_t> profile_;
    std::shared_ptr<const DisplayTarget> target_;
};

// Where a window finds the colours of its monitor: DisplayColour::OfMonitor, or a stand-in in tests.
using DisplayColourSource = std::function<DisplayColour(HMONITOR monitor)>;

// The path of the profile Windows names for the monitor; empty when it names none.
std::wstring MonitorProfilePath(HMONITOR monitor);

} // namespace velmorant

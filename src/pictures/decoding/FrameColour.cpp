#include "pictures/decoding/FrameColour.h"

#include "platform/Handles.h"
#include "pictures/colour/EmbeddedProfile.h"

namespace velmorant {

namespace {

// The profile the decoder gives for the frame (WIC reads PNG's compressed iCCP, and on Windows
// JPEG's and TIFF's as well); empty when it gives none, as Wine's JPEG decoder does.
EmbeddedProfile ProfileFromDecoder(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    EmbeddedProfile found;
    constexpr UINT kMostContexts = 4;
    UINT count = 0;
    if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) {
        return found;
    }
    count = std::min(count, kMostContexts);
    ComPtr<IWICColorContext> contexts[kMostContexts];
    IWICColorContext* raw[kMostContexts] = {};
    for (UINT i = 0; i < count; ++i) {
        if (FAILED(factory->CreateColorContext(contexts[i].put()))) {
            return found;
        }
        raw[i] = contexts[i].get();
    }
    if (FAILED(frame->GetColorContexts(count, raw, &count))) {
        return found;
    }
    for (UINT i = 0; i < count && i < kMostContexts; ++i) {
        WICColorContextType type{};
        if (FAILED(raw[i]->GetType(&type))) {
            continue;
        }
        UINT size = 0, exifSpace = 0;
        if (type == WICColorContextProfile && SUCCEEDED(raw[i]->GetProfileBytes(0, nullptr, &size)) && size > 0 &&
            size <= kMaxProfileBytes) {
            found.icc.resize(size);
            if (SUCCEEDED(raw[i]->GetProfileBytes(size, found.icc.data(), &size)) && size == found.icc.size()) {
                return found;
            }
            found.icc.clear();
        } else if (type == WICColorContextExifColorSpace && SUCCEEDED(raw[i]->GetExifColorSpace(&exifSpace))) {
            found.adobeRgbByExif = exifSpace == 2; // 1 is sRGB
        }
    }
    return found;
}

} // namespace

std::optional<ColourTransform> ColourOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        const std::optional<WICPixelFormatGUID>& framePixels, ByteSource& file,
                                        PictureFormat format) {
    if (format != PictureFormat::Jpeg && format != PictureFormat::Png && format != PictureFormat::Tiff) {
        return std::nullopt;
    }
    if (!framePixels) {
        return std::nullopt;
    }
    const WICPixelFormatGUID& pixels = *framePixels;
    if (IsOneOf(pixels, {&GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat64bppCMYK,
                         &GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat80bppCMYKAlpha})) {
        return std::nullopt;
    }
    const bool greyFrame =
        IsOneOf(pixels, {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat4bppGray,
                         &GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat16bppGray});
    EmbeddedProfile profile = ProfileFromDecoder(factory, frame);
    if (profile.icc.empty() && !profile.adobeRgbByExif) {
        profile = ReadEmbeddedProfile(file, format);
    }
    const std::optional<ColourSpace> space = SpaceOfProfile(profile);
    if (!space || space->grey != greyFrame) {
        return std::nullopt;
    }
    std::optional<ColourTransform> transform(std::in_place, *space);
    if (transform->Identity()) {
        return std::nullopt;
    }
    return transform;
}

} // namespace velmorant

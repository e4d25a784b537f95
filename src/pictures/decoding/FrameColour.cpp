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
                                        const PictureHeader& header,
                                        const std::shared_ptr<const DisplayTarget>& display) {
    const bool srgbDisplay = display->IsSrgb();
    if (!framePixels) {
        return std::nullopt;
    }
    const WICPixelFormatGUID& pixels = *framePixels;
    if (IsOneOf(pixels, {&GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat64bppCMYK,
                         &GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat80bppCMYKAlpha})) {
        return std::nullopt;
    }
    std::optional<ColourSpace> space;
    // The formats whose files carry a profile, and every container the loader does not read,
    // whose decoder may give one (a phone's HEIC or AVIF is commonly Display P3).
    if (header.format == PictureFormat::Jpeg || header.format == PictureFormat::Png ||
        header.format == PictureFormat::Tiff || header.format == PictureFormat::Unknown) {
        // Grey values may come out of the decoder in colour (a grey PNG with alpha does): the
        // header's channels count as well as the pixel format's, which is all there is where no
        // header says.
        const bool grey =
            header.channels == 1 ||
            IsOneOf(pixels, {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat4bppGray,
                             &GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat16bppGray});
        EmbeddedProfile profile = ProfileFromDecoder(factory, frame);
        if (profile.icc.empty() && !profile.adobeRgbByExif) {
            profile = ReadEmbeddedProfile(file, header.format);
        }
        space = SpaceOfProfile(profile);
        if (space && !ProfileFitsChannels(*space, grey ? 1 : 3)) {
            space.reset();
        }
    }
    // An untagged picture is in sRGB: on an sRGB display nothing changes, on another it is converted.
    if (!space && srgbDisplay) {
        return std::nullopt;
    }
    std::optional<ColourTransform> transform(std::in_place, space ? *space : SrgbSpace(), display);
    return transform->Identity() ? std::nullopt : transform;
}

} // namespace velmorant

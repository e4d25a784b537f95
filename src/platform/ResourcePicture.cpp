/*
 * Turns an RCDATA resource into a Picture. The resource bytes feed a WIC stream, the first frame
 * is decoded and converted to 32-bit premultiplied BGRA, and the pixels land in a DIB section that
 * is moved into the Picture. COM must already be initialised on the calling thread, because the
 * factory comes from CoCreateInstance.
 */
#include "platform/ResourcePicture.h"

#include "platform/Handles.h"

#include <wincodec.h>

namespace velmorant {

namespace {
Failure BadPicture() {
    return Failure::Of(ErrorNumber::InvalidPicture);
}
} // namespace

Expected<Picture> LoadResourcePicture(HINSTANCE module, int resourceId) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) {
        return Failure::Of(ErrorNumber::FileNotFound);
    }
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    auto* bytes = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes || size == 0) {
        return BadPicture();
    }

    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void()))) {
        return BadPicture();
    }
    ComPtr<IWICStream> stream;
    // The stream reads the resource bytes in place instead of copying them, so the module has to
    // stay loaded until CopyPixels is done.
    if (FAILED(factory->CreateStream(stream.put())) || FAILED(stream->InitializeFromMemory(bytes, size))) {
        return BadPicture();
    }
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(
            factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()))) {
        return BadPicture();
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    // The limit of 4096 a side keeps the byte counts below well inside a UINT: 4096 * 4 * 4096 is
    // 67,108,864.
    if (FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
        height == 0 || width > 4096 || height > 4096) {
        return BadPicture();
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return BadPicture();
    }

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h; // top-down, as WIC writes rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) {
        return Failure{7, L"Out of memory"};
    }
    const WICRect all{0, 0, w, h};
    // Rows of 32-bit pixels are whole DWORDs, so width * 4 is also the DIB's row length, with no
    // padding to add.
    if (FAILED(converter->CopyPixels(&all, width * 4, width * 4 * height, static_cast<BYTE*>(bits)))) {
        return BadPicture();
    }
    GdiFlush();
    return Picture::FromBitmap(std::move(dib), w, h, RECT{0, 0, w, h});
}

} // namespace velmorant

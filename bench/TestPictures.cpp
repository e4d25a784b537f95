// The pictures the bench makes: written through WIC in strips, so that no full-size buffer is needed.
#include "BenchSupport.h"

#include "platform/Handles.h"

#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace velmorant::bench {

namespace {

// A 24-bit picture written in strips of 64 rows, so that no full-size buffer is needed; `fill`
// writes the rows from y0 on.
template <class Fill>
bool WriteTestPicture(const std::wstring& path, const GUID& container, UINT width, UINT height, Fill fill) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(container, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), options.put())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(width, height))) {
        return false;
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format))) {
        return false;
    }
    const UINT stride = (width * 3 + 3) & ~3u;
    const UINT strip = 64;
    std::vector<BYTE> rows(static_cast<std::size_t>(stride) * strip);
    for (UINT y0 = 0; y0 < height; y0 += strip) {
        const UINT lines = std::min(strip, height - y0);
        fill(rows, stride, y0, lines);
        if (FAILED(frame->WritePixels(lines, stride, stride * lines, rows.data()))) {
            return false;
        }
    }
    return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

} // namespace

bool WriteTestJpeg(const std::wstring& path, UINT width, UINT height) {
    return WriteTestPicture(path, GUID_ContainerFormatJpeg, width, height,
                            [&](std::vector<BYTE>& rows, UINT stride, UINT y0, UINT lines) {
                                for (UINT y = 0; y < lines; ++y) {
                                    BYTE* p = rows.data() + static_cast<std::size_t>(y) * stride;
                                    for (UINT x = 0; x < width; ++x) {
                                        p[x * 3 + 0] = static_cast<BYTE>(x * 255 / width);
                                        p[x * 3 + 1] = static_cast<BYTE>((y0 + y) * 255 / height);
                                        p[x * 3 + 2] = static_cast<BYTE>((x + y0 + y) & 0xFF);
                                    }
                                }
                            });
}

bool WriteNoisePng(const std::wstring& path, UINT width, UINT height) {
    std::mt19937 random(12345);
    return WriteTestPicture(path, GUID_ContainerFormatPng, width, height,
                            [&](std::vector<BYTE>& rows, UINT, UINT, UINT) {
                                for (BYTE& b : rows) {
                                    b = static_cast<BYTE>(random());
                                }
                            });
}

bool WriteWithProfile(const std::wstring& from, const std::wstring& to, const std::vector<std::uint8_t>& profile) {
    std::FILE* in = _wfopen(from.c_str(), L"rb");
    if (!in) {
        return false;
    }
    std::vector<std::uint8_t> jpeg;
    std::uint8_t buffer[65536];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) {
        jpeg.insert(jpeg.end(), buffer, buffer + n);
    }
    std::fclose(in);
    if (jpeg.size() < 2) {
        return false;
    }
    std::vector<std::uint8_t> segment{0xFF, 0xE2, static_cast<std::uint8_t>((profile.size() + 16) >> 8),
                                      static_cast<std::uint8_t>(profile.size() + 16)};
    const char tag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    segment.insert(segment.end(), tag, tag + 12);
    segment.push_back(1);
    segment.push_back(1);
    segment.insert(segment.end(), profile.begin(), profile.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    std::FILE* out = _wfopen(to.c_str(), L"wb");
    const bool written = out && std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
    return out && std::fclose(out) == 0 && written;
}

} // namespace velmorant::bench

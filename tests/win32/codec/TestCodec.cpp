// A WIC decoder written for the tests: an in-process COM server for a container of its own
// (TestContainer.h), registered as Windows registers a codec (DllRegisterServer, as regsvr32 calls
// it: the class under CLSID with its InprocServer32, and an instance of the decoder category with
// the container's pattern). Like the HEIF and WebP decoders it hands over a frame's size and
// pixels, an orientation in the frame's metadata ("/heifProps/Orientation" as the HEIF decoder
// gives it, "System.Photo.Orientation" as EXIF gives it elsewhere) and a colour context (an ICC
// profile, or EXIF's colour space) filled in through the factory's IWICColorContext objects.
//
// It counts what it is asked to do, so that a test can see that a frame too big to hold was
// judged by its size before a single pixel was copied: in the process through
// TestCodecInitializeCalls / TestCodecCopyPixelsCalls, and across processes as lines appended to
// the file VELMORANT_TEST_CODEC_LOG names.

#include "TestContainer.h"

#include <windows.h>

#include <objbase.h>
#include <olectl.h>
#include <propidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace velmorant::testcodec;

constexpr GUID kDecoderCategory = {0x7ED96837, 0x96F0, 0x4812, {0xB2, 0x11, 0xF1, 0x3C, 0x24, 0x11, 0x7E, 0xD3}};

HMODULE g_module = nullptr;
LONG g_initializeCalls = 0;
LONG g_copyPixelsCalls = 0;

GUID GuidOf(const wchar_t* text) {
    GUID guid{};
    CLSIDFromString(text, &guid);
    return guid;
}

// One line to the log the environment names, if it names one.
void Log(const char* line) {
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VELMORANT_TEST_CODEC_LOG", path, MAX_PATH) == 0) {
        return;
    }
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// What a file holds, read once by the decoder and shared with its frame and metadata reader.
struct Content {
    std::uint32_t width = 0, height = 0;
    StoredPixels pixels = StoredPixels::Bgra32;
    std::uint32_t tileWidth = 0, tileHeight = 0;
    OrientationProperty heif, photo;
    std::uint32_t exifSpace = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> profile;
    std::vector<std::uint8_t> tile;
};

bool ReadExactly(IStream* stream, void* into, ULONG bytes) {
    ULONG read = 0;
    return SUCCEEDED(stream->Read(into, bytes, &read)) && read == bytes;
}

HRESULT ReadContent(IStream* stream, Content& content) {
    LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
        return E_FAIL;
    }
    std::uint8_t header[kHeaderBytes] = {};
    if (!ReadExactly(stream, header, kHeaderBytes) || std::memcmp(header, kSignature, sizeof(kSignature)) != 0) {
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    }
    content.width = Le32(header + kWidthAt);
    content.height = Le32(header + kHeightAt);
    content.pixels = static_cast<StoredPixels>(Le32(header + kPixelsAt));
    content.tileWidth = Le32(header + kTileWidthAt);
    content.tileHeight = Le32(header + kTileHeightAt);
    content.heif = {static_cast<std::uint16_t>(Le32(header + kHeifTypeAt)), Le32(header + kHeifValueAt)};
    content.photo = {static_cast<std::uint16_t>(Le32(header + kPhotoTypeAt)), Le32(header + kPhotoValueAt)};
    content.exifSpace = Le32(header + kExifSpaceAt);
    const std::uint32_t profileBytes = Le32(header + kProfileBytesAt);
    content.flags = Le32(header + kFlagsAt);
    if (content.width == 0 || content.height == 0 || content.tileWidth == 0 || content.tileHeight == 0 ||
        Le32(header + kPixelsAt) > 2 || profileBytes > kMaxProfileBytes) {
        return WINCODEC_ERR_BADHEADER;
    }
    const std::uint64_t tileBytes =
        std::uint64_t{content.tileWidth} * content.tileHeight * BytesPerPixel(content.pixels);
    if (tileBytes > kMaxTileBytes) {
        return WINCODEC_ERR_BADHEADER;
    }
    content.profile.resize(profileBytes);
    content.tile.resize(static_cast<std::size_t>(tileBytes));
    if ((profileBytes != 0 && !ReadExactly(stream, content.profile.data(), profileBytes)) ||
        !ReadExactly(stream, content.tile.data(), static_cast<ULONG>(tileBytes))) {
        return WINCODEC_ERR_BADIMAGE;
    }
    return S_OK;
}

// IUnknown for one interface besides IUnknown itself.
template <class Interface> class Unknown : public Interface {
public:
    virtual ~Unknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) {
            return E_INVALIDARG;
        }
        if (iid == IID_IUnknown || Answers(iid)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

protected:
    virtual bool Answers(REFIID iid) const = 0;

private:
    LONG references_ = 1;
};

bool SetOrientation(const OrientationProperty& property, PROPVARIANT* value) {
    if (property.type == VT_EMPTY) {
        return false;
    }
    if (value) {
        PropVariantInit(value);
        value->vt = property.type;
        switch (property.type) {
        case VT_UI1:
            value->bVal = static_cast<UCHAR>(property.value);
            break;
        case VT_UI2:
            value->uiVal = static_cast<USHORT>(property.value);
            break;
        case VT_I2:
            value->iVal = static_cast<SHORT>(property.value);
            break;
        case VT_UI4:
            value->ulVal = property.value;
            break;
        case VT_I4:
            value->lVal = static_cast<LONG>(property.value);
            break;
        case VT_R8:
            value->dblVal = static_cast<double>(property.value);
            break;
        default:
            value->vt = VT_EMPTY;
            return false;
        }
    }
    return true;
}

class QueryReader final : public Unknown<IWICMetadataQueryReader> {
public:
    explicit QueryReader(std::shared_ptr<const Content> content) : content_(std::move(content)) {}

    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
        if (!format) {
            return E_INVALIDARG;
        }
        *format = GuidOf(kContainerFormat);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLocation(UINT maxLength, WCHAR* location, UINT* length) override {
        if (!length) {
            return E_INVALIDARG;
        }
        *length = 2;
        if (location) {
            if (maxLength < 2) {
                return WINCODEC_ERR_INSUFFICIENTBUFFER;
            }
            location[0] = L'/';
            location[1] = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMetadataByName(LPCWSTR name, PROPVARIANT* value) override {
        if (!name) {
            return E_INVALIDARG;
        }
        const OrientationProperty* property = nullptr;
        // The HEIF decoder's metadata names its orientation item, and gives it by its id
        // (WICHeifOrientation) as well.
        const bool byId = (content_->flags & kHeifById) != 0;
        if (_wcsicmp(name, byId ? L"/heifProps/{ushort=1}" : L"/heifProps/Orientation") == 0) {
            property = &content_->heif;
        } else if (_wcsicmp(name, L"System.Photo.Orientation") == 0) {
            property = &content_->photo;
        }
        if (!property || !SetOrientation(*property, value)) {
            return WINCODEC_ERR_PROPERTYNOTFOUND;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEnumerator(IEnumString** names) override {
        if (names) {
            *names = nullptr;
        }
        return E_NOTIMPL;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == IID_IWICMetadataQueryReader; }

private:
    std::shared_ptr<const Content> content_;
};

class Frame final : public Unknown<IWICBitmapFrameDecode> {
public:
    explicit Frame(std::shared_ptr<const Content> content) : content_(std::move(content)) {}

    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        if (!width || !height) {
            return E_INVALIDARG;
        }
        *width = content_->width;
        *height = content_->height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        if (!format) {
            return E_INVALIDARG;
        }
        *format = content_->pixels == StoredPixels::Bgra32  ? GUID_WICPixelFormat32bppBGRA
                  : content_->pixels == StoredPixels::Bgr24 ? GUID_WICPixelFormat24bppBGR
                                                            : GUID_WICPixelFormat8bppGray;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override {
        if (!dpiX || !dpiY) {
            return E_INVALIDARG;
        }
        *dpiX = *dpiY = 96.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override {
        InterlockedIncrement(&g_copyPixelsCalls);
        Log("CopyPixels");
        const WICRect whole{0, 0, static_cast<INT>(content_->width), static_cast<INT>(content_->height)};
        const WICRect r = rect ? *rect : whole;
        const std::uint32_t bpp = BytesPerPixel(content_->pixels);
        if (!buffer || r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 ||
            static_cast<std::uint64_t>(r.X) + static_cast<std::uint64_t>(r.Width) > content_->width ||
            static_cast<std::uint64_t>(r.Y) + static_cast<std::uint64_t>(r.Height) > content_->height) {
            return E_INVALIDARG;
        }
        const std::uint64_t row = std::uint64_t{static_cast<std::uint32_t>(r.Width)} * bpp;
        if (stride < row || std::uint64_t{stride} * static_cast<std::uint32_t>(r.Height - 1) + row > bufferSize) {
            return E_INVALIDARG;
        }
        for (INT y = 0; y < r.Height; ++y) {
            const std::uint32_t ty = static_cast<std::uint32_t>(r.Y + y) % content_->tileHeight;
            BYTE* out = buffer + std::size_t{stride} * static_cast<std::size_t>(y);
            for (INT x = 0; x < r.Width; ++x) {
                const std::uint32_t tx = static_cast<std::uint32_t>(r.X + x) % content_->tileWidth;
                std::memcpy(out + std::size_t{bpp} * static_cast<std::size_t>(x),
                            content_->tile.data() + (std::size_t{ty} * content_->tileWidth + tx) * bpp, bpp);
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        if (!reader) {
            return E_INVALIDARG;
        }
        *reader = nullptr;
        if ((content_->flags & kNoMetadata) != 0) {
            return WINCODEC_ERR_UNSUPPORTEDOPERATION;
        }
        *reader = new (std::nothrow) QueryReader(content_);
        return *reader ? S_OK : E_OUTOFMEMORY;
    }
    // The contexts the caller made through the factory are filled in: the profile first, then
    // EXIF's colour space.
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) override {
        if (!actual) {
            return E_INVALIDARG;
        }
        std::vector<int> kinds; // 0: the profile, 1: EXIF's space
        if (!content_->profile.empty()) {
            kinds.push_back(0);
        }
        if (content_->exifSpace != 0) {
            kinds.push_back(1);
        }
        *actual = static_cast<UINT>(kinds.size());
        if (!contexts) {
            return S_OK;
        }
        for (UINT i = 0; i < count && i < kinds.size(); ++i) {
            if (!contexts[i]) {
                return E_INVALIDARG;
            }
            const HRESULT hr = kinds[i] == 0
                                   ? contexts[i]->InitializeFromMemory(content_->profile.data(),
                                                                       static_cast<UINT>(content_->profile.size()))
                                   : contexts[i]->InitializeFromExifColorSpace(content_->exifSpace);
            if (FAILED(hr)) {
                return hr;
            }
        }
        *actual = std::min<UINT>(count, static_cast<UINT>(kinds.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
        if (thumbnail) {
            *thumbnail = nullptr;
        }
        return WINCODEC_ERR_CODECNOTHUMBNAIL;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == IID_IWICBitmapSource || iid == IID_IWICBitmapFrameDecode; }

private:
    std::shared_ptr<const Content> content_;
};

class Decoder final : public Unknown<IWICBitmapDecoder> {
public:
    HRESULT STDMETHODCALLTYPE QueryCapability(IStream* stream, DWORD* capability) override {
        if (!stream || !capability) {
            return E_INVALIDARG;
        }
        std::uint8_t start[sizeof(kSignature)] = {};
        LARGE_INTEGER zero{};
        *capability = 0;
        if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) && ReadExactly(stream, start, sizeof(start)) &&
            std::memcmp(start, kSignature, sizeof(start)) == 0) {
            *capability = WICBitmapDecoderCapabilityCanDecodeAllImages;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, WICDecodeOptions) override {
        InterlockedIncrement(&g_initializeCalls);
        Log("Initialize");
        if (!stream) {
            return E_INVALIDARG;
        }
        if (content_) {
            return WINCODEC_ERR_WRONGSTATE;
        }
        auto content = std::make_shared<Content>();
        if (const HRESULT hr = ReadContent(stream, *content); FAILED(hr)) {
            return hr;
        }
        content_ = std::move(content);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainerFormat(GUID* format) override {
        if (!format) {
            return E_INVALIDARG;
        }
        *format = GuidOf(kContainerFormat);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDecoderInfo(IWICBitmapDecoderInfo** info) override {
        if (info) {
            *info = nullptr;
        }
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        if (reader) {
            *reader = nullptr;
        }
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    HRESULT STDMETHODCALLTYPE GetPreview(IWICBitmapSource** preview) override {
        if (preview) {
            *preview = nullptr;
        }
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT* actual) override {
        if (!actual) {
            return E_INVALIDARG;
        }
        *actual = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource** thumbnail) override {
        if (thumbnail) {
            *thumbnail = nullptr;
        }
        return WINCODEC_ERR_CODECNOTHUMBNAIL;
    }
    HRESULT STDMETHODCALLTYPE GetFrameCount(UINT* count) override {
        if (!count) {
            return E_INVALIDARG;
        }
        *count = content_ ? 1 : 0;
        return content_ ? S_OK : WINCODEC_ERR_NOTINITIALIZED;
    }
    HRESULT STDMETHODCALLTYPE GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
        if (!frame) {
            return E_INVALIDARG;
        }
        *frame = nullptr;
        if (!content_) {
            return WINCODEC_ERR_NOTINITIALIZED;
        }
        if (index != 0) {
            return E_INVALIDARG;
        }
        *frame = new (std::nothrow) Frame(content_);
        return *frame ? S_OK : E_OUTOFMEMORY;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == IID_IWICBitmapDecoder; }

private:
    std::shared_ptr<const Content> content_;
};

class Factory final : public Unknown<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) {
            return E_INVALIDARG;
        }
        *out = nullptr;
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* decoder = new (std::nothrow) Decoder();
        if (!decoder) {
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = decoder->QueryInterface(iid, out);
        decoder->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

protected:
    bool Answers(REFIID iid) const override { return iid == IID_IClassFactory; }
};

// Registry helpers for DllRegisterServer; a key that cannot be written fails the registration.
bool SetString(HKEY key, const wchar_t* name, const std::wstring& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

bool SetBinary(HKEY key, const wchar_t* name, const void* bytes, DWORD size) {
    return RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(bytes), size) == ERROR_SUCCESS;
}

class Key {
public:
    Key(HKEY parent, const std::wstring& path) {
        if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~Key() {
        if (key_) {
            RegCloseKey(key_);
        }
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

std::wstring GuidText(const GUID& guid) {
    wchar_t text[39] = {};
    StringFromGUID2(guid, text, 39);
    return text;
}

const std::wstring kClassKey = std::wstring(L"CLSID\\") + kDecoderClsid;

std::wstring InstanceKey() {
    return L"CLSID\\" + GuidText(kDecoderCategory) + L"\\Instance\\" + kDecoderClsid;
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (clsid != GuidOf(kDecoderClsid)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* factory = new (std::nothrow) Factory();
    if (!factory) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

// Kept loaded for the life of the process, so that the counts last.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return S_FALSE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    wchar_t module[MAX_PATH] = {};
    if (GetModuleFileNameW(g_module, module, MAX_PATH) == 0) {
        return E_FAIL;
    }
    const Key cls(HKEY_CLASSES_ROOT, kClassKey);
    const Key server(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32");
    const Key pattern(HKEY_CLASSES_ROOT, kClassKey + L"\\Patterns\\0");
    const Key instance(HKEY_CLASSES_ROOT, InstanceKey());
    if (!cls || !server || !pattern || !instance) {
        return SELFREG_E_CLASS;
    }
    const std::uint8_t mask[sizeof(kSignature)] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    bool ok = SetString(cls.get(), nullptr, L"Velmorant test decoder") &&
              SetString(cls.get(), L"FriendlyName", L"Velmorant test decoder") &&
              SetString(cls.get(), L"ContainerFormat", kContainerFormat) && SetString(cls.get(), L"Vendor", kVendor) &&
              SetString(cls.get(), L"Author", L"Velmorant tests") && SetString(cls.get(), L"Version", L"1.0.0.0") &&
              SetString(cls.get(), L"MimeTypes", L"image/x-velmorant-test") &&
              SetString(cls.get(), L"FileExtensions", kFileExtensions) && SetString(server.get(), nullptr, module) &&
              SetString(server.get(), L"ThreadingModel", L"Both") && SetDword(pattern.get(), L"Position", 0) &&
              SetDword(pattern.get(), L"Length", sizeof(kSignature)) &&
              SetBinary(pattern.get(), L"Pattern", kSignature, sizeof(kSignature)) &&
              SetBinary(pattern.get(), L"Mask", mask, sizeof(mask)) &&
              SetString(instance.get(), L"CLSID", kDecoderClsid) &&
              SetString(instance.get(), L"FriendlyName", L"Velmorant test decoder");
    for (const GUID* format :
         {&GUID_WICPixelFormat32bppBGRA, &GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat8bppGray}) {
        const Key formats(HKEY_CLASSES_ROOT, kClassKey + L"\\Formats\\" + GuidText(*format));
        ok = ok && static_cast<bool>(formats);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const LSTATUS instance = RegDeleteTreeW(HKEY_CLASSES_ROOT, InstanceKey().c_str());
    const LSTATUS cls = RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey.c_str());
    const auto gone = [](LSTATUS status) { return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND; };
    return gone(instance) && gone(cls) ? S_OK : SELFREG_E_CLASS;
}

__declspec(dllexport) LONG TestCodecInitializeCalls() {
    return InterlockedCompareExchange(&g_initializeCalls, 0, 0);
}

__declspec(dllexport) LONG TestCodecCopyPixelsCalls() {
    return InterlockedCompareExchange(&g_copyPixelsCalls, 0, 0);
}

} // extern "C"

#pragma once
// The container of the test codec: a file format of its own, which no other decoder claims, read
// by the codec (TestCodec.cpp) and written by the tests (fixtures/TestCodecFiles.h). A header of
// fixed size, then the colour profile's bytes, then a tile of stored pixels that repeats across
// the frame (so a frame of any size stays a small file). Little-endian throughout.

#include <cstdint>

namespace velmorant::testcodec {

// "VTC", then bytes that no text file and no other picture format starts with.
inline constexpr std::uint8_t kSignature[8] = {'V', 'T', 'C', 0x1A, 0x0D, 0x0A, 0xB7, 0x00};

// The codec's identity in the registry.
inline constexpr wchar_t kDecoderClsid[] = L"{42DD989B-E84B-4571-9ACE-2D08A3A8E419}";
inline constexpr wchar_t kContainerFormat[] = L"{1014F9C0-D72F-4769-90F1-9165BBB2B1A2}";
inline constexpr wchar_t kVendor[] = L"{B796376D-3F28-4150-851C-C80F13D7AEEC}";
inline constexpr wchar_t kFileExtensions[] = L".vtc";

// The stored pixels' format.
enum class StoredPixels : std::uint32_t { Bgra32 = 0, Bgr24 = 1, Grey8 = 2 };

inline constexpr std::uint32_t BytesPerPixel(StoredPixels pixels) {
    return pixels == StoredPixels::Bgra32 ? 4u : pixels == StoredPixels::Bgr24 ? 3u : 1u;
}

// What the frame's metadata answers for an orientation query: nothing (VT_EMPTY, 0), or a value
// of the given VARTYPE (VT_UI1, VT_UI2, VT_UI4, VT_I2, VT_I4, VT_R8).
struct OrientationProperty {
    std::uint16_t type = 0;
    std::uint32_t value = 0;
};

// Flags.
inline constexpr std::uint32_t kNoMetadata = 1; // the frame gives no metadata reader
inline constexpr std::uint32_t kHeifById = 2;   // the HEIF property answers "/heifProps/{ushort=1}" only

// Offsets of the header's fields.
inline constexpr std::uint32_t kWidthAt = 8;
inline constexpr std::uint32_t kHeightAt = 12;
inline constexpr std::uint32_t kPixelsAt = 16;
inline constexpr std::uint32_t kTileWidthAt = 20;
inline constexpr std::uint32_t kTileHeightAt = 24;
inline constexpr std::uint32_t kHeifTypeAt = 28; // "/heifProps/Orientation", as the HEIF decoder answers
inline constexpr std::uint32_t kHeifValueAt = 32;
inline constexpr std::uint32_t kPhotoTypeAt = 36; // "System.Photo.Orientation", EXIF's tag 274
inline constexpr std::uint32_t kPhotoValueAt = 40;
inline constexpr std::uint32_t kExifSpaceAt = 44; // 0: no EXIF colour-space context; else its value
inline constexpr std::uint32_t kProfileBytesAt = 48;
inline constexpr std::uint32_t kFlagsAt = 52;
inline constexpr std::uint32_t kHeaderBytes = 56;

// The most the codec reads into memory: a profile and a tile.
inline constexpr std::uint32_t kMaxProfileBytes = 4u << 20;
inline constexpr std::uint64_t kMaxTileBytes = 64ull << 20;

} // namespace velmorant::testcodec

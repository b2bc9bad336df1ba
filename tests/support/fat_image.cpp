/*
 * Reads a fat into slots and records, and lays one out from them, using the offsets in the header.
 * ReadFatImage checks the frame first and returns an image with wellFormed false and empty lists
 * if anything is off. LayOutFat writes the fields strictly in file order, since it only appends.
 */
#include "tests/support/fat_image.h"

#include <cstring>

namespace zelvor {

using namespace fat_image;

std::vector<std::string> FatImage::NamedSlots() const {
    std::vector<std::string> named;
    for (const std::string& slot : slots) {
        // The first filler ends the list, even if a later slot holds another text.
        if (slot == kFiller) break;
        named.push_back(slot);
    }
    return named;
}

FatImage ReadFatImage(const Bytes& fat) {
    FatImage image;
    // With at least 1612 bytes present, the reads at fixed offsets below cannot run past the end.
    if (fat.size() < SizeWith(0) || std::memcmp(fat.data(), "BFAT", 4) != 0) return image;
    const std::uint32_t count = ReadLittleEndian32(fat, kRecordCountOffset);
    // The size is compared before the closing marker is read, so a false count is refused instead
    // of making at() throw. Two records need 1608 + 40 + 4 = 1652 bytes, with the marker at 1648.
    if (ReadLittleEndian32(fat, kFormatConstantOffset) != kFormatConstant ||
        ReadLittleEndian32(fat, kSlotCountOffset) != kSlotCount ||
        ReadLittleEndian32(fat, kRecordMarkerOffset) != kMarker ||
        ReadLittleEndian32(fat, kRecordSizeOffset) != kRecordSize ||
        fat.size() != SizeWith(count) || ReadLittleEndian32(fat, RecordAt(count)) != kMarker) {
        return image;
    }
    image.wellFormed = true;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const auto* text = reinterpret_cast<const char*>(fat.data() + SlotAt(slot));
        // The limit keeps a slot without a NUL from running on into the next one.
        image.slots.emplace_back(text, strnlen(text, kSlotSize));
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = RecordAt(k);
        image.records.push_back({ReadLittleEndian32(fat, at), ReadLittleEndian32(fat, at + 4),
                                 ReadLittleEndian32(fat, at + 8), ReadLittleEndian32(fat, at + 12),
                                 fat[at + 16], fat[at + 17],
                                 static_cast<unsigned>(fat[at + 18] | fat[at + 19] << 8)});
    }
    return image;
}

Bytes LayOutFat(const std::vector<std::string>& archives,
                const std::vector<FatImageRecord>& records) {
    Bytes out = ToBytes("BFAT");
    AppendLittleEndian32(out, kFormatConstant);
    AppendLittleEndian32(out, kSlotCount);
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        unsigned char bytes[kSlotSize] = {};
        // sizeof counts the filler's NUL too; the rest of the slot stays zero.
        std::memcpy(bytes, kFiller, sizeof kFiller);
        if (slot < archives.size()) {
            // A name may have at most 15 characters, as its NUL must also fit the 16 bytes. A
            // shorter name leaves the filler's tail behind it: "a.b" gives "a.b", NUL, "or", NUL.
            std::memcpy(bytes, archives[slot].c_str(), archives[slot].size() + 1);
        }
        out.insert(out.end(), bytes, bytes + kSlotSize);
    }
    AppendLittleEndian32(out, kMarker);
    AppendLittleEndian32(out, kRecordSize);
    AppendLittleEndian32(out, static_cast<std::uint32_t>(records.size()));
    for (const FatImageRecord& r : records) {
        AppendLittleEndian32(out, r.nameHash);
        AppendLittleEndian32(out, r.bucket);
        AppendLittleEndian32(out, r.entryIndex);
        AppendLittleEndian32(out, r.unpackedSize);
        out.push_back(static_cast<unsigned char>(r.archiveIndex));
        out.push_back(static_cast<unsigned char>(r.compressed));
        out.push_back(static_cast<unsigned char>(r.reserved));
        out.push_back(static_cast<unsigned char>(r.reserved >> 8));
    }
    AppendLittleEndian32(out, kMarker);
    return out;
}

}  // namespace zelvor

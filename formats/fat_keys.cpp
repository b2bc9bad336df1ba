#include "formats/fat_keys.h"

#include <array>
#include <string>

#include "formats/ascii_case.h"

namespace zelvor {

namespace {

struct TypeRow {
    std::string_view extension;
    std::uint32_t typeCode;
};

// Searched in this order; the first row whose extension equals the whole
// (ASCII-lower-cased) extension of the name gives the type code.
constexpr std::array<TypeRow, 17> kTypeRows{{
    {"fsh", 0},
    {"jdi", 32},
    {"ini", 32},
    {"tvb", 64},
    {"irr", 64},
    {"loc", 96},
    {"cs", 96},
    {"shd", 128},
    {"txt", 128},
    {"dat", 128},
    {"hud", 128},
    {"ttf", 192},
    {"bin", 192},
    {"skn", 192},
    {"o", 224},
    {"big", 224},
    {"ebo", 224},
}};
constexpr std::size_t kLongestExtension = 3;

}  // namespace

std::string_view ExtensionOf(std::string_view name) {
    // Position 0 is never taken for the dot: ".txt" has no extension.
    for (std::size_t p = name.size(); p-- > 1;) {
        if (name[p] == '.') return name.substr(p + 1);
    }
    return {};
}

std::optional<std::uint32_t> TypeCodeOf(std::string_view entryName) {
    std::string_view extension = ExtensionOf(entryName);
    if (!extension.empty() && extension.size() <= kLongestExtension) {
        char folded[kLongestExtension];
        for (std::size_t i = 0; i < extension.size(); ++i) folded[i] = AsciiLower(extension[i]);
        std::string_view key(folded, extension.size());
        for (const TypeRow& row : kTypeRows) {
            if (row.extension == key) return row.typeCode;
        }
    }
    return std::nullopt;
}

std::string UnsupportedTypeMessage(std::string_view entryName) {
    std::string message = "Unsupported file type: ";
    message.append(entryName).append(" (type=").append(ExtensionOf(entryName)).append(")");
    return message;
}

std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 0x0047B8A2u;
    for (char byte : name) {
        // Bytes count as signed: 0xE9 adds -23.
        auto c = static_cast<std::int32_t>(static_cast<signed char>(byte));
        h = (h + static_cast<std::uint32_t>(c)) * 33u;
    }
    return h;
}

std::uint32_t BucketOf(std::uint32_t nameHash, std::uint32_t typeCode) {
    return (nameHash * 33u + typeCode) & 0xFFu;
}

}  // namespace zelvor

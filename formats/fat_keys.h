// The keys of a fat record, computed from an entry name: the extension, its
// type code, the name hash and the bucket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvor {

// The text after the last '.' at position 1 or later; empty when there is none.
std::string_view ExtensionOf(std::string_view name);

// 0, 32, 64, 96, 128, 192 or 224 by the extension (ASCII case folded); none
// for any other extension.
std::optional<std::uint32_t> TypeCodeOf(std::string_view entryName);

// The warning for an entry name that has no type code: "Unsupported file type:
// %s (type=%s)", the name and its extension filled in.
std::string UnsupportedTypeMessage(std::string_view entryName);

// h = 0x0047B8A2; h = (h + signed byte) * 33 for every byte, modulo 2^32.
std::uint32_t NameHash(std::string_view name);

// (nameHash * 33 + typeCode) modulo 256.
std::uint32_t BucketOf(std::uint32_t nameHash, std::uint32_t typeCode);

}  // namespace zelvor

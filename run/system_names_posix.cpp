/*
 * Hands names on byte for byte, and gives them characters only when asked. Slot names differ: they
 * are Windows-1252, one byte a character, so SlotSpellingOf must convert and can fail.
 */
#include "run/system_names.h"
#include "run/utf8.h"
#include "run/windows_1252.h"

namespace zelvor {

std::optional<std::string> SystemNameOf(std::string_view text) {
    return std::string(text);
}

std::string SystemNameShown(std::string_view text, char32_t& unheld) {
    unheld = 0;
    return std::string(text);
}

std::vector<NameCharacter> CharactersOf(std::string_view name) {
    return TextCharactersOf(name);
}

std::string TextOfName(std::string_view name) {
    return std::string(name);
}

std::vector<NameCharacter> SlotCharactersOf(std::string_view slotName) {
    return Windows1252CharactersOf(slotName);
}

std::optional<std::string> SlotSpellingOf(std::string_view text, char32_t& unheld) {
    // Stays 0 on failure as well, so that SpellingsOf still offers the typed bytes.
    unheld = 0;
    const std::optional<std::u32string> characters = DecodeUtf8(text);
    if (!characters) return std::nullopt;
    std::string bytes;
    for (const char32_t c : *characters) {
        const std::optional<unsigned char> byte = Windows1252ByteOf(c);
        // One character without a byte drops the whole spelling, never a part of it.
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

}  // namespace zelvor

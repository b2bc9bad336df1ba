/*
 * Turns names into characters, and characters into UTF-8, with the steps that are the same on
 * every system. The encoding of a name or slot comes from CharactersOf, SlotCharactersOf and
 * SlotSpellingOf, which each platform defines. Nothing is kept between calls.
 */
#include "run/system_names.h"

#include <algorithm>

#include "run/utf8.h"
#include "run/windows_1252.h"

namespace zelvor {

namespace {

std::string Utf8Of(const std::vector<NameCharacter>& characters) {
    std::string text;
    for (const NameCharacter& c : characters) AppendUtf8(text, c.character.value_or(0xFFFD));
    return text;
}

}  // namespace

std::vector<NameCharacter> Utf8CharactersOf(std::string_view text) {
    return CharactersReadBy(text, Utf8SequenceAt);
}

std::vector<NameCharacter> Windows1252CharactersOf(std::string_view bytes) {
    std::vector<NameCharacter> characters(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        characters[at].at = at;
        characters[at].character = Windows1252CharacterOf(bytes[at]);
    }
    return characters;
}

std::vector<NameCharacter> TextCharactersOf(std::string_view text) {
    std::vector<NameCharacter> characters = Utf8CharactersOf(text);
    for (NameCharacter& c : characters) {
        // Utf8SequenceAt refused this byte, so it stands alone and `c.at` is enough to find it: a
        // lone 0xE9 becomes U+00E9.
        if (!c.character) c.character = Windows1252CharacterOf(text[c.at]);
    }
    return characters;
}

std::string Utf8OfName(std::string_view name) {
    return Utf8Of(CharactersOf(name));
}

std::string Utf8OfSlotName(std::string_view slotName) {
    return Utf8Of(SlotCharactersOf(slotName));
}

std::vector<std::string> SpellingsOf(std::string_view text, char32_t& unheld) {
    std::vector<std::string> spellings;
    unheld = 0;
    if (std::optional<std::string> held = SlotSpellingOf(text, unheld)) {
        spellings.push_back(std::move(*held));
    } else if (unheld != 0) {
        // A set `unheld` rules out the UTF-8 spelling too; a failure that leaves it 0 goes on to
        // that spelling.
        return spellings;
    }
    // Plain ASCII is the same in both encodings and is listed once; C3 A9 gives E9, then C3 A9.
    if (std::find(spellings.begin(), spellings.end(), text) == spellings.end())
        spellings.emplace_back(text);
    return spellings;
}

}  // namespace zelvor

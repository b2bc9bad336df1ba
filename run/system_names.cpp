#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

namespace {

template <class CharacterAt>
std::vector<NameCharacter> CharactersBy(std::string_view text, CharacterAt characterAt) {
    std::vector<NameCharacter> characters;
    for (std::size_t at = 0; at < text.size();) {
        NameCharacter c;
        c.at = at;
        char32_t decoded = 0;
        c.length = characterAt(text, at, decoded);
        if (c.length == 0) {
            c.length = 1;
        } else {
            c.character = decoded;
        }
        characters.push_back(c);
        at += c.length;
    }
    return characters;
}

}  // namespace

std::vector<NameCharacter> CharactersOf(std::string_view name) {
    return CharactersBy(name, NameCharacterAt);
}

std::vector<NameCharacter> Utf8CharactersOf(std::string_view text) {
    return CharactersBy(text, Utf8SequenceAt);
}

}  // namespace zelvor

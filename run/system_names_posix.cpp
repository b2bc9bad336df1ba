#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

std::optional<std::string> SystemNameOf(std::string_view text) {
    return std::string(text);
}

std::string SystemNameShown(std::string_view text, char32_t& unheld) {
    unheld = 0;
    return std::string(text);
}

std::size_t NameCharacterAt(std::string_view name, std::size_t at, char32_t& c) {
    return Utf8SequenceAt(name, at, c);
}

bool NamesHaveAnEncoding() {
    return false;
}

std::string Utf8OfName(std::string_view name) {
    return std::string(name);
}

}  // namespace zelvor

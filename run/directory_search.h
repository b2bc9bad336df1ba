// The search of the current directory for archives, through the listing of a
// FileSystem, one implementation per platform: on Windows the names in the
// order the system gives them; on POSIX every entry sorted the way NTFS and
// Wine return them. Both take only names that end in the pattern's suffix,
// without regard to ASCII letter case: a listing on Windows also matches
// through 8.3 short names ("a.bigold" as "A~1.BIG"), which are not taken.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "formats/ascii_case.h"
#include "formats/file_system.h"

namespace zelvor {

// One match, under the names it has for the user and for the game.
struct FoundName {
    // The name under which the file is opened and that messages show. On
    // Windows, for a name that the ANSI code page cannot hold, the name with
    // "?" for each character it lacks (for showing only).
    std::string name;
    // The bytes for the archive's slot in the fat: the name as a Windows
    // program opens it through the ANSI API. On Windows the same as `name`; on
    // POSIX a name in UTF-8 converted to Windows-1252, any other taken byte for
    // byte. Empty when `unheld` is set.
    std::string slotName;
    // The first character of the name that the slot's code page cannot hold
    // exactly (then the archive cannot be named in the fat), or 0.
    char32_t unheld = 0;
    // The name as the folder holds it, as text that is UTF-8 wherever it can
    // be (TextCharactersOf in run/system_names.h): on Windows its wide name in
    // UTF-8, also where the ANSI code page lacks a character of it; on POSIX
    // `name` as it is. For the front ends that show text in UTF-8.
    std::string text;
};

// The number of the code page that the slots are written in: the ANSI code
// page on Windows, 1252 on POSIX.
unsigned SlotCodePage();

// The name in a slot (`slotName`, in the slots' code page) as Windows compares
// file names: its characters with every letter in upper case. Two slots with
// the same key name one file to the game.
std::u32string SlotNameKey(std::string_view slotName);

// Whether `name` ends in `suffix`, ASCII letters compared without regard to
// case. `Char` is char or wchar_t; `suffix` is ASCII.
template <class Char>
bool EndsWithIgnoringCase(std::basic_string_view<Char> name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const auto upper = [](unsigned c) {
        return c < 0x80 ? static_cast<unsigned char>(AsciiUpper(static_cast<char>(c))) : c;
    };
    const std::size_t start = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(name[start + i]);
        if (upper(c) != upper(static_cast<unsigned char>(suffix[i]))) return false;
    }
    return true;
}

class DirectorySearch {
  public:
    // A search through the listings of `files`.
    explicit DirectorySearch(FileSystem& files = FileSystem::Default());
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // Begins a search of the current directory for `pattern` ("*" followed by a
    // suffix, such as "*.big"). Returns whether at least one name matches.
    bool Start(const char* pattern);
    // Makes the next match the current one; returns whether another follows it.
    bool Next();
    // The current match.
    const FoundName& Current() const;
    // The bare name of the current match, as Current().name.
    const std::string& CurrentName() const { return Current().name; }
    // The name under which the match after the current one is opened, so
    // that its first bytes can be asked for ahead; null when none follows,
    // and on Windows, where the system is not asked ahead.
    const std::string* UpcomingName() const;
    // How many names matched when the search began (0 before Start), for a
    // count to show beside the matches. On Windows the matches are counted in
    // a pass of their own, so a file added or removed meanwhile may make the
    // walk yield one more or one fewer.
    std::size_t Count() const;
    // Ends the search and frees what it holds (also done by the destructor).
    void End();

  private:
    struct State;
    FileSystem& files_;
    std::unique_ptr<State> state_;
};

}  // namespace zelvor

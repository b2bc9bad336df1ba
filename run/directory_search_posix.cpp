// The search on POSIX systems: every entry of the current directory whose name
// ends in the pattern's suffix, without regard to ASCII letter case, sorted by
// the name with its letters in upper case (ties by plain byte order). NTFS and
// Wine return names in that order, so a folder gives the same fat on Linux as
// on Windows. Directories and other non-files are yielded too; the archive
// reader refuses them.
//
// A name in UTF-8 gets its slot in Windows-1252, the bytes through which the
// game on Windows, or under Wine, opens it; a name that is not UTF-8 is taken
// byte for byte.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/directory_search.h"
#include "run/utf8.h"
#include "run/windows_1252.h"

namespace zelvor {

namespace {

struct Match {
    FoundName found;
    std::u32string sortKey;  // the characters in upper case (a byte each if not UTF-8)
};

Match MatchOf(std::string name) {
    Match match;
    const std::optional<std::u32string> characters = DecodeUtf8(name);
    if (characters) {
        for (char32_t c : *characters) {
            match.sortKey.push_back(UpperCaseOf(c));
            const std::optional<unsigned char> byte = Windows1252ByteOf(c);
            if (!byte) {
                if (match.found.unheld == 0) match.found.unheld = c;
            } else if (match.found.unheld == 0) {
                match.found.slotName.push_back(static_cast<char>(*byte));
            }
        }
        if (match.found.unheld != 0) match.found.slotName.clear();
    } else {
        // Each byte a character of its own; only ASCII letters have a case.
        for (unsigned char byte : name)
            match.sortKey.push_back(byte < 0x80 ? UpperCaseOf(byte) : byte);
        match.found.slotName = name;
    }
    match.found.text = name;
    match.found.name = std::move(name);
    return match;
}

bool SortsBefore(const Match& a, const Match& b) {
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    return a.found.name < b.found.name;  // same letters in another case: plain byte order
}

}  // namespace

unsigned SlotCodePage() {
    return 1252;
}

std::u32string SlotNameKey(std::string_view slotName) {
    std::u32string key;
    key.reserve(slotName.size());
    for (char byte : slotName) key.push_back(UpperCaseOf(Windows1252CharacterOf(byte)));
    return key;
}

struct DirectorySearch::State {
    std::vector<FoundName> names;
    std::size_t next = 0;
    FoundName current;
};

DirectorySearch::DirectorySearch(FileSystem& files) : files_(files) {}
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Start(const char* pattern) {
    End();
    std::string_view suffix(pattern);
    if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);

    const std::unique_ptr<DirectoryListing> listing = files_.ListDirectory(pattern);
    if (!listing) return false;
    std::vector<Match> matches;
    SystemName name;
    while (listing->Next(name)) {
        if (EndsWithIgnoringCase(std::string_view(name), suffix)) matches.push_back(MatchOf(name));
    }
    std::sort(matches.begin(), matches.end(), SortsBefore);
    auto state = std::make_unique<State>();
    for (Match& match : matches) state->names.push_back(std::move(match.found));
    const bool any = !state->names.empty();
    state_ = std::move(state);
    return any;
}

bool DirectorySearch::Next() {
    state_->current = std::move(state_->names[state_->next++]);
    return state_->next < state_->names.size();
}

const FoundName& DirectorySearch::Current() const {
    return state_->current;
}

const std::string* DirectorySearch::UpcomingName() const {
    return state_ && state_->next < state_->names.size() ? &state_->names[state_->next].name
                                                         : nullptr;
}

std::size_t DirectorySearch::Count() const {
    return state_ ? state_->names.size() : 0;
}

void DirectorySearch::End() {
    state_.reset();
}

}  // namespace zelvor

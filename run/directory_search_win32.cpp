// The search on Windows: the listing of the pattern, names taken in the order
// the file system returns them. The wide names are the real ones; each is
// converted to the ANSI code page, in which the game opens the archives named
// in the fat, without best fit: a name that the code page cannot hold exactly
// is reported as such instead of becoming another name ("ā.big" would
// otherwise be read as "a.big"), and told in its own characters to the front
// ends that show UTF-8 (FoundName::text).
#include <windows.h>

#include <string>
#include <string_view>

#include "run/directory_search.h"
#include "run/wide_text_win32.h"

namespace zelvor {

namespace {

FoundName FoundNameOf(std::wstring_view wide) {
    FoundName found;
    found.name = AnsiShownOfWide(wide, found.unheld);
    if (found.unheld == 0) found.slotName = found.name;
    found.text = Utf8OfWide(wide);
    return found;
}

}  // namespace

unsigned SlotCodePage() {
    return GetACP();
}

// Back to the wide name, whose letters the system's table puts in upper case,
// as the file systems compare names.
std::u32string SlotNameKey(std::string_view slotName) {
    std::wstring wide;
    const int bytes = static_cast<int>(slotName.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, slotName.data(), bytes, nullptr, 0);
    if (length > 0) {
        wide.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(CP_ACP, 0, slotName.data(), bytes, wide.data(), length);
        CharUpperBuffW(wide.data(), static_cast<DWORD>(length));
    }
    return std::u32string(wide.begin(), wide.end());
}

struct DirectorySearch::State {
    std::size_t count = 0;  // the matches of a listing walked before this one
    std::unique_ptr<DirectoryListing> listing;
    std::string suffix;
    SystemName pending;  // the match that Next makes current
    bool hasPending = false;
    FoundName current;

    // Moves `pending` on to the next match whose long name has the suffix.
    void FindPending() {
        do {
            hasPending = listing->Next(pending);
        } while (hasPending && !EndsWithIgnoringCase(std::wstring_view(pending), suffix));
    }
};

DirectorySearch::DirectorySearch(FileSystem& files) : files_(files) {}
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Start(const char* pattern) {
    End();
    auto state = std::make_unique<State>();
    std::string_view suffix(pattern);
    if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);
    state->suffix = suffix;
    // The count first, in a walk of its own: a listing cannot be rewound, and
    // the walk that yields the matches stays the one it has always been.
    if (const std::unique_ptr<DirectoryListing> counted = files_.ListDirectory(pattern)) {
        SystemName name;
        while (counted->Next(name)) {
            if (EndsWithIgnoringCase(std::wstring_view(name), suffix)) ++state->count;
        }
    }
    state->listing = files_.ListDirectory(pattern);
    if (state->listing) state->FindPending();
    const bool any = state->hasPending;
    state_ = std::move(state);
    return any;
}

bool DirectorySearch::Next() {
    State& s = *state_;
    s.current = FoundNameOf(s.pending);
    s.FindPending();
    return s.hasPending;
}

const FoundName& DirectorySearch::Current() const {
    return state_->current;
}

const std::string* DirectorySearch::UpcomingName() const {
    return nullptr;
}

std::size_t DirectorySearch::Count() const {
    return state_ ? state_->count : 0;
}

void DirectorySearch::End() {
    state_.reset();
}

}  // namespace zelvor

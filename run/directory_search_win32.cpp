// The search on Windows: FindFirstFileW/FindNextFileW over the pattern, names
// taken in the order the file system returns them. The wide names are the
// real ones; each is converted to the ANSI code page, in which the game opens
// the archives named in the fat, without best fit: a name that the code page
// cannot hold exactly is reported as such instead of becoming another name
// ("ā.big" would otherwise be read as "a.big").
#include <windows.h>

#include <string>
#include <string_view>

#include "run/directory_search.h"
#include "run/wide_text_win32.h"

namespace {

FoundName FoundNameOf(std::wstring_view wide) {
    FoundName found;
    found.name = AnsiShownOfWide(wide, found.unheld);
    if (found.unheld == 0) found.slotName = found.name;
    return found;
}

}  // namespace

unsigned SlotCodePage() {
    return GetACP();
}

struct DirectorySearch::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string suffix;
    WIN32_FIND_DATAW pending{};  // the match that Next makes current
    bool hasPending = false;
    FoundName current;

    ~State() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }

    // Moves `pending` on to the next match whose long name has the suffix.
    void SkipShortNameMatches() {
        while (hasPending && !EndsWithIgnoringCase(std::wstring_view(pending.cFileName), suffix)) {
            hasPending = FindNextFileW(handle, &pending) != 0;
        }
    }
};

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Start(const char* pattern) {
    End();
    auto state = std::make_unique<State>();
    std::string_view suffix(pattern);
    if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);
    state->suffix = suffix;
    const std::wstring widePattern(pattern, pattern + std::string_view(pattern).size());
    state->handle = FindFirstFileW(widePattern.c_str(), &state->pending);
    state->hasPending = state->handle != INVALID_HANDLE_VALUE;
    state->SkipShortNameMatches();
    const bool any = state->hasPending;
    state_ = std::move(state);
    return any;
}

bool DirectorySearch::Next() {
    State& s = *state_;
    s.current = FoundNameOf(s.pending.cFileName);
    s.hasPending = FindNextFileW(s.handle, &s.pending) != 0;
    s.SkipShortNameMatches();
    return s.hasPending;
}

const FoundName& DirectorySearch::Current() const {
    return state_->current;
}

void DirectorySearch::End() {
    state_.reset();
}

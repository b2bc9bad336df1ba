// The search on Windows: the listing of the pattern, names taken in the order
// the file system returns them. The wide names are the real ones; each is
// converted to the ANSI code page, in which the game opens the archives named
// in the fat, without best fit: a name that the code page cannot hold exactly
// is reported as such instead of becoming another name ("ā.big" would
// otherwise be read as "a.big").
#include <windows.h>

#include <string>
#include <string_view>

#include "run/directory_search.h"

namespace {

// `wide` in the ANSI code page, when it converts there and back unchanged.
bool ToAnsiExactly(std::wstring_view wide, std::string& ansi) {
    ansi.clear();
    if (wide.empty()) return true;
    const UINT codePage = GetACP();
    // UTF-8 takes neither the best-fit flag nor the default-character test.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(wide.size());
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    ansi.resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, ansi.data(), size, nullptr,
                            usedDefaultOut) != size ||
        usedDefault) {
        return false;
    }
    std::wstring back(wide.size(), L'\0');
    const int backLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size,
                                               back.data(), wideLength);
    return backLength == wideLength && back == wide;
}

FoundName FoundNameOf(std::wstring_view wide) {
    FoundName found;
    if (ToAnsiExactly(wide, found.name)) {
        found.slotName = found.name;
        return found;
    }
    // Character by character: those the code page holds as they are, the
    // others as "?"; the first of these is the one reported.
    found.name.clear();
    std::string piece;
    for (std::size_t i = 0; i < wide.size();) {
        const bool pair =
            i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
        const std::size_t length = pair ? 2 : 1;
        if (ToAnsiExactly(wide.substr(i, length), piece)) {
            found.name += piece;
        } else {
            found.name += '?';
            if (found.unheld == 0) {
                found.unheld = pair
                                   ? 0x10000 + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u)
                                   : static_cast<char32_t>(wide[i]);
            }
        }
        i += length;
    }
    if (found.unheld == 0) found.unheld = 0xFFFD;  // holds piece by piece, not as a whole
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

void DirectorySearch::End() {
    state_.reset();
}

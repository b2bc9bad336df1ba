// The search on Windows: FindFirstFileA/FindNextFileA over the pattern, names
// taken in the order the file system returns them.
#include <windows.h>

#include <string>

#include "run/directory_search.h"

struct DirectorySearch::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA pending{};  // the match that Next makes current
    bool hasPending = false;
    std::string current;

    ~State() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Start(const char* pattern) {
    End();
    auto state = std::make_unique<State>();
    state->handle = FindFirstFileA(pattern, &state->pending);
    state->hasPending = state->handle != INVALID_HANDLE_VALUE;
    const bool any = state->hasPending;
    state_ = std::move(state);
    return any;
}

bool DirectorySearch::Next() {
    State& s = *state_;
    s.current = s.pending.cFileName;
    s.hasPending = FindNextFileA(s.handle, &s.pending) != 0;
    return s.hasPending;
}

const std::string& DirectorySearch::CurrentName() const {
    return state_->current;
}

void DirectorySearch::End() {
    state_.reset();
}

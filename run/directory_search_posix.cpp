// The search on POSIX systems: every entry of the current directory whose name
// ends in the pattern's suffix, without regard to ASCII letter case, sorted by
// the name with ASCII letters folded to upper case (ties by plain byte order).
// NTFS and Wine return names in that order, so a folder gives the same fat on
// Linux as on Windows. Directories and other non-files are yielded too; the
// archive reader refuses them.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run/directory_search.h"

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                      [](char a, char b) { return UpperAscii(a) == UpperAscii(b); });
}

bool FoldedLess(const std::string& a, const std::string& b) {
    auto folded = [](unsigned char c) { return static_cast<unsigned char>(UpperAscii(c)); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = folded(a[i]), y = folded(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // same letters in another case: plain byte order
}

}  // namespace

struct DirectorySearch::State {
    std::vector<std::string> names;
    std::size_t next = 0;
    std::string current;
};

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::Start(const char* pattern) {
    End();
    std::string_view suffix(pattern);
    if (!suffix.empty() && suffix.front() == '*') suffix.remove_prefix(1);

    DIR* dir = ::opendir(".");
    if (dir == nullptr) return false;
    auto state = std::make_unique<State>();
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (EndsWithIgnoringCase(name, suffix)) state->names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(state->names.begin(), state->names.end(), FoldedLess);
    const bool any = !state->names.empty();
    state_ = std::move(state);
    return any;
}

bool DirectorySearch::Next() {
    state_->current = state_->names[state_->next++];
    return state_->next < state_->names.size();
}

const std::string& DirectorySearch::CurrentName() const {
    return state_->current;
}

void DirectorySearch::End() {
    state_.reset();
}

// The search of the current directory for archives, one implementation per
// platform: FindFirstFileA/FindNextFileA on Windows; on POSIX every entry whose
// name ends in the pattern's suffix (ASCII case ignored), sorted the way NTFS
// and Wine return them.
#pragma once

#include <memory>
#include <string>

class DirectorySearch {
  public:
    DirectorySearch();
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // Begins a search of the current directory for `pattern` ("*" followed by a
    // suffix, such as "*.big"). Returns whether at least one name matches.
    bool Start(const char* pattern);
    // Makes the next match the current one; returns whether another follows it.
    bool Next();
    // The bare name of the current match.
    const std::string& CurrentName() const;
    // Ends the search and frees what it holds (also done by the destructor).
    void End();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

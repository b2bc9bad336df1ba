// The progress line of a run over the folder, drawn on the error stream when
// it is a terminal: the archive being read, its entries so far and its number
// among the matches of the folder ("data.big: 5120 entries [37/99]"). It is
// cut to the terminal's width, never wraps, and is erased before any other
// line is written there and when it is destroyed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_observer.h"

namespace zelvor {

class ProgressLine {
  public:
    // Draws nothing unless `terminal` (that `err` is a terminal).
    ProgressLine(std::FILE* err, bool terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The folder has `count` matches; match `number` (from 1) is looked at.
    void SetPosition(std::size_t number, std::size_t count);
    // A new label, the count of entries back at 0; an empty one erases the line.
    void SetLabel(const std::string& text);
    // One more entry of the archive (called once per entry: cheap).
    void CountEntry();
    // Clears the line, if one is drawn, for another line to be written.
    void Erase();

  private:
    void Draw();
    std::size_t Room();

    std::FILE* err_;
    bool terminal_;
    std::string label_;
    std::uint64_t entryCount_ = 0;  // entries of the current archive so far
    bool countShown_ = false;       // whether the line has shown a count for this archive
    std::size_t number_ = 0;        // of the match looked at; 0: not known
    std::size_t count_ = 0;         // matches of the folder
    std::size_t width_ = 0;         // columns the drawn line covers; 0: none drawn
    std::optional<std::size_t> terminalWidth_;  // when known
    std::chrono::steady_clock::time_point lastDraw_;
};

// The observer of a run whose progress `line` shows: it tells the line the
// number of each match out of the folder's, and passes everything on to
// `inner`.
class ProgressObserver : public RunObserverWrapper {
  public:
    ProgressObserver(ProgressLine& line, RunObserver& inner)
        : RunObserverWrapper(inner), line_(line) {}

    void MatchesFound(std::size_t count) override;
    void MatchTaken(std::size_t number) override;

  private:
    ProgressLine& line_;
    std::size_t count_ = 0;
};

}  // namespace zelvor

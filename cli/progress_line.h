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
class ProgressObserver : public RunObserver {
  public:
    ProgressObserver(ProgressLine& line, RunObserver& inner) : line_(line), inner_(inner) {}

    void MatchesFound(std::size_t count) override;
    void MatchTaken(std::size_t number) override;
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override;
    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override;
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void ArchiveLeftOut(const std::string& name) override;
    void RecordAdded(const FatRecord& record, std::string_view entryName) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t entriesLeftOut) override;
    void TableComplete(const FatTable& table) override;
    void RunEnding(RunOutcome outcome) override;
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;

  private:
    ProgressLine& line_;
    RunObserver& inner_;
    std::size_t count_ = 0;
};

}  // namespace zelvor

#include "cli/run_summary.h"

#include "cli/printable.h"

namespace zelvor {

void RunCounter::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                             const BigArchive& archive) {
    ++tally_.archivesRead;
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    archives_.back() = {name, std::string(slotName), archive.entries.size()};
    matchNames_.push_back(name);
}

void RunCounter::ArchiveRefused(const std::string& name, const std::string&, const FormatDetail&) {
    ++tally_.archivesRefused;
    matchNames_.push_back(name);
}

void RunCounter::ArchiveLeftOut(const std::string& name) {
    tally_.archivesLeftOut.push_back(name);
    matchNames_.push_back(name);
}

void RunCounter::DuplicateRefused(int slot, std::uint32_t, const FatRecord& record,
                                  std::string_view) {
    ++tally_.duplicates;
    pairs_.Refused(slot, record);
}

void RunCounter::EntryUnsupported(int, std::uint32_t, std::string_view, const std::string&) {
    ++tally_.unsupported;
}

void RunCounter::ArchiveCutShort(int, std::uint32_t, std::uint32_t entriesLeftOut) {
    tally_.entriesSkipped += entriesLeftOut;
}

void RunCounter::TableComplete(const FatTable& table) {
    tally_.records = table.recordList().size();
    pairs_.Complete(table);
}

std::vector<std::string> RunCounter::DuplicatePairLines() const {
    std::vector<PairArchive> archives;
    for (const Archive& archive : archives_) archives.push_back({archive.name, archive.entries});
    return DuplicateAccount(pairs_.pairs(), archives, matchNames_);
}

namespace {

std::string Counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string SummaryText(const RunTally& tally, RunOutcome outcome) {
    std::string text = "Summary: " + Counted(tally.archivesRead, "archive", "archives") +
                       " read, " + std::to_string(tally.archivesRefused) + " refused, " +
                       std::to_string(tally.archivesLeftOut.size()) + " left out after the 99th\n";
    text += "Summary: ";
    if (outcome == RunOutcome::FatWritten && tally.records) {
        text += Counted(*tally.records, "record", "records") + " written to fifa.fat";
    } else {
        text += "no fat written";
    }
    text += "; left out: " + Counted(tally.duplicates, "duplicate", "duplicates") + ", " +
            Counted(tally.unsupported, "unsupported file", "unsupported files") + ", " +
            Counted(tally.entriesSkipped, "entry", "entries") + " after a Cancel\n";
    for (const std::string& name : tally.archivesLeftOut) {
        text += "Summary: left out after the 99th archive: " + Printable(name) + "\n";
    }
    return text;
}

}  // namespace zelvor

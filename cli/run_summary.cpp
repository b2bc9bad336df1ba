#include "cli/run_summary.h"

#include "cli/printable.h"

namespace zelvor {

void RunCounter::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                             const BigHeader&) {
    ++tally_.archivesRead;
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    archives_.back() = {name, std::string(slotName)};
}

void RunCounter::ArchiveRefused(const std::string&, const std::string&, const FormatDetail&) {
    ++tally_.archivesRefused;
}

void RunCounter::ArchiveLeftOut(const std::string& name) {
    tally_.archivesLeftOut.push_back(name);
}

void RunCounter::DuplicateRefused(int slot, std::uint32_t, const FatRecord&, std::string_view,
                                  const FatRecord& kept) {
    ++tally_.duplicates;
    pairs_.Refused(slot, kept.archiveIndex);
}

void RunCounter::EntryUnsupported(int, std::uint32_t, std::string_view, const std::string&) {
    ++tally_.unsupported;
}

void RunCounter::ArchiveCutShort(int, std::uint32_t, std::uint32_t entriesLeftOut) {
    tally_.entriesSkipped += entriesLeftOut;
}

void RunCounter::TableComplete(const FatTable& table) {
    tally_.records = table.recordList().size();
    pairs_.Complete();
}

std::vector<std::string> RunCounter::DuplicatePairLines() const {
    std::vector<std::string> lines;
    for (const DuplicatePair& pair : pairs_.pairs()) {
        lines.push_back(DuplicatePairText(pair, ArchiveName(pair.lost), ArchiveName(pair.kept),
                                          SlotName(pair.lost)));
    }
    return lines;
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

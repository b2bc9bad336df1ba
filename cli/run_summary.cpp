#include "cli/run_summary.h"

#include "cli/printable.h"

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

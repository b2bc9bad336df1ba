/*
 * Turns the events of a run into counts and names, and those into the text shown at the end. The
 * observer methods fill the tally, a list of archives indexed by slot and the sums of unsupported
 * entries; the line builders only read them. An archive has to be told as read before its name is
 * asked for by slot, and the record count exists only once the table is complete.
 */
#include "cli/run_summary.h"

#include <algorithm>

#include "cli/printable.h"
#include "formats/ascii_case.h"
#include "formats/fat_keys.h"
#include "run/system_names.h"

namespace zelvor {

void RunCounter::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                             const BigHeader& archive) {
    ++tally_.archivesRead;
    // Slots must come in rising order: resizing to slot + 1 makes back() the element of this slot,
    // so slot 3 gives four elements, but a lower slot coming later would drop those above it.
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    // A negative entry count is stored as 0, since the cast would turn it into a huge number.
    archives_.back() = {name, std::string(slotName),
                        static_cast<std::size_t>(std::max(archive.entryCount, 0))};
    matchNames_.push_back(name);
}

// The names of refused and left-out matches come as text: among the names
// of read archives they are the names as the run opens them.
void RunCounter::ArchiveRefused(const std::string& name, const std::string&, const FormatDetail&) {
    ++tally_.archivesRefused;
    matchNames_.push_back(SystemNameOf(name).value_or(name));
}

void RunCounter::ArchiveLeftOut(const std::string& name) {
    tally_.archivesLeftOut.push_back(name);
    matchNames_.push_back(SystemNameOf(name).value_or(name));
}

void RunCounter::DuplicateRefused(int slot, std::uint32_t, const FatRecord&, std::string_view,
                                  const FatRecord& kept) {
    ++tally_.duplicates;
    pairs_.Refused(slot, kept.archiveIndex);
}

void RunCounter::EntryUnsupported(int slot, std::uint32_t, std::string_view entryName,
                                  const std::string&) {
    ++tally_.unsupported;
    // Only the last sum is looked at, so the entries of one archive must come in one run; a return
    // to an earlier slot would start a second sum for it.
    if (unsupported_.empty() || unsupported_.back().slot != slot)
        unsupported_.push_back({slot, 0, {}});
    Unsupported& sum = unsupported_.back();
    ++sum.count;
    std::string extension = AsciiLowered(ExtensionOf(entryName));
    const auto same = std::find_if(sum.byExtension.begin(), sum.byExtension.end(),
                                   [&](const auto& counted) { return counted.first == extension; });
    if (same != sum.byExtension.end()) {
        ++same->second;
    } else if (sum.byExtension.size() < kExtensionsTold) {
        sum.byExtension.emplace_back(std::move(extension), 1);
    } else {
        // An entry with a ninth extension lands here, while the eight already held go on counting
        // under their own names.
        ++sum.otherExtensions;
    }
}

void RunCounter::ArchiveCutShort(int, std::uint32_t, std::uint32_t entriesLeftOut) {
    tally_.entriesSkipped += entriesLeftOut;
}

void RunCounter::TableComplete(const FatTable& table) {
    tally_.records = table.recordList().size();
    pairs_.Complete();
}

std::vector<std::string> RunCounter::DuplicatePairLines() const {
    std::vector<PairArchive> archives;
    // Pushed in slot order, so that an archive's position here is the slot number given to pairs_.
    for (const Archive& archive : archives_) archives.push_back({archive.name, archive.entries});
    return DuplicateAccount(pairs_.pairs(), archives, matchNames_);
}

std::vector<std::string> RunCounter::UnsupportedLines() const {
    std::vector<std::string> lines;
    for (const Unsupported& sum : unsupported_) {
        std::string line = Printable(ArchiveName(sum.slot)) + ": " + std::to_string(sum.count) +
                           (sum.count == 1 ? " entry" : " entries") + " of no supported type (";
        for (std::size_t i = 0; i < sum.byExtension.size(); ++i) {
            const auto& [extension, count] = sum.byExtension[i];
            if (i > 0) line += ", ";
            line += (extension.empty() ? std::string("no extension") : Printable(extension)) + " " +
                    std::to_string(count);
        }
        if (sum.otherExtensions > 0) {
            line += ", other extensions " + std::to_string(sum.otherExtensions);
        }
        lines.push_back(line + "), left out");
    }
    return lines;
}

std::string RunCounter::KeptText(int slot, int keptSlot) const {
    // Without a different, known archive to name, the text falls back to the asking one. The range
    // is tested before ArchiveName, which indexes without a check.
    if (keptSlot == slot || keptSlot < 0 ||
        static_cast<std::size_t>(keptSlot) >= archives_.size()) {
        return "the fat keeps this name from an earlier entry of \"" +
               Printable(ArchiveName(slot)) + "\"";
    }
    return "the fat keeps this name from \"" + Printable(ArchiveName(keptSlot)) + "\"";
}

std::string LeftOutText(const std::string& name) {
    return PrintableUtf8(name) + " (after the 99th archive)";
}

namespace {

std::string Counted(std::uint64_t count, const char* one, const char* many) {
    // Zero takes the plural: "0 records", but "1 record".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string SummaryText(const RunTally& tally, RunOutcome outcome, bool namesLeftOut) {
    std::string text = "Summary: " + Counted(tally.archivesRead, "archive", "archives") +
                       " read, " + std::to_string(tally.archivesRefused) + " refused, " +
                       std::to_string(tally.archivesLeftOut.size()) + " left out after the 99th\n";
    text += "Summary: ";
    // The record count is empty until TableComplete, so it is tested before it is read; an outcome
    // without a count is told as no fat written.
    if (outcome == RunOutcome::FatWritten && tally.records) {
        text += Counted(*tally.records, "record", "records") + " written to fifa.fat";
    } else {
        text += "no fat written";
    }
    text += "; left out: " + Counted(tally.duplicates, "duplicate", "duplicates") + ", " +
            Counted(tally.unsupported, "unsupported file", "unsupported files") + ", " +
            Counted(tally.entriesSkipped, "entry", "entries") + " after a Cancel\n";
    // The number left out is in the first line either way; only the names depend on the flag.
    if (!namesLeftOut) return text;
    for (const std::string& name : tally.archivesLeftOut) {
        text += "Summary: left out after the 99th archive: " + PrintableUtf8(name) + "\n";
    }
    return text;
}

}  // namespace zelvor

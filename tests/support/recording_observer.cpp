/*
 * Turns each callback of a run into one line of text appended to a shared list, so that a test can
 * compare a whole run, order included, with a list of strings. Lines start with a word or two for
 * the kind of call, which is what the filter goes by. Failed writes also leave their system error
 * in a second list. The functions at the end give enum values the spelling used in those lines.
 */
#include "tests/support/recording_observer.h"

#include <algorithm>
#include <cstring>

#include "formats/fat_keys.h"
#include "run/regeneration.h"

namespace zelvor {

namespace {

// Place(3, 12) gives "3:12", the form in which the lines name an entry of an archive.
std::string Place(int slot, std::uint32_t entryIndex) {
    return std::to_string(slot) + ":" + std::to_string(entryIndex);
}

}  // namespace

// Copies the calls that match none of the kinds, in their old order; the recorded list itself
// stays as it is. An empty list of kinds keeps everything.
std::vector<std::string> RecordingObserver::CallsWithout(
    const std::vector<std::string>& kinds) const {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        bool left = false;
        // The added space makes a kind match whole words only: "re" drops neither "read" nor
        // "record" lines. The line of a complete table has a comma after its first word, so it is
        // dropped by "complete," and not by "complete".
        for (const std::string& kind : kinds) left = left || call.starts_with(kind + " ");
        if (!left) kept.push_back(call);
    }
    return kept;
}

void RecordingObserver::MatchesFound(std::size_t count) {
    calls.push_back("found " + std::to_string(count));
}

void RecordingObserver::MatchTaken(std::size_t number) {
    calls.push_back("taken " + std::to_string(number));
}

void RecordingObserver::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                                    const BigHeader& archive) {
    // A header with a negative entry count is recorded with 0 entries.
    calls.push_back("read " + std::to_string(slot) + " " + name + " as " + std::string(slotName) +
                    ", " + std::to_string(std::max(archive.entryCount, 0)));
}

// Makes one line for the whole batch, with the names in order; an empty batch still leaves a line
// that ends at the colon.
void RecordingObserver::EntriesRead(int slot, std::size_t first,
                                    std::span<const BigEntry> entries) {
    std::string call = "entries " + std::to_string(slot) + " from " + std::to_string(first) + ":";
    for (const BigEntry& entry : entries) {
        // The length is bounded by the field's size, so a name that fills the field without a
        // terminating zero is not read past its end.
        call += " " + std::string(entry.name, ::strnlen(entry.name, sizeof entry.name));
        if (entry.compressed != 0)
            call += " (compressed, " + std::to_string(entry.unpackedSize) + ")";
    }
    calls.push_back(call);
}

void RecordingObserver::ArchiveRefused(const std::string& name, const std::string& reason,
                                       const FormatDetail& detail) {
    calls.push_back("refused " + name + ": " + reason +
                    (detail.why.empty() ? "" : " (" + detail.why + ")"));
}

void RecordingObserver::ArchiveLeftOut(const std::string& name) {
    calls.push_back("left out " + name);
}

// Computes the keys again from the entry's name and marks the line if the record carries different
// ones. A name without a type code counts as different too. The bucket is checked with the
// record's own hash, which by then is known to equal the name's.
void RecordingObserver::RecordAdded(const FatRecord& record, std::string_view entryName) {
    const std::optional<std::uint32_t> typeCode = TypeCodeOf(entryName);
    const bool keys = typeCode && record.nameHash == NameHash(entryName) &&
                      record.bucket == BucketOf(record.nameHash, *typeCode);
    calls.push_back("record " + Place(record.archiveIndex, record.entryIndex) + " " +
                    std::string(entryName) + (keys ? "" : " (other keys)"));
}

// The refused entry is placed by the slot and index passed in, the kept one by the fields of its
// record.
void RecordingObserver::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord&,
                                         std::string_view entryName, const FatRecord& kept) {
    calls.push_back("duplicate " + Place(slot, entryIndex) + " " + std::string(entryName) +
                    ", kept " + Place(kept.archiveIndex, kept.entryIndex));
}

void RecordingObserver::EntryUnsupported(int slot, std::uint32_t entryIndex,
                                         std::string_view entryName, const std::string& reason) {
    calls.push_back("unsupported " + Place(slot, entryIndex) + " " + std::string(entryName) + ": " +
                    reason);
}

void RecordingObserver::ArchiveCutShort(int slot, std::uint32_t entryIndex,
                                        std::uint32_t entriesLeftOut) {
    calls.push_back("cut " + Place(slot, entryIndex) + ", " + std::to_string(entriesLeftOut) +
                    " left out");
}

void RecordingObserver::TableComplete(const FatTable& table) {
    calls.push_back("complete, " + std::to_string(table.recordList().size()) + " records");
}

void RecordingObserver::RunEnding(RunOutcome outcome) {
    calls.push_back("ending " + OutcomeText(outcome));
}

void RecordingObserver::FatNotWritten(const std::string& message, const FormatDetail& detail) {
    calls.push_back("not written: " + message + " (" + detail.why + ")");
    // Each call adds one line and one error, so errors[i] belongs to the i-th "not written" line.
    errors.push_back(detail.systemError);
}

void RecordingObserver::MessageComing(MessageKind kind) {
    calls.push_back("message " + KindText(kind));
}

// There is no default case, so a compiler that checks switches over enums can report an enumerator
// without a text. A value outside the enum gives "?".
std::string OutcomeText(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::FatWritten:
            return "FatWritten";
        case RunOutcome::NothingRead:
            return "NothingRead";
        case RunOutcome::WriteFailed:
            return "WriteFailed";
        case RunOutcome::OutOfMemory:
            return "OutOfMemory";
    }
    return "?";
}

// These texts follow "message " in a line, so a refusal's message reads "message refused" and
// stays distinct from the "refused NAME" line of the archive itself.
std::string KindText(MessageKind kind) {
    switch (kind) {
        case MessageKind::Duplicate:
            return "duplicate";
        case MessageKind::Unsupported:
            return "unsupported";
        case MessageKind::Refused:
            return "refused";
        case MessageKind::Capacity:
            return "capacity";
        case MessageKind::NothingRead:
            return "nothing read";
        case MessageKind::WriteFailed:
            return "write failed";
        case MessageKind::OutOfMemory:
            return "out of memory";
        case MessageKind::Complete:
            return "complete";
    }
    return "?";
}

}  // namespace zelvor

#include "cli/command_support.h"

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/format_error.h"

std::uint64_t KeyOf(std::uint32_t bucket, std::uint32_t nameHash) {
    return (std::uint64_t{bucket} << 32) | nameHash;
}

std::uint64_t KeyOf(const FatRecord& record) {
    return KeyOf(record.bucket, record.nameHash);
}

void PrintLine(const CommandContext& context, std::string_view line) {
    WriteText(context.out, line);
    WriteText(context.out, "\n");
}

RunOutcome ObserveDryRun(const CommandContext& context, RunObserver& observer) {
    AnsweringView view(context.answer);
    const RunOutcome outcome = RunWithoutWriting(view, observer);
    if (outcome == RunOutcome::OutOfMemory) {
        throw CommandFailure{"out of memory", kExitOutOfMemory};
    }
    return outcome;
}

FatReader OpenFatFor(const std::string& path) {
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) {
        throw CommandFailure{path + ": a name that the ANSI code page cannot hold", kExitNoFat};
    }
    try {
        return FatReader(filePath->c_str());
    } catch (const FormatError& error) {
        throw CommandFailure{error.message(), kExitNoFat};
    }
}

std::span<const FatRecord> NextRecords(FatReader& fat) {
    try {
        return fat.Next();
    } catch (const FormatError& error) {
        throw CommandFailure{error.message(), kExitNoFat};
    }
}

void PutRecord(Json& json, std::string_view slotName, const FatRecord& record,
               const EntryLookup& lookup) {
    json["slot"] = record.archiveIndex;
    PutText(json, "archive", slotName);
    json["entry"] = record.entryIndex;
    json["unpacked_size"] = record.unpackedSize;
    json["compressed"] = record.compressed != 0;
    json["entry_state"] = std::string(EntryStateName(lookup.state));
    if (lookup.state != EntryState::NoSuchEntry && lookup.state != EntryState::ArchiveNotRead) {
        PutText(json, "entry_name", lookup.name);
    }
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

/*
 * Gives the commands one way to print, to run a dry run, to read the fat and to build JSON. A fat
 * is opened with OpenFatFor, then drained through NextRecords until it returns an empty span. Both
 * turn a FormatError into a CommandFailure, so a command sees one kind of failure with its exit
 * status.
 */
#include "cli/command_support.h"

#include <cstdio>

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/display_width.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/code_point_text.h"
#include "formats/format_error.h"
#include "run/system_names.h"

namespace zelvor {

std::uint64_t KeyOf(std::uint32_t bucket, std::uint32_t nameHash) {
    // The bucket is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Bucket 2 with hash 5 gives 0x200000005, so two different pairs cannot share a key.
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
    // Declared first because the view and the observer below both refer to it, and locals are
    // destroyed in reverse order.
    ProgressLine progress(context.err, context.errIsTerminal);
    AnsweringView view(context.answer, &progress);
    ProgressObserver observed(progress, observer);
    const RunOutcome outcome = DryRunRegeneration(view, observed, *context.files);
    if (outcome == RunOutcome::OutOfMemory) {
        throw CommandFailure{"out of memory", kExitOutOfMemory};
    }
    return outcome;
}

FatReader OpenFatFor(const std::string& path) {
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) throw CommandFailure{PrintableUtf8(path) + ": not a valid name", kExitNoFat};
    try {
        return FatReader(filePath->c_str(), FileSystem::Utf8Paths());
    } catch (const FormatError& error) {
        const std::string& why = error.detail().why;
        throw CommandFailure{error.message() + (why.empty() ? "" : " (" + why + ")"), kExitNoFat};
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
    json["hash"] = record.nameHash;
    json["bucket"] = record.bucket;
    json["slot"] = record.archiveIndex;
    PutSlotText(json, "archive", slotName);
    json["entry"] = record.entryIndex;
    json["unpacked_size"] = record.unpackedSize;
    json["compressed"] = record.compressed != 0;
    json["entry_state"] = std::string(EntryStateName(lookup.state));
    // In these two states there is no entry to name, so the key is left out.
    if (lookup.state != EntryState::NoSuchEntry && lookup.state != EntryState::ArchiveNotRead) {
        PutText(json, "entry_name", lookup.name);
    }
}

Json DetailJson(const FormatDetail& detail) {
    Json json = Json::object();
    if (!detail.why.empty()) PutText(json, "why", detail.why);
    // Zero is a real offset and a real entry index, so only a negative value counts as unknown.
    if (detail.offset >= 0) json["offset"] = detail.offset;
    if (detail.entry >= 0) json["entry"] = detail.entry;
    if (!detail.expected.empty()) PutText(json, "expected", detail.expected);
    if (!detail.found.empty()) PutText(json, "found", detail.found);
    if (detail.systemError != 0) json["system_error"] = detail.systemError;
    return json;
}

std::string Padded(std::string text, std::size_t width) {
    const std::size_t shown = DisplayWidth(text);
    // The test also keeps the unsigned subtraction from wrapping: 3 columns padded to 5 gain 2
    // spaces, while 7 columns come back uncut.
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

}  // namespace zelvor

#include "cli/command_support.h"

#include "cli/answering_view.h"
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

int Fail(const CommandContext& context, std::string_view command, std::string_view text,
         int status) {
    if (context.json) {
        Json json;
        json["type"] = "error";
        json["command"] = std::string(command);
        PutText(json, "text", text);
        json["status"] = status;
        WriteJsonLine(context.out, json);
    } else {
        WriteText(context.err,
                  "zelvor-cli: " + std::string(command) + ": " + Printable(text) + "\n");
        std::fflush(context.err);
    }
    return status;
}

RunOutcome ObserveDryRun(const CommandContext& context, std::string_view command,
                         RunObserver& observer) {
    AnsweringView view(context.answer);
    const RunOutcome outcome = RunWithoutWriting(view, observer);
    if (outcome == RunOutcome::OutOfMemory) {
        throw CommandFailed{Fail(context, command, "out of memory", kExitOutOfMemory)};
    }
    return outcome;
}

FatReader OpenFatFor(const CommandContext& context, std::string_view command,
                     const std::string& path) {
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) {
        throw CommandFailed{Fail(
            context, command, path + ": a name that the ANSI code page cannot hold", kExitNoFat)};
    }
    try {
        return FatReader(filePath->c_str());
    } catch (const FormatError& error) {
        throw CommandFailed{Fail(context, command, error.message(), kExitNoFat)};
    }
}

void ForEachRecord(const CommandContext& context, std::string_view command, FatReader& fat,
                   const std::function<void(std::uint32_t, const FatRecord&)>& each) {
    std::uint32_t index = 0;
    try {
        for (auto chunk = fat.Next(); !chunk.empty(); chunk = fat.Next()) {
            for (const FatRecord& record : chunk) each(index++, record);
        }
    } catch (const FormatError& error) {
        throw CommandFailed{Fail(context, command, error.message(), kExitNoFat)};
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

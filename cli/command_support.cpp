#include "cli/command_support.h"

#include <cstdio>

#include "cli/answering_view.h"
#include "cli/colour.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/format_error.h"
#include "run/system_names.h"

std::uint64_t KeyOf(const FatRecord& record) {
    return (std::uint64_t{record.bucket} << 32) | record.nameHash;
}

void PrintLine(const CommandContext& context, std::string_view line) {
    WriteText(context.out, std::string(line) + "\n");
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
        WriteText(context.err, ErrorCaption("zelvor-cli: " + std::string(command), context.colour) +
                                   ": " + Printable(text) + "\n");
        std::fflush(context.err);
    }
    return status;
}

DryRun DryRunFor(const CommandContext& context, std::string_view command) {
    AnsweringView view(context.answer);
    DryRun run = DryRunRegeneration(view);
    if (run.outcome == RunOutcome::OutOfMemory) {
        throw CommandFailed{Fail(context, command, "out of memory", kExitOutOfMemory)};
    }
    return run;
}

FatRead ReadFatFor(const CommandContext& context, std::string_view command,
                   const std::string& path) {
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) {
        // The name as the code page can show it, "?" for each character it
        // lacks, and the first of these.
        char32_t unheld = 0;
        const std::string shown = SystemNameShown(path, unheld);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unheld));
        throw CommandFailed{Fail(
            context, command, shown + ": a name that the ANSI code page cannot hold (" + code + ")",
            kExitNoFat)};
    }
    try {
        FatRead read;
        read.path = *filePath;
        read.bytes = ReadFatBytes(filePath->c_str());
        read.fat =
            ParseFat(read.bytes, read.path);  // its records too: a damaged one is refused here
        return read;
    } catch (const FormatError& error) {
        throw CommandFailed{Fail(context, command, error.message(), kExitNoFat)};
    }
}

FatFile FatOf(const DryRun& run) {
    if (run.fat.empty()) return FatFile{};
    return ParseFat(run.fat, "the new fat");
}

void PutRecord(Json& json, const FatFile& fat, const FatRecord& record,
               const FolderArchives& folder) {
    const EntryLookup lookup = folder.LookUp(fat, record);
    json["slot"] = record.archiveIndex;
    PutText(json, "archive", fat.SlotName(record.archiveIndex));
    json["entry"] = record.entryIndex;
    json["unpacked_size"] = record.unpackedSize;
    json["compressed"] = record.compressed != 0;
    json["entry_state"] = std::string(EntryStateName(lookup.state));
    if (lookup.state != EntryState::NoSuchEntry && lookup.state != EntryState::ArchiveNotRead) {
        PutText(json, "entry_name", lookup.name);
    }
}

std::string Padded(std::string text, std::size_t width) {
    // Characters, not bytes: the text is UTF-8 (continuation bytes are 10xxxxxx).
    std::size_t shown = 0;
    for (const char c : text) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

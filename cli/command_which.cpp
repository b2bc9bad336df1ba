// which NAME...: for each name its keys and the record of fifa.fat that serves
// it, or why none does.
#include <optional>
#include <string>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/printable.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"
#include "run/system_names.h"

namespace {

struct Answer {
    std::uint32_t hash = 0;
    std::optional<std::uint32_t> typeCode, bucket;
    std::string unsupported;            // TypeCodeOf's text, when it refuses the name
    std::optional<std::size_t> record;  // the record that serves the name
};

Answer Look(const std::string& name, const FatFile& fat) {
    Answer answer;
    answer.hash = NameHash(name);
    try {
        answer.typeCode = TypeCodeOf(name);
    } catch (const FormatError& error) {
        answer.unsupported = error.message();
        return answer;
    }
    answer.bucket = BucketOf(answer.hash, *answer.typeCode);
    for (std::size_t k = 0; k < fat.records.size(); ++k) {
        if (fat.records[k].nameHash == answer.hash && fat.records[k].bucket == *answer.bucket) {
            answer.record = k;
            break;
        }
    }
    return answer;
}

void PrintJson(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const FolderArchives& folder) {
    Json json;
    json["type"] = "which";
    PutText(json, "name", name);
    json["hash"] = answer.hash;
    json["type_code"] = answer.typeCode ? Json(*answer.typeCode) : Json(nullptr);
    json["bucket"] = answer.bucket ? Json(*answer.bucket) : Json(nullptr);
    json["served"] = answer.record.has_value();
    if (!answer.unsupported.empty()) PutText(json, "reason", answer.unsupported);
    if (answer.typeCode && !answer.record) json["reason"] = "not in the fat";
    if (answer.record) {
        Json served;
        served["index"] = *answer.record;
        PutRecord(served, fat, fat.records[*answer.record], folder);
        json["record"] = served;
    }
    WriteJsonLine(context.out, json);
}

void PrintText(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const FolderArchives& folder) {
    std::string line = Printable(name) + ": hash " + Hex32(answer.hash);
    if (!answer.typeCode) {
        PrintLine(context, line + "; " + Printable(answer.unsupported));
        return;
    }
    line += ", type code " + std::to_string(*answer.typeCode) + ", bucket " +
            std::to_string(*answer.bucket);
    if (!answer.record) {
        PrintLine(context, line + "; not in fifa.fat");
        return;
    }
    const FatRecord& record = fat.records[*answer.record];
    line += "; record " + std::to_string(*answer.record) + ": " +
            Printable(fat.SlotName(record.archiveIndex)) + ", entry " +
            std::to_string(record.entryIndex) + ", unpacked " +
            std::to_string(record.unpackedSize) +
            (record.compressed ? ", compressed" : ", not compressed");
    const EntryLookup lookup = folder.LookUp(fat, record);
    switch (lookup.state) {
        case EntryState::Matches:
        case EntryState::OtherData:
            if (lookup.name != name) {
                line += " (the entry there is " + Printable(lookup.name) + ", with the same keys)";
            }
            if (lookup.state == EntryState::OtherData) line += " [other size or compression now]";
            break;
        case EntryState::OtherKeys:
            line += " [the entry is " + Printable(lookup.name) + " now]";
            break;
        case EntryState::NoSuchEntry:
            line += " [no such entry now]";
            break;
        case EntryState::ArchiveNotRead:
            line += " [archive not read]";
            break;
    }
    PrintLine(context, line);
}

}  // namespace

int WhichCommand(const CommandContext& context) {
    const FatFile fat = ReadFatFor(context, "which", kFatPath).fat;
    const DryRun run = DryRunFor(context, "which");
    const FolderArchives folder(run);
    int status = kExitOk;
    for (const std::string& operand : context.operands) {
        // Names in archives are bytes of the ANSI code page on Windows; a
        // character that it lacks is looked up, and shown, as "?".
        const std::optional<std::string> held = SystemNameOf(operand);
        char32_t unheld = 0;
        const std::string name = held ? *held : SystemNameShown(operand, unheld);
        const Answer answer = Look(name, fat);
        if (!answer.record) status = kExitNotServed;
        if (context.json) {
            PrintJson(context, name, answer, fat, folder);
        } else {
            PrintText(context, name, answer, fat, folder);
        }
    }
    return status;
}

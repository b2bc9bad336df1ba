// which NAME...: for each name its keys and the record of fifa.fat that serves
// it, or why none does.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
    std::string unsupported;              // TypeCodeOf's text, when it refuses the name
    std::optional<std::uint32_t> record;  // the index of the record that serves the name
    FatRecord served;                     // that record
};

// The keys of `name`, before the fat is read.
Answer Keys(const std::string& name) {
    Answer answer;
    answer.hash = NameHash(name);
    try {
        answer.typeCode = TypeCodeOf(name);
    } catch (const FormatError& error) {
        answer.unsupported = error.message();
        return answer;
    }
    answer.bucket = BucketOf(answer.hash, *answer.typeCode);
    return answer;
}

void PrintJson(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const EntryLookup& lookup) {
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
        PutRecord(served, fat.SlotName(answer.served.archiveIndex), answer.served, lookup);
        json["record"] = served;
    }
    WriteJsonLine(context.out, json);
}

void PrintText(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const EntryLookup& lookup) {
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
    const FatRecord& record = answer.served;
    line += "; record " + std::to_string(*answer.record) + ": " +
            Printable(fat.SlotName(record.archiveIndex)) + ", entry " +
            std::to_string(record.entryIndex) + ", unpacked " +
            std::to_string(record.unpackedSize) +
            (record.compressed ? ", compressed" : ", not compressed");
    if ((lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData) &&
        lookup.name != name) {
        line += " (the entry there is " + Printable(lookup.name) + ", with the same keys)";
    }
    if (const std::string note = EntryStateNote(lookup); !note.empty()) line += " " + note;
    PrintLine(context, line);
}

}  // namespace

int WhichCommand(const CommandContext& context) {
    std::vector<std::string> names;
    std::vector<Answer> answers;
    names.reserve(context.operands.size());
    answers.reserve(context.operands.size());
    // The names by their keys: the fat is read once, whatever their number.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey;
    for (const std::string& operand : context.operands) {
        // Names in archives are bytes of the ANSI code page on Windows; a
        // character that it lacks is looked up, and shown, as "?".
        const std::optional<std::string> held = SystemNameOf(operand);
        char32_t unheld = 0;
        names.push_back(held ? *held : SystemNameShown(operand, unheld));
        answers.push_back(Keys(names.back()));
        const Answer& answer = answers.back();
        if (answer.bucket) byKey[KeyOf(*answer.bucket, answer.hash)].push_back(answers.size() - 1);
    }

    FatReader fat = OpenFatFor(kFatPath);
    ForEachRecord(fat, [&](std::uint32_t index, const FatRecord& record) {
        if (byKey.empty()) return;
        const auto found = byKey.find(KeyOf(record));
        if (found == byKey.end()) return;
        // The first record with the keys serves them.
        for (const std::size_t k : found->second) {
            answers[k].record = index;
            answers[k].served = record;
        }
        byKey.erase(found);
    });

    FolderArchives folder{FolderArchives::OnlyWanted{}};
    for (const Answer& answer : answers) {
        if (answer.record)
            folder.Want(fat.head().SlotName(answer.served.archiveIndex), answer.served.entryIndex);
    }
    ObserveDryRun(context, folder);

    int status = kExitOk;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        const Answer& answer = answers[k];
        EntryLookup lookup;
        if (answer.record) {
            const FatRecord& record = answer.served;
            lookup = folder.LookUp(folder.ArchiveNamed(fat.head().SlotName(record.archiveIndex)),
                                   record);
        } else {
            status = kExitNotServed;
        }
        if (context.json) {
            PrintJson(context, names[k], answer, fat.head(), lookup);
        } else {
            PrintText(context, names[k], answer, fat.head(), lookup);
        }
    }
    return status;
}

// list [FAT]: the slots and records of a fat (fifa.fat unless named), each
// record with the name of its entry wherever the archive that a run reads into
// that slot still has, in that place, an entry with the record's keys.
#include <string>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/printable.h"

namespace {

// What the name column shows for an entry that is not the record's.
std::string NameText(const EntryLookup& lookup) {
    switch (lookup.state) {
        case EntryState::Matches:
            return Printable(lookup.name);
        case EntryState::OtherData:
            return Printable(lookup.name) + " [other size or compression now]";
        case EntryState::OtherKeys:
            return "[the entry is " + Printable(lookup.name) + " now]";
        case EntryState::NoSuchEntry:
            return "[no such entry now]";
        case EntryState::ArchiveNotRead:
            return "[archive not read]";
    }
    return "";
}

void PrintText(const CommandContext& context, const std::string& path, std::size_t size,
               const FatFile& fat, const FolderArchives& folder) {
    int used = 0;
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) used += fat.SlotUnused(slot) ? 0 : 1;
    PrintLine(context, Printable(path) + ": " + std::to_string(size) + " bytes, " +
                           std::to_string(used) + " archive slots named, " +
                           std::to_string(fat.records.size()) + " records");
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (!fat.SlotUnused(slot)) {
            PrintLine(context,
                      "  slot " + Padded(std::to_string(slot), 3) + Printable(fat.SlotName(slot)));
        }
    }
    if (used < FatLayout::kSlotCount) {
        PrintLine(context, "  " + std::to_string(FatLayout::kSlotCount - used) +
                               " slots unused (\"zelvor\")");
    }
    if (fat.records.empty()) return;
    PrintLine(context, "");
    PrintLine(context, "  record hash       bucket archive         entry unpacked compressed name");
    for (std::size_t k = 0; k < fat.records.size(); ++k) {
        const FatRecord& record = fat.records[k];
        const std::string index = std::to_string(k);
        const std::string entry = std::to_string(record.entryIndex);
        const std::string unpacked = std::to_string(record.unpackedSize);
        const std::string bucket = std::to_string(record.bucket);
        PrintLine(context, "  " + std::string(index.size() < 6 ? 6 - index.size() : 0, ' ') +
                               index + " " + Hex32(record.nameHash) + " " +
                               std::string(6 - bucket.size(), ' ') + bucket + " " +
                               Padded(Printable(fat.SlotName(record.archiveIndex)), 15) +
                               std::string(entry.size() < 6 ? 6 - entry.size() : 0, ' ') + entry +
                               std::string(unpacked.size() < 9 ? 9 - unpacked.size() : 0, ' ') +
                               unpacked + " " + Padded(record.compressed ? "yes" : "no", 10) + " " +
                               NameText(folder.LookUp(fat, record)));
    }
}

void PrintJson(const CommandContext& context, const std::string& path, std::size_t size,
               const FatFile& fat, const FolderArchives& folder) {
    int used = 0;
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) used += fat.SlotUnused(slot) ? 0 : 1;
    Json head;
    head["type"] = "fat";
    PutText(head, "path", path);
    head["size"] = size;
    head["slots_named"] = used;
    head["records"] = fat.records.size();
    WriteJsonLine(context.out, head);
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
        if (fat.SlotUnused(slot)) continue;
        Json json;
        json["type"] = "slot";
        json["slot"] = slot;
        PutText(json, "name", fat.SlotName(slot));
        WriteJsonLine(context.out, json);
    }
    for (std::size_t k = 0; k < fat.records.size(); ++k) {
        const FatRecord& record = fat.records[k];
        Json json;
        json["type"] = "record";
        json["index"] = k;
        json["hash"] = record.nameHash;
        json["bucket"] = record.bucket;
        PutRecord(json, fat, record, folder);
        WriteJsonLine(context.out, json);
    }
}

}  // namespace

int ListCommand(const CommandContext& context) {
    const std::string path = context.operands.empty() ? kFatPath : context.operands[0];
    const FatRead read = ReadFatFor(context, "list", path);
    const DryRun run = DryRunFor(context, "list");
    const FolderArchives folder(run);
    if (context.json) {
        PrintJson(context, read.path, read.bytes.size(), read.fat, folder);
    } else {
        PrintText(context, read.path, read.bytes.size(), read.fat, folder);
    }
    return kExitOk;
}

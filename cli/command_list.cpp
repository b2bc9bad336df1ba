// list [FAT]: the slots and records of a fat (fifa.fat unless named), each
// record with the name of its entry wherever the archive that a run reads into
// that slot still has, in that place, an entry with the record's keys. The
// records are read and written out a chunk at a time.
#include <array>
#include <string>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/printable.h"

namespace {

// What the name column shows: the entry's name where it has the record's keys,
// and what differs.
std::string NameText(const EntryLookup& lookup) {
    const std::string note = EntryStateNote(lookup);
    switch (lookup.state) {
        case EntryState::Matches:
        case EntryState::OtherData:
            return note.empty() ? Printable(lookup.name) : Printable(lookup.name) + " " + note;
        case EntryState::OtherKeys:
        case EntryState::NoSuchEntry:
        case EntryState::ArchiveNotRead:
            break;
    }
    return note;
}

// `text` right-aligned in `width` bytes (never cut).
void PutRight(std::string& line, const std::string& text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

int SlotsNamed(const FatFile& head) {
    int used = 0;
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) used += head.SlotUnused(slot) ? 0 : 1;
    return used;
}

class Listing {
  public:
    Listing(const CommandContext& context, FatReader& fat, const FolderArchives& folder)
        : context_(context), fat_(fat), folder_(folder) {
        for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
            archiveOf_[slot] = folder.ArchiveNamed(fat.head().SlotName(slot));
            if (!context.json) printableSlot_[slot] = Printable(fat.head().SlotName(slot));
        }
    }

    void Head(const std::string& path) const {
        const FatFile& head = fat_.head();
        const int used = SlotsNamed(head);
        if (context_.json) {
            Json json;
            json["type"] = "fat";
            PutText(json, "path", path);
            json["size"] = fat_.size();
            json["slots_named"] = used;
            json["records"] = fat_.recordCount();
            WriteJsonLine(context_.out, json);
            for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
                if (head.SlotUnused(slot)) continue;
                Json slotJson;
                slotJson["type"] = "slot";
                slotJson["slot"] = slot;
                PutText(slotJson, "name", head.SlotName(slot));
                WriteJsonLine(context_.out, slotJson);
            }
            return;
        }
        PrintLine(context_, Printable(path) + ": " + std::to_string(fat_.size()) + " bytes, " +
                                std::to_string(used) + " archive slots named, " +
                                std::to_string(fat_.recordCount()) + " records");
        for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
            if (!head.SlotUnused(slot)) {
                PrintLine(context_,
                          "  slot " + Padded(std::to_string(slot), 3) + printableSlot_[slot]);
            }
        }
        if (used < FatLayout::kSlotCount) {
            PrintLine(context_, "  " + std::to_string(FatLayout::kSlotCount - used) +
                                    " slots unused (\"" + FatLayout::kFiller + "\")");
        }
        if (fat_.recordCount() == 0) return;
        PrintLine(context_, "");
        PrintLine(context_,
                  "  record hash       bucket archive         entry unpacked compressed name");
    }

    void Record(std::uint32_t index, const FatRecord& record) {
        const EntryLookup lookup = folder_.LookUp(archiveOf_[record.archiveIndex], record);
        if (context_.json) {
            Json json;
            json["type"] = "record";
            json["index"] = index;
            json["hash"] = record.nameHash;
            json["bucket"] = record.bucket;
            PutRecord(json, fat_.head().SlotName(record.archiveIndex), record, lookup);
            WriteJsonLine(context_.out, json);
            return;
        }
        line_.assign("  ");
        PutRight(line_, std::to_string(index), 6);
        line_ += ' ';
        line_ += Hex32(record.nameHash);
        line_ += ' ';
        PutRight(line_, std::to_string(record.bucket), 6);
        line_ += ' ';
        line_ += Padded(printableSlot_[record.archiveIndex], 15);
        PutRight(line_, std::to_string(record.entryIndex), 6);
        PutRight(line_, std::to_string(record.unpackedSize), 9);
        line_ += ' ';
        line_ += record.compressed ? "yes       " : "no        ";
        line_ += ' ';
        line_ += NameText(lookup);
        PrintLine(context_, line_);
    }

  private:
    const CommandContext& context_;
    FatReader& fat_;
    const FolderArchives& folder_;
    std::array<int, FatLayout::kSlotCount> archiveOf_{};
    std::array<std::string, FatLayout::kSlotCount> printableSlot_;
    std::string line_;
};

}  // namespace

int ListCommand(const CommandContext& context) {
    const std::string path = context.operands.empty() ? kFatPath : context.operands[0];
    {
        // A fat with a damaged record is refused before anything is listed.
        FatReader check = OpenFatFor(path);
        ForEachRecord(check, [](std::uint32_t, const FatRecord&) {});
    }
    FolderArchives folder;
    ObserveDryRun(context, folder);
    FatReader fat = OpenFatFor(path);
    Listing listing(context, fat, folder);
    listing.Head(path);
    ForEachRecord(
        fat, [&](std::uint32_t index, const FatRecord& record) { listing.Record(index, record); });
    return kExitOk;
}

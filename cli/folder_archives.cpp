#include "cli/folder_archives.h"

#include "formats/fat_keys.h"
#include "formats/format_error.h"

namespace {

bool HasKeys(std::string_view name, const FatRecord& record) {
    if (NameHash(name) != record.nameHash) return false;
    try {
        return BucketOf(record.nameHash, TypeCodeOf(name)) == record.bucket;
    } catch (const FormatError&) {
        return false;
    }
}

}  // namespace

std::string_view EntryStateName(EntryState state) {
    switch (state) {
        case EntryState::Matches:
            return "matches";
        case EntryState::OtherData:
            return "other size";
        case EntryState::OtherKeys:
            return "other name";
        case EntryState::NoSuchEntry:
            return "no such entry";
        case EntryState::ArchiveNotRead:
            return "archive not read";
    }
    return "";
}

FolderArchives::FolderArchives(const DryRun& run) : run_(run) {}

const DryRunArchive* FolderArchives::Named(std::string_view slotName) const {
    for (const DryRunArchive& archive : run_.archives) {
        if (archive.slotName == slotName) return &archive;
    }
    return nullptr;
}

EntryLookup FolderArchives::LookUp(const FatFile& fat, const FatRecord& record) const {
    EntryLookup lookup;
    const DryRunArchive* archive = Named(fat.SlotName(record.archiveIndex));
    if (archive == nullptr) return lookup;
    if (record.entryIndex >= archive->entries.size()) {
        lookup.state = EntryState::NoSuchEntry;
        return lookup;
    }
    const DryRunEntry& entry = archive->entries[record.entryIndex];
    lookup.name = entry.name;
    if (!HasKeys(entry.name, record)) {
        lookup.state = EntryState::OtherKeys;
    } else if (entry.unpackedSize != record.unpackedSize || entry.compressed != record.compressed) {
        lookup.state = EntryState::OtherData;
    } else {
        lookup.state = EntryState::Matches;
    }
    return lookup;
}

#include "cli/folder_archives.h"

#include <algorithm>
#include <cstring>

#include "cli/printable.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"

namespace {

// For an entry whose keys the run did not compute (after a Cancel).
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

std::string EntryStateNote(const EntryLookup& lookup) {
    switch (lookup.state) {
        case EntryState::Matches:
            return "";
        case EntryState::OtherData:
            return "[other size or compression now]";
        case EntryState::OtherKeys:
            return "[the entry is " + Printable(lookup.name) + " now]";
        case EntryState::NoSuchEntry:
            return "[no such entry now]";
        case EntryState::ArchiveNotRead:
            return "[archive not read]";
    }
    return "";
}

void FolderArchives::Want(std::string_view slotName, std::uint32_t entryIndex) {
    wantedBySlotName_[std::string(slotName)].push_back(entryIndex);
}

int FolderArchives::ArchiveNamed(std::string_view slotName) const {
    for (std::size_t k = 0; k < archives_.size(); ++k) {
        if (archives_[k].slotName == slotName) return static_cast<int>(k);
    }
    return kNoArchive;
}

void FolderArchives::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                                 const BigArchive& archive) {
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    Archive& read = archives_.back();
    read.name = name;
    read.slotName = slotName;
    read.entryCount = static_cast<std::uint32_t>(std::max(archive.entryCount, 0));
    const auto keep = [&](std::uint32_t j) {
        const BigEntry& from = archive.entries[j];
        Entry entry;
        entry.nameOffset = static_cast<std::uint32_t>(names_.size());
        entry.nameLength = static_cast<std::uint8_t>(::strnlen(from.name, sizeof from.name));
        entry.unpackedSize = from.unpackedSize;
        entry.compressed = from.compressed != 0 ? 1 : 0;
        names_.append(from.name, entry.nameLength);
        return entry;
    };
    if (all_) {
        read.entries.reserve(read.entryCount);
        for (std::uint32_t j = 0; j < read.entryCount; ++j) read.entries.push_back(keep(j));
        return;
    }
    const auto wanted = wantedBySlotName_.find(read.slotName);
    if (wanted == wantedBySlotName_.end()) return;
    // Only the first archive of a slot name is the one that records name.
    if (ArchiveNamed(read.slotName) != slot) return;
    for (const std::uint32_t j : wanted->second) {
        if (j < read.entryCount && !read.wanted.contains(j)) read.wanted.emplace(j, keep(j));
    }
}

FolderArchives::Entry* FolderArchives::Find(int slot, std::uint32_t entryIndex) {
    Archive& archive = archives_[static_cast<std::size_t>(slot)];
    if (all_) return entryIndex < archive.entries.size() ? &archive.entries[entryIndex] : nullptr;
    if (archive.wanted.empty()) return nullptr;
    const auto found = archive.wanted.find(entryIndex);
    return found == archive.wanted.end() ? nullptr : &found->second;
}

void FolderArchives::Told(int slot, std::uint32_t entryIndex, const FatRecord* record) {
    Entry* entry = Find(slot, entryIndex);
    if (entry == nullptr) return;
    if (record == nullptr) {
        entry->keys = Keys::NoTypeCode;
        return;
    }
    entry->keys = Keys::Told;
    entry->nameHash = record->nameHash;
    entry->bucket = static_cast<std::uint8_t>(record->bucket);
}

void FolderArchives::RecordAdded(const FatRecord& record, std::string_view) {
    Told(record.archiveIndex, record.entryIndex, &record);
}

void FolderArchives::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                      std::string_view) {
    Told(slot, entryIndex, &record);
}

void FolderArchives::EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view,
                                      const std::string&) {
    Told(slot, entryIndex, nullptr);
}

EntryLookup FolderArchives::LookUp(int archiveIndex, const FatRecord& record) const {
    EntryLookup lookup;
    if (archiveIndex == kNoArchive) return lookup;
    const Archive& archive = archives_[static_cast<std::size_t>(archiveIndex)];
    if (record.entryIndex >= archive.entryCount) {
        lookup.state = EntryState::NoSuchEntry;
        return lookup;
    }
    const Entry* entry = nullptr;
    if (all_) {
        entry = &archive.entries[record.entryIndex];
    } else if (const auto found = archive.wanted.find(record.entryIndex);
               found != archive.wanted.end()) {
        entry = &found->second;
    }
    if (entry == nullptr) return lookup;  // not asked for: not looked up
    lookup.name = std::string_view(names_).substr(entry->nameOffset, entry->nameLength);
    bool keysMatch = false;
    switch (entry->keys) {
        case Keys::Told:
            keysMatch = entry->nameHash == record.nameHash && entry->bucket == record.bucket;
            break;
        case Keys::NoTypeCode:
            keysMatch = false;
            break;
        case Keys::Untold:
            keysMatch = HasKeys(lookup.name, record);
            break;
    }
    if (!keysMatch) {
        lookup.state = EntryState::OtherKeys;
    } else if (entry->unpackedSize != record.unpackedSize ||
               entry->compressed != record.compressed) {
        lookup.state = EntryState::OtherData;
    } else {
        lookup.state = EntryState::Matches;
    }
    return lookup;
}

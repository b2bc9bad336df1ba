#include "cli/folder_archives.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "cli/printable.h"
#include "formats/fat_keys.h"

namespace zelvor {

namespace {

// For an entry whose keys the run did not compute (after a Cancel).
bool HasKeys(std::string_view name, const FatRecord& record) {
    if (NameHash(name) != record.nameHash) return false;
    const std::optional<std::uint32_t> typeCode = TypeCodeOf(name);
    return typeCode && BucketOf(record.nameHash, *typeCode) == record.bucket;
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
                                 const BigHeader& archive) {
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    Archive& read = archives_.back();
    read.name = name;
    read.slotName = slotName;
    read.entryCount = static_cast<std::uint32_t>(std::max(archive.entryCount, 0));
    if (all_) {
        read.facts.reserve(read.entryCount);
        read.marks.reserve(read.entryCount);
        read.names.groupAt.reserve((read.entryCount + kGroup - 1) / kGroup);
        return;
    }
    const auto wanted = wantedBySlotName_.find(read.slotName);
    // Only the first archive of a slot name is the one that records name.
    if (wanted != wantedBySlotName_.end() && ArchiveNamed(read.slotName) == slot) {
        read.wantedEntries = &wanted->second;
    }
}

void FolderArchives::EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) {
    Archive& read = archives_[static_cast<std::size_t>(slot)];
    if (all_) {
        KeepAll(read, first, entries);
        return;
    }
    if (!read.wantedEntries) return;
    for (const std::uint32_t j : *read.wantedEntries) {
        if (j < first || j - first >= entries.size() || read.wanted.contains(j)) continue;
        const BigEntry& from = entries[j - first];
        const std::string_view entryName(from.name, ::strnlen(from.name, sizeof from.name));
        Wanted entry;
        entry.facts.unpackedSize = from.unpackedSize;
        entry.marks.compressed = from.compressed != 0 ? 1 : 0;
        entry.nameAt = KeepBytes(entryName);
        entry.length = static_cast<std::uint8_t>(entryName.size());
        read.wanted.emplace(j, entry);
    }
}

void FolderArchives::KeepAll(Archive& read, std::size_t first, std::span<const BigEntry> entries) {
    // The batches come in order, each of kEntriesPerBatch entries but the last.
    if (!coding_) {
        coding_ = std::make_unique_for_overwrite<char[]>(BigDirectory::kEntriesPerBatch *
                                                         (3 + kLongestName));
    }
    char* at = coding_.get();
    // The entries of the group so far that are the last of their folder
    // (the folder's part of a name is up to its last / or \).
    struct Last {
        std::size_t index;
        std::string_view name;
        std::size_t folder;  // the length of its folder's part
    };
    std::array<Last, kGroup> lastOfFolder;
    std::size_t folders = 0;
    std::string_view before;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BigEntry& from = entries[i];
        const std::size_t j = first + i;
        Facts facts;
        facts.unpackedSize = from.unpackedSize;
        read.facts.push_back(facts);
        Marks marks;
        marks.compressed = from.compressed != 0 ? 1 : 0;
        read.marks.push_back(marks);
        const std::string_view entryName(from.name, ::strnlen(from.name, sizeof from.name));
        std::size_t folder = entryName.size();
        while (folder > 0 && entryName[folder - 1] != '/' && entryName[folder - 1] != '\\') {
            --folder;
        }
        if (j % kGroup == 0) {
            read.names.groupAt.push_back(static_cast<std::uint32_t>(at - coding_.get()));
            folders = 0;
            before = {};
        }
        std::size_t same = folders;  // its folder's place in lastOfFolder; folders if new
        for (std::size_t k = 0; k < folders; ++k) {
            const Last& last = lastOfFolder[k];
            if (last.folder == folder &&
                std::memcmp(last.name.data(), entryName.data(), folder) == 0) {
                same = k;
                break;
            }
        }
        std::size_t back = j % kGroup == 0 ? 0 : 1;
        std::size_t shared = 0;
        if (same < folders) {
            Last& last = lastOfFolder[same];
            back = j - last.index;
            before = last.name;
            shared = folder;
            last.index = j;
            last.name = entryName;
        } else {
            lastOfFolder[folders++] = {j, entryName, folder};
        }
        const std::size_t common = std::min(before.size(), entryName.size());
        while (shared < common && before[shared] == entryName[shared]) ++shared;
        *at++ = static_cast<char>(back);
        *at++ = static_cast<char>(shared);
        *at++ = static_cast<char>(entryName.size() - shared);
        at =
            std::copy(entryName.begin() + static_cast<std::ptrdiff_t>(shared), entryName.end(), at);
        before = entryName;
    }
    const std::size_t size = static_cast<std::size_t>(at - coding_.get());
    read.names.batches.push_back(std::make_unique_for_overwrite<char[]>(size));
    std::memcpy(read.names.batches.back().get(), coding_.get(), size);
}

std::uint32_t FolderArchives::KeepBytes(std::string_view bytes) {
    if (kNameBlock - lastBlockUsed_ < bytes.size()) {
        names_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlock));
        lastBlockUsed_ = 0;
    }
    const std::size_t at = lastBlockUsed_;
    std::memcpy(names_.back().get() + at, bytes.data(), bytes.size());
    lastBlockUsed_ += bytes.size();
    return static_cast<std::uint32_t>(((names_.size() - 1) << kNameBlockBits) | at);
}

std::string_view FolderArchives::KeptBytes(const Wanted& entry) const {
    if (names_.empty()) return {};
    const char* block = names_[entry.nameAt >> kNameBlockBits].get();
    return {block + (entry.nameAt & (kNameBlock - 1)), entry.length};
}

std::string_view FolderArchives::NameOf(int archive, std::uint32_t j) const {
    const CodedNames& names = archives_[static_cast<std::size_t>(archive)].names;
    constexpr std::uint32_t kGroupsPerBatch = BigDirectory::kEntriesPerBatch / kGroup;
    const std::uint32_t group = j / kGroup;
    const std::uint32_t place = j % kGroup;
    if (decodedArchive_ != archive || decodedGroup_ != group) {
        if (!decoded_) decoded_ = std::make_unique_for_overwrite<char[]>(kGroup * kLongestName);
        decodedArchive_ = archive;
        decodedGroup_ = group;
        decodedCount_ = 0;
        decodedAt_ = names.groupAt[group];
    }
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(names.batches[group / kGroupsPerBatch].get());
    for (; decodedCount_ <= place; ++decodedCount_) {
        const unsigned char* at = bytes + decodedAt_;
        const std::uint32_t back = at[0];
        const std::size_t shared = at[1];
        const std::size_t kept = at[2];
        char* name = decoded_.get() + std::size_t{decodedCount_} * kLongestName;
        if (shared > 0) {
            std::memcpy(name, decoded_.get() + std::size_t{decodedCount_ - back} * kLongestName,
                        shared);
        }
        std::memcpy(name + shared, at + 3, kept);
        decodedLength_[decodedCount_] = static_cast<std::uint8_t>(shared + kept);
        decodedAt_ += static_cast<std::uint32_t>(3 + kept);
    }
    return {decoded_.get() + std::size_t{place} * kLongestName, decodedLength_[place]};
}

void FolderArchives::Told(int slot, std::uint32_t entryIndex, const FatRecord* record) {
    Archive& archive = archives_[static_cast<std::size_t>(slot)];
    Facts* facts = nullptr;
    Marks* marks = nullptr;
    if (all_) {
        if (entryIndex >= archive.facts.size()) return;
        facts = &archive.facts[entryIndex];
        marks = &archive.marks[entryIndex];
    } else {
        if (archive.wanted.empty()) return;
        const auto found = archive.wanted.find(entryIndex);
        if (found == archive.wanted.end()) return;
        facts = &found->second.facts;
        marks = &found->second.marks;
    }
    if (record == nullptr) {
        marks->keys = kNoTypeCode;
        return;
    }
    marks->keys = kTold;
    facts->nameHash = record->nameHash;
    marks->bucket = static_cast<std::uint8_t>(record->bucket);
}

void FolderArchives::RecordAdded(const FatRecord& record, std::string_view) {
    Told(record.archiveIndex, record.entryIndex, &record);
}

void FolderArchives::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                      std::string_view, const FatRecord&) {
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
    const Facts* facts = nullptr;
    const Marks* marks = nullptr;
    if (all_) {
        // An archive that changed while the run read it gave fewer entries.
        if (record.entryIndex >= archive.facts.size()) return lookup;
        facts = &archive.facts[record.entryIndex];
        marks = &archive.marks[record.entryIndex];
        lookup.name = NameOf(archiveIndex, record.entryIndex);
    } else if (const auto found = archive.wanted.find(record.entryIndex);
               found != archive.wanted.end()) {
        facts = &found->second.facts;
        marks = &found->second.marks;
        lookup.name = KeptBytes(found->second);
    } else {
        return lookup;  // not asked for: not looked up
    }
    bool keysMatch = false;
    switch (marks->keys) {
        case kTold:
            keysMatch = facts->nameHash == record.nameHash && marks->bucket == record.bucket;
            break;
        case kNoTypeCode:
            keysMatch = false;
            break;
        case kUntold:
            keysMatch = HasKeys(lookup.name, record);
            break;
    }
    if (!keysMatch) {
        lookup.state = EntryState::OtherKeys;
    } else if (facts->unpackedSize != record.unpackedSize ||
               marks->compressed != record.compressed) {
        lookup.state = EntryState::OtherData;
    } else {
        lookup.state = EntryState::Matches;
    }
    return lookup;
}

}  // namespace zelvor

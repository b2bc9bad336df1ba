/*
 * Remembers the archives and entries that a run reports through its observer calls, then tells
 * whether the entry a fat record points to is still the one the record describes. ArchiveRead
 * opens a place for the slot, EntriesRead stores names, sizes and flags in it, and the calls for
 * added, refused and unsupported entries mark their keys through Told. LookUp comes after these
 * and weighs a record against what was kept. Whether all entries are kept, or just those named
 * with Want, decides how names are stored and found.
 */
#include "cli/folder_archives.h"

#include <algorithm>
#include <cstring>

#include "cli/printable.h"
#include "formats/fat_keys.h"

namespace zelvor {

namespace {

// For an entry whose keys the run did not compute (after a Cancel).
bool HasKeys(std::string_view name, const FatRecord& record) {
    // The keys are worked out anew from the name. The hash goes first, which spares the type
    // lookup when it already differs; a name without a type code has no bucket to compare and so
    // does not match.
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

// EntriesRead consults this list as each batch passes, so a wish that comes after its batch is not
// met. Asking twice for one entry is harmless: a single copy is kept.
void FolderArchives::Want(std::string_view slotName, std::uint32_t entryIndex) {
    wantedBySlotName_[std::string(slotName)].push_back(entryIndex);
}

// Two slots may hold the same name; the lowest one is returned, and ArchiveRead relies on that
// when it hands out the wanted entries.
int FolderArchives::ArchiveNamed(std::string_view slotName) const {
    for (std::size_t k = 0; k < archives_.size(); ++k) {
        if (archives_[k].slotName == slotName) return static_cast<int>(k);
    }
    return kNoArchive;
}

void FolderArchives::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                                 const BigHeader& archive) {
    // Slots have to arrive in rising order: the resize makes this slot's place the last one, which
    // back() then takes. A lower slot arriving late would cut off the archives above it.
    archives_.resize(static_cast<std::size_t>(slot) + 1);
    Archive& read = archives_.back();
    read.name = name;
    read.slotName = slotName;
    // A negative count becomes 0; converted as it is, it would turn into a huge unsigned count and
    // LookUp would look for entries that do not exist.
    read.entryCount = static_cast<std::uint32_t>(std::max(archive.entryCount, 0));
    if (all_) {
        read.entries.reserve(read.entryCount);
        return;
    }
    const auto wanted = wantedBySlotName_.find(read.slotName);
    // Only the first archive of a slot name is the one that records name.
    if (wanted != wantedBySlotName_.end() && ArchiveNamed(read.slotName) == slot) {
        // The pointer holds even if Want adds other slot names, since an unordered_map does not
        // move its elements when it grows.
        read.wantedEntries = &wanted->second;
    }
}

void FolderArchives::EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) {
    Archive& read = archives_[static_cast<std::size_t>(slot)];
    const auto keep = [&](const BigEntry& from, std::string_view before) {
        // The length is bounded by the field, so a name that fills it without a closing zero is
        // read correctly.
        const std::string_view entryName(from.name, ::strnlen(from.name, sizeof from.name));
        std::size_t shared = 0;
        while (shared < before.size() && shared < entryName.size() &&
               before[shared] == entryName[shared]) {
            ++shared;
        }
        Entry entry;
        entry.shared = static_cast<std::uint8_t>(shared);
        entry.kept = static_cast<std::uint8_t>(entryName.size() - shared);
        entry.nameAt = KeepBytes(entryName.substr(shared));
        entry.unpackedSize = from.unpackedSize;
        entry.compressed = from.compressed != 0 ? 1 : 0;
        return entry;
    };
    if (all_) {
        // After "data/a.dds" the name "data/b.dds" is stored as 5 shared bytes and the 5 bytes
        // "b.dds". Entries 0, 16, 32 and so on are given no name before them, so they are stored
        // whole and NameOf can start there.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t j = first + i;
            const std::string_view before =
                j % kRestartEvery == 0 || i == 0
                    ? std::string_view()
                    : std::string_view(entries[i - 1].name,
                                       ::strnlen(entries[i - 1].name, sizeof entries[i - 1].name));
            // A batch starts where a name is kept whole.
            static_assert(BigDirectory::kEntriesPerBatch % kRestartEvery == 0);
            // An entry's place in the vector is its number in the archive, so batches have to come
            // in order and without gaps.
            read.entries.push_back(keep(entries[i], before));
        }
        return;
    }
    if (!read.wantedEntries) return;
    for (const std::uint32_t j : *read.wantedEntries) {
        // The first test has to precede the subtraction, which is unsigned and would wrap. The
        // name is kept whole, because the entry before it may not have been asked for.
        if (j >= first && j - first < entries.size() && !read.wanted.contains(j)) {
            read.wanted.emplace(j, keep(entries[j - first], {}));
        }
    }
}

std::uint32_t FolderArchives::KeepBytes(std::string_view bytes) {
    if (kNameBlock - lastBlockUsed_ < bytes.size()) {
        names_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlock));
        lastBlockUsed_ = 0;
    }
    const std::size_t at = lastBlockUsed_;
    std::memcpy(names_.back().get() + at, bytes.data(), bytes.size());
    lastBlockUsed_ += bytes.size();
    // The block number sits above the low 20 bits, which hold the offset: offset 5 in the third
    // block gives (2 << 20) | 5 = 2097157. KeptBytes splits it again with the shift and the mask.
    return static_cast<std::uint32_t>(((names_.size() - 1) << kNameBlockBits) | at);
}

std::string_view FolderArchives::KeptBytes(const Entry& entry) const {
    if (names_.empty()) return {};
    const char* block = names_[entry.nameAt >> kNameBlockBits].get();
    return {block + (entry.nameAt & (kNameBlock - 1)), entry.kept};
}

// When all entries are kept, the view returned points into decoded_, so the next call may
// overwrite it: use or copy a name before looking up another. The cache changes inside a const
// method, so threads must not share the object without a lock.
std::string_view FolderArchives::NameOf(int archive, std::uint32_t j, const Entry& entry) const {
    if (!all_) return KeptBytes(entry);
    const std::vector<Entry>& entries = archives_[static_cast<std::size_t>(archive)].entries;
    // For j = 37 decoding starts at entry 32 and takes six steps. If entry 35 of the same archive
    // was decoded last, just 36 and 37 remain; if 37 itself was, the loop does nothing.
    const std::uint32_t restart = j - j % kRestartEvery;
    std::uint32_t next = restart;
    if (decodedArchive_ == archive && decodedEntry_ >= restart && decodedEntry_ <= j) {
        next = decodedEntry_ + 1;  // on from the name decoded last
    } else {
        decoded_.clear();
    }
    for (; next <= j; ++next) {
        decoded_.resize(entries[next].shared);
        decoded_.append(KeptBytes(entries[next]));
    }
    decodedArchive_ = archive;
    decodedEntry_ = j;
    return decoded_;
}

// Null means that nothing is kept for the entry, which Told passes over in silence. The slot must
// already have been through ArchiveRead.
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
        // Without a type code no record can match the entry, and LookUp says so without working
        // out keys.
        entry->keys = kNoTypeCode;
        return;
    }
    entry->keys = kTold;
    entry->nameHash = record->nameHash;
    entry->bucket = static_cast<std::uint8_t>(record->bucket);
}

void FolderArchives::RecordAdded(const FatRecord& record, std::string_view) {
    Told(record.archiveIndex, record.entryIndex, &record);
}

void FolderArchives::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                      std::string_view, const FatRecord&) {
    // A refused entry still sits in its archive with its own keys, so those are noted, not the
    // ones of the record kept in its stead.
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
        // This relies on EntriesRead having brought every entry that the archive's header counts.
        entry = &archive.entries[record.entryIndex];
    } else if (const auto found = archive.wanted.find(record.entryIndex);
               found != archive.wanted.end()) {
        entry = &found->second;
    }
    if (entry == nullptr) return lookup;  // not asked for: not looked up
    lookup.name = NameOf(archiveIndex, record.entryIndex, *entry);
    bool keysMatch = false;
    switch (entry->keys) {
        case kTold:
            keysMatch = entry->nameHash == record.nameHash && entry->bucket == record.bucket;
            break;
        case kNoTypeCode:
            keysMatch = false;
            break;
        case kUntold:
            // The run said nothing of this entry, so the keys are computed from its name here.
            keysMatch = HasKeys(lookup.name, record);
            break;
    }
    if (!keysMatch) {
        // Keys are judged before size and flag: under another name, the entry's size says nothing
        // about the record.
        lookup.state = EntryState::OtherKeys;
    } else if (entry->unpackedSize != record.unpackedSize ||
               entry->compressed != record.compressed) {
        lookup.state = EntryState::OtherData;
    } else {
        lookup.state = EntryState::Matches;
    }
    return lookup;
}

}  // namespace zelvor

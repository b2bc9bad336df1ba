// The archives of the folder as a run reads them now, to put names to the
// records of a fat: a record names an archive by its slot and an entry by its
// position, and the name is the archive's only while the entry there still has
// the record's keys. Filled by observing a run: every entry of every archive,
// or only the entries asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/fat_table.h"
#include "run/run_observer.h"

namespace zelvor {

enum class EntryState {
    Matches,        // the entry has the record's keys, size and compressed flag
    OtherData,      // it has the record's keys but another size or compressed flag
    OtherKeys,      // the entry in that place has another name now
    NoSuchEntry,    // the archive has fewer entries now
    ArchiveNotRead  // a run now reads no archive of the slot's name
};

struct EntryLookup {
    EntryState state = EntryState::ArchiveNotRead;
    std::string_view name;  // the entry's name, unless NoSuchEntry or ArchiveNotRead
};

// A word or two for each state, as the JSON output shows it.
std::string_view EntryStateName(EntryState state);

// What the text output says of the entry beside a record, in brackets: empty
// when it matches, else "[other size or compression now]", "[the entry is
// NAME now]", "[no such entry now]" or "[archive not read]". Names printable.
std::string EntryStateNote(const EntryLookup& lookup);

class FolderArchives : public RunObserver {
  public:
    static constexpr int kNoArchive = -1;

    // Keeps every entry of every archive.
    FolderArchives() = default;
    // Keeps only the entries asked for with Want (before the run).
    struct OnlyWanted {};
    explicit FolderArchives(OnlyWanted) : all_(false) {}
    FolderArchives(const FolderArchives&) = delete;
    FolderArchives& operator=(const FolderArchives&) = delete;

    // Keeps entry `entryIndex` of the archive that a run reads into a slot
    // named `slotName`.
    void Want(std::string_view slotName, std::uint32_t entryIndex);

    // The archive that the run read into a slot named `slotName`, or kNoArchive.
    int ArchiveNamed(std::string_view slotName) const;
    const std::string& ArchiveName(int archive) const { return archives_[archive].name; }

    // The entry of `archive` (ArchiveNamed) that `record` points to.
    EntryLookup LookUp(int archive, const FatRecord& record) const;

    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override;
    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override;
    void RecordAdded(const FatRecord& record, std::string_view entryName) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;

  private:
    // What the run told of an entry's keys.
    enum Keys : std::uint8_t { kUntold, kTold, kNoTypeCode };

    // 16 bytes. In an archive whose entries are all kept, a name is kept as
    // the bytes that follow the part it shares with the name before it (front
    // coding), but every kRestartEvery-th in full.
    struct Entry {
        std::uint32_t nameAt = 0;  // block and offset in names_: see KeptBytes
        std::uint32_t unpackedSize = 0;
        std::uint32_t nameHash = 0;
        std::uint8_t shared = 0;  // bytes shared with the name before
        std::uint8_t kept = 0;    // bytes kept after those
        std::uint8_t bucket = 0;
        std::uint8_t compressed : 1 = 0;
        std::uint8_t keys : 2 = 0;  // a Keys
    };
    static constexpr std::uint32_t kRestartEvery = 16;

    struct Archive {
        std::string name;      // as the run opened it
        std::string slotName;  // as its slot holds it
        std::uint32_t entryCount = 0;
        std::vector<Entry> entries;                       // every entry, when all are kept
        std::unordered_map<std::uint32_t, Entry> wanted;  // otherwise those asked for
        const std::vector<std::uint32_t>* wantedEntries = nullptr;  // of wantedBySlotName_
    };

    Entry* Find(int slot, std::uint32_t entryIndex);
    // Keeps `bytes` in names_; returns where they are.
    std::uint32_t KeepBytes(std::string_view bytes);
    std::string_view KeptBytes(const Entry& entry) const;
    // The name of entry `j` of `archive` (kept whole or front-coded).
    std::string_view NameOf(int archive, std::uint32_t j, const Entry& entry) const;
    void Told(int slot, std::uint32_t entryIndex, const FatRecord* record);

    bool all_ = true;
    std::unordered_map<std::string, std::vector<std::uint32_t>> wantedBySlotName_;
    std::vector<Archive> archives_;  // archive k took slot k
    // The names of the entries kept, one after the other in blocks of
    // kNameBlock bytes that are never moved or grown (a name never spans two).
    static constexpr std::uint32_t kNameBlockBits = 20;
    static constexpr std::size_t kNameBlock = std::size_t{1} << kNameBlockBits;
    std::vector<std::unique_ptr<char[]>> names_;
    std::size_t lastBlockUsed_ = kNameBlock;
    // The name NameOf decoded last, so that the next entry's costs one step.
    mutable std::string decoded_;
    mutable int decodedArchive_ = kNoArchive;
    mutable std::uint32_t decodedEntry_ = 0;
};

}  // namespace zelvor

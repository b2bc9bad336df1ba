#include "run/regeneration.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/big_archive.h"
#include "formats/code_point_text.h"
#include "formats/fat_keys.h"
#include "formats/fat_table.h"
#include "formats/format_error.h"
#include "formats/name_hash_set.h"
#include "run/directory_search.h"
#include "run/system_names.h"

namespace zelvor {

namespace {

constexpr char kPattern[] = "*.big";
constexpr int kMaxArchives = FatTable::kSlotCount;
constexpr std::size_t kMaxNameLength = FatTable::kMaxArchiveNameLength;
// How much of an archive's start is asked for while the one before it is read:
// the header and the directory of a few thousand entries.
constexpr std::size_t kArchiveHeadBytes = 256 * 1024;

constexpr char kCaptionWarning[] = "Warning";
constexpr char kCaptionError[] = "Error";
constexpr char kCaptionProgram[] = "Zelvor";

constexpr char kCapacityReached[] =
    "The fat file has reached it's maximum capacity of 99 big files. No more big files will be "
    "processed.";
constexpr char kNothingRead[] =
    "No big files were present to be added in the fat. The fat file was not generated.";
constexpr char kComplete[] = "Fat Regeneration Complete.";
constexpr char kOutOfMemory[] =
    "There is not enough memory to regenerate the fat. The fat file was not generated.";
constexpr char kLoadingSuffix[] = " (loading)";
// How many entries ahead the table is told where a duplicate test will read.
constexpr std::size_t kKeysAhead = 8;

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string NameTooLongMessage(const std::string& archiveName) {
    return "File " + Quoted(archiveName) +
           " has a name larger than 15 characters which is not supported by the fat format and "
           "therefore will not be added.";
}

// A name with a character that the slots' code page lacks: the game could not
// open the archive by the name the fat would hold.
// `shownName` is the name as the message shows it: FoundName::name for the
// view, FoundName::text for the observer.
std::string UnheldCharacterMessage(const std::string& shownName, char32_t unheld) {
    return "File " + Quoted(shownName) + " has a character in its name (" + CodePointText(unheld) +
           ") that code page " + std::to_string(SlotCodePage()) +
           " cannot hold, which is not supported by the fat format and therefore will not be "
           "added.";
}

// A name whose slot would equal an earlier slot, letter case aside: the game,
// which opens names as Windows does, would read the earlier archive for both.
std::string TwinNameMessage(const std::string& archiveName, const std::string& earlierName) {
    return "File " + Quoted(archiveName) + " has the same name in the fat as " +
           Quoted(earlierName) +
           " (letter case aside), which is not supported by the fat format and therefore will not "
           "be added.";
}

// The archive that took a slot, under the key of the slot's name.
struct TakenSlot {
    std::u32string key;
    std::string name;  // as shown
};

const TakenSlot* FindTwin(const std::vector<TakenSlot>& taken, const std::u32string& key) {
    const auto twin = std::find_if(taken.begin(), taken.end(),
                                   [&key](const TakenSlot& slot) { return slot.key == key; });
    return twin == taken.end() ? nullptr : &*twin;
}

std::string DuplicateMessage(std::string_view entryName, const std::string& archiveName) {
    return "Could not add file " + Quoted(entryName) + " from " + Quoted(archiveName) +
           ". File already exists in fat.\nPress Cancel " + "to skip processing rest of big file.";
}

// Tells `observer` that `found` is refused with the warning `message` (the
// view's text, in the system's narrow names), both as text (FoundName::text):
// the name as the folder holds it.
void TellRefused(RunObserver& observer, const FoundName& found, const std::string& message,
                 const FormatDetail& detail) {
    observer.ArchiveRefused(
        found.text,
        found.unheld != 0 ? UnheldCharacterMessage(found.text, found.unheld) : TextOfName(message),
        detail);
}

// A message of `kind`, told to the observer before it is shown.
MessageAnswer Show(RunView& view, RunObserver& observer, MessageKind kind, const std::string& text,
                   const char* caption, MessageIcon icon, MessageButtons buttons) {
    observer.MessageComing(kind);
    return view.ShowMessage(text, caption, icon, buttons);
}

void Warn(RunView& view, RunObserver& observer, MessageKind kind, const std::string& text) {
    Show(view, observer, kind, text, kCaptionWarning, MessageIcon::IconWarning,
         MessageButtons::ButtonsOk);
}

void ShowError(RunView& view, RunObserver& observer, MessageKind kind, const std::string& text) {
    Show(view, observer, kind, text, kCaptionError, MessageIcon::IconWarning,
         MessageButtons::ButtonsOk);
}

// The records of an archive's entries, from a first reading of its whole
// directory: only the entries that may get a record are kept (an entry
// without a type code, or with the keys of an earlier entry of the archive,
// costs nothing), so that what the run holds grows with the fat and not with
// the entries. Throws FormatError as BigArchive does.
std::deque<FatRecord> KeyEntries(BigDirectory& directory, int archiveIndex) {
    std::deque<FatRecord> records;
    std::array<NameHashSet, 256> seen;  // the keys kept, by bucket
    for (auto batch = directory.Next(); !batch.empty(); batch = directory.Next()) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const BigEntry& entry = batch[i];
            const std::string_view entryName(entry.name, ::strnlen(entry.name, sizeof entry.name));
            const std::optional<std::uint32_t> typeCode = TypeCodeOf(entryName);
            if (!typeCode) continue;
            FatRecord record;
            record.nameHash = NameHash(entryName);
            record.bucket = BucketOf(record.nameHash, *typeCode);
            if (!seen[record.bucket & 0xFFu].Insert(record.nameHash)) continue;
            record.entryIndex = static_cast<std::uint32_t>(directory.first() + i);
            record.unpackedSize = entry.unpackedSize;
            record.archiveIndex = static_cast<std::uint8_t>(archiveIndex);
            record.compressed = entry.compressed != 0 ? 1 : 0;
            record.reserved = 0;
            records.push_back(record);
        }
    }
    return records;
}

// Adds the records of `directory` (KeyEntries) to slot `archiveIndex`, telling
// every entry in directory order as the directory is read a second time for
// the names. Stops early when the user answers Cancel to a duplicate.
void AddEntries(RunView& view, RunObserver& observer, FatTable& table, BigDirectory& directory,
                const std::deque<FatRecord>& records, const std::string& archiveName,
                int archiveIndex) {
    const auto count = static_cast<std::uint32_t>(directory.entryCount);
    std::string fileLabel;  // reused, so that showing a name allocates nothing
    std::vector<BigEntry> told;
    std::size_t next = 0;  // the next of `records`
    directory.Rewind(BigDirectory::Probes::Skipped);
    for (;;) {
        std::span<const BigEntry> batch;
        try {
            batch = directory.Next();
        } catch (const FormatError&) {
            return;  // the archive changed since it was read: the rest gets no record
        }
        if (batch.empty()) return;
        // The batch as observers are told it, with the probes of the entries
        // that get a record.
        told.assign(batch.begin(), batch.end());
        for (std::size_t at = next; at < records.size(); ++at) {
            const FatRecord& record = records[at];
            if (record.entryIndex >= directory.first() + batch.size()) break;
            BigEntry& entry = told[record.entryIndex - directory.first()];
            entry.compressed = record.compressed;
            entry.unpackedSize = record.unpackedSize;
        }
        observer.EntriesRead(archiveIndex, directory.first(), told);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const auto j = static_cast<std::uint32_t>(directory.first() + i);
            const std::string_view entryName(batch[i].name,
                                             ::strnlen(batch[i].name, sizeof batch[i].name));
            fileLabel.assign(entryName);
            view.SetFileLabel(fileLabel);
            view.RepaintFileLabel();

            FatRecord record;
            if (next < records.size() && records[next].entryIndex == j) {
                // The duplicate test of a record a few ahead is fetched
                // meanwhile (see docs/performance.md).
                if (next + kKeysAhead < records.size()) {
                    const FatRecord& ahead = records[next + kKeysAhead];
                    table.Prefetch(ahead.bucket, ahead.nameHash);
                }
                record = records[next++];
            } else {
                const std::optional<std::uint32_t> typeCode = TypeCodeOf(entryName);
                if (!typeCode) {
                    const std::string reason = UnsupportedTypeMessage(entryName);
                    observer.EntryUnsupported(archiveIndex, j, entryName, reason);
                    Warn(view, observer, MessageKind::Unsupported, reason);
                    continue;
                }
                // A name that the archive held before: the table holds its keys.
                record.nameHash = NameHash(entryName);
                record.bucket = BucketOf(record.nameHash, *typeCode);
                record.entryIndex = j;
                record.archiveIndex = static_cast<std::uint8_t>(archiveIndex);
            }
            if (!table.AddRecord(record)) {
                observer.DuplicateRefused(archiveIndex, record.entryIndex, record, entryName,
                                          *table.RecordWithKeysOf(record));
                const MessageAnswer answer =
                    Show(view, observer, MessageKind::Duplicate,
                         DuplicateMessage(entryName, archiveName), kCaptionWarning,
                         MessageIcon::IconWarning, MessageButtons::ButtonsOkCancel);
                if (answer == MessageAnswer::AnswerCancel) {
                    observer.ArchiveCutShort(archiveIndex, j, count - j - 1);
                    return;
                }
                continue;
            }
            observer.RecordAdded(record, entryName);
        }
    }
}

// Where the fat of a run goes: to the file, or in a dry run to `bytes` or,
// without them, nowhere.
struct FatOutput {
    bool dryRun = false;
    std::vector<unsigned char>* bytes = nullptr;
};

// `writeOutcome` is set as soon as the fat has been written or has failed to
// be, so that running out of memory afterwards does not tell otherwise.
RunOutcome Regenerate(RunView& view, RunObserver& observer, FatOutput output, FileSystem& files,
                      std::optional<RunOutcome>& writeOutcome) {
    FatTable table;
    int archiveCount = 0;
    std::vector<TakenSlot> taken;
    DirectorySearch search(files);
    bool moreMatches = search.Start(kPattern);
    observer.MatchesFound(search.Count());
    std::size_t matchNumber = 0;

    while (moreMatches) {
        if (archiveCount >= kMaxArchives) {
            Warn(view, observer, MessageKind::Capacity, kCapacityReached);
            while (moreMatches) {
                moreMatches = search.Next();
                observer.ArchiveLeftOut(search.Current().text);
            }
            break;
        }
        moreMatches = search.Next();
        observer.MatchTaken(++matchNumber);
        const FoundName found = search.Current();
        const std::string& name = found.name;  // opened and shown; the slot gets slotName
        if (const std::string message = NameRefusal(found); !message.empty()) {
            TellRefused(observer, found, message, {});
            Warn(view, observer, MessageKind::Refused, message);
            continue;
        }
        std::u32string key = SlotNameKey(found.slotName);
        if (const TakenSlot* twin = FindTwin(taken, key)) {
            const std::string message = TwinRefusal(name, twin->name);
            TellRefused(observer, found, message, {});
            Warn(view, observer, MessageKind::Refused, message);
            continue;
        }

        view.SetArchiveLabel(name + kLoadingSuffix);
        view.SetFileLabel("");
        // The next archive's header and directory are fetched while this one is read.
        if (const std::string* upcoming = search.UpcomingName()) {
            files.PrefetchHead(upcoming->c_str(), kArchiveHeadBytes);
        }
        std::unique_ptr<BigDirectory> directory;
        std::deque<FatRecord> records;
        try {
            directory = std::make_unique<BigDirectory>(name.c_str(), files);
            records = KeyEntries(*directory, archiveCount);
        } catch (const FormatError& error) {
            TellRefused(observer, found, error.message(), error.detail());
            Warn(view, observer, MessageKind::Refused, error.message());
            continue;
        }

        view.SetArchiveLabel(name);
        table.SetArchiveName(archiveCount, found.slotName);
        taken.push_back({std::move(key), name});
        observer.ArchiveRead(archiveCount, name, found.slotName, *directory);
        AddEntries(view, observer, table, *directory, records, name, archiveCount);
        directory.reset();
        ++archiveCount;
    }

    view.SetArchiveLabel("");
    view.SetFileLabel("");

    if (archiveCount == 0) {
        observer.RunEnding(RunOutcome::NothingRead);
        ShowError(view, observer, MessageKind::NothingRead, kNothingRead);
        return RunOutcome::NothingRead;
    }
    observer.TableComplete(table);
    try {
        if (output.dryRun) {
            if (output.bytes) *output.bytes = table.Bytes();
        } else {
            table.Write(kFatPath, files);
        }
        writeOutcome = RunOutcome::FatWritten;
    } catch (const FormatError& error) {
        writeOutcome = RunOutcome::WriteFailed;
        observer.RunEnding(*writeOutcome);
        observer.FatNotWritten(error.message(), error.detail());
        ShowError(view, observer, MessageKind::WriteFailed, error.message());
    }
    if (*writeOutcome == RunOutcome::FatWritten) observer.RunEnding(*writeOutcome);
    Show(view, observer, MessageKind::Complete, kComplete, kCaptionProgram,
         MessageIcon::IconInformation, MessageButtons::ButtonsOk);
    return *writeOutcome;
}

RunOutcome RunGuarded(RunView& view, RunObserver& observer, FatOutput output, FileSystem& files) {
    std::optional<RunOutcome> writeOutcome;
    try {
        return Regenerate(view, observer, output, files, writeOutcome);
    } catch (const std::bad_alloc&) {
        // Once the fat is written (or has failed and been reported), the
        // outcome stands: the message below would say it was not generated.
        if (writeOutcome) return *writeOutcome;
        if (output.bytes) output.bytes->clear();
        // Everything the run held is freed by now, so the message can be shown.
        view.SetArchiveLabel("");
        view.SetFileLabel("");
        observer.RunEnding(RunOutcome::OutOfMemory);
        ShowError(view, observer, MessageKind::OutOfMemory, kOutOfMemory);
        return RunOutcome::OutOfMemory;
    }
}

}  // namespace

std::string NameRefusal(const FoundName& found) {
    if (found.unheld != 0) return UnheldCharacterMessage(found.name, found.unheld);
    if (found.slotName.size() > kMaxNameLength) return NameTooLongMessage(found.name);
    return {};
}

std::string NameRefusalText(const FoundName& found) {
    if (found.unheld != 0) return UnheldCharacterMessage(found.text, found.unheld);
    return TextOfName(NameRefusal(found));
}

std::string TwinRefusal(const std::string& name, const std::string& earlierName) {
    return TwinNameMessage(name, earlierName);
}

RunObserver& NoObserver() {
    static RunObserver nobody;
    return nobody;
}

RunOutcome RunRegeneration(RunView& view, FileSystem& files) {
    return RunGuarded(view, NoObserver(), {}, files);
}

RunOutcome RunRegeneration(RunView& view, RunObserver& observer, FileSystem& files) {
    return RunGuarded(view, observer, {}, files);
}

RunOutcome DryRunRegeneration(RunView& view, RunObserver& observer, std::vector<unsigned char>& fat,
                              FileSystem& files) {
    fat.clear();
    return RunGuarded(view, observer, {true, &fat}, files);
}

RunOutcome DryRunRegeneration(RunView& view, RunObserver& observer, FileSystem& files) {
    return RunGuarded(view, observer, {true, nullptr}, files);
}

}  // namespace zelvor

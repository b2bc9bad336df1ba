#include "run/regeneration.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "formats/big_archive.h"
#include "formats/fat_table.h"
#include "formats/format_error.h"
#include "run/directory_search.h"

namespace {

constexpr char kPattern[] = "*.big";
constexpr char kFatPath[] = "fifa.fat";
constexpr int kMaxArchives = FatTable::kSlotCount;
constexpr std::size_t kMaxNameLength = FatTable::kMaxArchiveNameLength;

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

std::string DuplicateMessage(std::string_view entryName, const std::string& archiveName) {
    return "Could not add file " + Quoted(entryName) + " from " + Quoted(archiveName) +
           ". File already exists in fat.\nPress Cancel " + "to skip processing rest of big file.";
}

void Warn(RunView& view, const std::string& text) {
    view.ShowMessage(text, kCaptionWarning, MessageIcon::IconWarning, MessageButtons::ButtonsOk);
}

// Keys every entry of `archive` into records of slot `archiveIndex`. Stops early
// when the user answers Cancel to a duplicate.
void AddEntries(RunView& view, FatTable& table, const BigArchive& archive,
                const std::string& archiveName, int archiveIndex) {
    FatRecord record;
    record.archiveIndex = static_cast<std::uint8_t>(archiveIndex);
    record.reserved = 0;
    for (std::int32_t j = 0; j < archive.entryCount; ++j) {
        const BigEntry& entry = archive.entries[j];
        const std::string_view entryName(entry.name, ::strnlen(entry.name, sizeof entry.name));
        view.SetFileLabel(std::string(entryName));
        view.RepaintFileLabel();

        record.entryIndex = static_cast<std::uint32_t>(j);
        record.unpackedSize = entry.unpackedSize;
        record.compressed = entry.compressed != 0 ? 1 : 0;
        record.nameHash = NameHash(entryName);
        std::uint32_t typeCode;
        try {
            typeCode = TypeCodeOf(entryName);
        } catch (const FormatError& error) {
            Warn(view, error.message());
            continue;
        }
        record.bucket = BucketOf(record.nameHash, typeCode);
        try {
            table.AddRecord(record);
        } catch (const FormatError&) {
            MessageAnswer answer =
                view.ShowMessage(DuplicateMessage(entryName, archiveName), kCaptionWarning,
                                 MessageIcon::IconWarning, MessageButtons::ButtonsOkCancel);
            if (answer == MessageAnswer::AnswerCancel) return;
        }
    }
}

RunOutcome Regenerate(RunView& view) {
    FatTable table;
    int archiveCount = 0;
    DirectorySearch search;
    bool moreMatches = search.Start(kPattern);

    while (moreMatches) {
        if (archiveCount >= kMaxArchives) {
            Warn(view, kCapacityReached);
            break;
        }
        moreMatches = search.Next();
        const std::string name = search.CurrentName();
        if (name.size() > kMaxNameLength) {
            Warn(view, NameTooLongMessage(name));
            continue;
        }

        view.SetArchiveLabel(name + kLoadingSuffix);
        view.SetFileLabel("");
        std::unique_ptr<BigArchive> archive;
        try {
            archive = std::make_unique<BigArchive>(name.c_str());
        } catch (const FormatError& error) {
            Warn(view, error.message());
            continue;
        }

        view.SetArchiveLabel(name);
        table.SetArchiveName(archiveCount, name);
        AddEntries(view, table, *archive, name, archiveCount);
        archive.reset();
        ++archiveCount;
    }

    view.SetArchiveLabel("");
    view.SetFileLabel("");

    if (archiveCount == 0) {
        view.ShowMessage(kNothingRead, kCaptionError, MessageIcon::IconWarning,
                         MessageButtons::ButtonsOk);
        return RunOutcome::NothingRead;
    }
    RunOutcome outcome = RunOutcome::FatWritten;
    try {
        table.Write(kFatPath);
    } catch (const FormatError& error) {
        view.ShowMessage(error.message(), kCaptionError, MessageIcon::IconWarning,
                         MessageButtons::ButtonsOk);
        outcome = RunOutcome::WriteFailed;
    }
    view.ShowMessage(kComplete, kCaptionProgram, MessageIcon::IconInformation,
                     MessageButtons::ButtonsOk);
    return outcome;
}

}  // namespace

RunOutcome RunRegeneration(RunView& view) {
    try {
        return Regenerate(view);
    } catch (const std::bad_alloc&) {
        // Everything the run held is freed by now, so the message can be shown.
        view.SetArchiveLabel("");
        view.SetFileLabel("");
        view.ShowMessage(kOutOfMemory, kCaptionError, MessageIcon::IconWarning,
                         MessageButtons::ButtonsOk);
        return RunOutcome::OutOfMemory;
    }
}

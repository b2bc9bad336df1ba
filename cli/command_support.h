// What the commands share: their output in text or JSON, their failures, the
// dry run they observe and the fat they read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/json_output.h"
#include "formats/fat_file.h"
#include "formats/format_error.h"
#include "run/regeneration.h"
#include "run/run_observer.h"

namespace zelvor {

// The keys that the duplicate test compares, bucket and name hash, as one
// number: a fat holds one record at most for each.
std::uint64_t KeyOf(const FatRecord& record);
std::uint64_t KeyOf(std::uint32_t bucket, std::uint32_t nameHash);

// Writes `line` and a line feed on the output (text output only; names in it
// must have gone through Printable).
void PrintLine(const CommandContext& context, std::string_view line);

// A dry run over the current directory, every question
// answered as the context says, with all it knows told to `observer`. Throws
// CommandFailure (kExitOutOfMemory) when memory runs out.
RunOutcome ObserveDryRun(const CommandContext& context, RunObserver& observer);

// The fat at `path` (as the command line gives it), its head read. Throws
// CommandFailure (kExitNoFat) when it cannot be opened or its head is no fat's.
FatReader OpenFatFor(const std::string& path);

// fat.Next(), with its failure as a CommandFailure (kExitNoFat).
std::span<const FatRecord> NextRecords(FatReader& fat);

// Hands every record of `fat` to `each` (as each(index, record)), a chunk at
// a time. Throws CommandFailure (kExitNoFat) when a record is no fat's.
template <class Each>
void ForEachRecord(FatReader& fat, Each each) {
    std::uint32_t index = 0;
    for (auto chunk = NextRecords(fat); !chunk.empty(); chunk = NextRecords(fat)) {
        for (const FatRecord& record : chunk) each(index++, record);
    }
}

// Adds to `json` the fields of `record` beside its keys, and the state and name
// of the entry it points to now: "slot", "archive", "entry", "unpacked_size",
// "compressed", "entry_state", "entry_name". `slotName` is the name in the
// record's slot.
void PutRecord(Json& json, std::string_view slotName, const FatRecord& record,
               const EntryLookup& lookup);

// The fields of `detail` that are known, as a JSON object: "why", "offset",
// "entry", "expected", "found", "system_error" (errno). Empty when nothing is.
Json DetailJson(const FormatDetail& detail);

// Pads `text` (as Printable gives it) with spaces to `width` columns, as a
// terminal shows it (cli/display_width.h).
std::string Padded(std::string text, std::size_t width);

}  // namespace zelvor

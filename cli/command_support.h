// What the commands share: their output in text or JSON and their failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/json_output.h"
#include "formats/fat_file.h"
#include "run/dry_run.h"
#include "run/regeneration.h"

// The keys that the duplicate test compares, bucket and name hash, as one
// number: a fat holds one record at most for each.
std::uint64_t KeyOf(const FatRecord& record);

// Writes `line` and a line feed on the output (text output only; names in it
// must have gone through Printable).
void PrintLine(const CommandContext& context, std::string_view line);

// Tells a failure of `command` that ends it: {"type":"error","command":...,
// "text":...} on the output with --json, else "zelvor-cli: COMMAND: text" on
// the error stream. Returns `status`.
int Fail(const CommandContext& context, std::string_view command, std::string_view text,
         int status);

// Thrown once a failure that ends the command has been told (Fail); RunCommand
// makes `status` the command's exit status.
struct CommandFailed {
    int status;
};

// A dry run over the current directory, every question answered as the
// context says. Throws CommandFailed (kExitOutOfMemory) when memory runs out.
DryRun DryRunFor(const CommandContext& context, std::string_view command);

// A fat file read whole and parsed.
struct FatRead {
    std::string path;  // as the system names it (FilePathOf)
    std::vector<unsigned char> bytes;
    FatFile fat;
};

// The fat at `path` (as the command line gives it). Throws CommandFailed
// (kExitNoFat) when it cannot be read or is no fat.
FatRead ReadFatFor(const CommandContext& context, std::string_view command,
                   const std::string& path);

// The fat of the dry run, parsed (no slot named, no record when it writes none).
FatFile FatOf(const DryRun& run);

// Adds to `json` the fields of `record` of `fat` beside its keys, and the
// state and name of the entry it points to now: "slot", "archive", "entry",
// "unpacked_size", "compressed", "entry_state", "entry_name".
void PutRecord(Json& json, const FatFile& fat, const FatRecord& record,
               const FolderArchives& folder);

// Pads `text` (UTF-8) with spaces to `width` characters.
std::string Padded(std::string text, std::size_t width);

// What the commands share: their output in text or JSON and their failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/exit_status.h"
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

// A dry run over the current directory, every question answered as the
// context says.
DryRun DryRunFor(const CommandContext& context);

// The fat of the dry run, parsed (no slot named, no record when it writes none).
FatFile FatOf(const DryRun& run);

// Pads `text` with spaces to `width` bytes.
std::string Padded(std::string text, std::size_t width);

// A dry run of the regeneration (a run that writes nothing) that keeps what it
// did: the archives it read with their entries, the matches it refused or left
// out, the duplicates it refused and the bytes of the fat it would write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fat_table.h"
#include "formats/format_error.h"
#include "run/regeneration.h"
#include "run/run_view.h"

namespace zelvor {

struct DryRunEntry {
    std::string name;
    std::uint32_t unpackedSize = 0;
    std::uint8_t compressed = 0;
};

struct DryRunArchive {
    std::string name;      // the match, as the run opened it
    std::string slotName;  // the name as its slot in the fat holds it
    std::vector<DryRunEntry> entries;
};

struct DryRunRefusal {
    std::string name;
    std::string reason;   // the warning the run showed
    FormatDetail detail;  // why and where the reader refused it
};

struct DryRunPlace {
    int slot = 0;
    std::uint32_t entryIndex = 0;
};

struct DryRunDuplicate {
    int slot = 0;  // of the archive whose entry was refused
    std::uint32_t entryIndex = 0;
    FatRecord keys;  // the refused record; the one kept has its nameHash and bucket
};

struct DryRun {
    RunOutcome outcome = RunOutcome::NothingRead;
    std::vector<unsigned char> fat;       // empty when a run would write no fat
    std::vector<DryRunArchive> archives;  // archive k took slot k
    std::vector<DryRunRefusal> refused;   // in the order of the search
    std::vector<std::string> leftOut;     // matches after the 99th archive
    std::vector<DryRunDuplicate> duplicates;
    std::vector<DryRunPlace> unsupported;  // entries left out: no type the fat supports
};

// One dry run over the current directory, as RunRegeneration would make it
// with `view` (which answers its questions), through `files`.
DryRun DryRunRegeneration(RunView& view, FileSystem& files = FileSystem::Default());

}  // namespace zelvor

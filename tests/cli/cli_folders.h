// What the tests of the commands share: a folder of several archives, and
// zelvor-cli run in the current folder, its JSON lines parsed back.
#pragma once

#include <string>
#include <vector>

#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

using Strings = std::vector<std::string>;

// a.big, b.big and c.big all hold x.fsh (a.big keeps it); b.big's b!.txt has
// the keys of a.big's aB.txt; a.big holds an unsupported readme.md; d.big is
// no archive and the last name is too long.
void PutSeveral(const ScopedTempDir& dir);

CliResult Cli(Strings args);

// The lines of `--json` and `args`; the status must be `status` and the error
// stream empty.
std::vector<Json> JsonOf(Strings args, int status);

}  // namespace zelvor

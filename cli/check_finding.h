// What check finds, for a command that shows it in its own way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "run/regeneration.h"
#include "run/run_observer.h"

namespace zelvor {

struct CheckFinding {
    RunOutcome outcome = RunOutcome::NothingRead;  // of the dry run
    // "up-to-date", "stale" or "nothing-read", as check's JSON says; empty on failure.
    std::string state;
    // What check prints: the state, and for a stale fat the account (names printable).
    std::vector<std::string> lines;
    // Why fifa.fat cannot be read or is no fat (check then fails).
    std::optional<std::string> failure;
    bool missing = false;  // fifa.fat is not there at all (then failure says so)
};

// check's finding on fifa.fat, from a dry run that `beside` observes as well.
// Throws CommandFailure as check does when memory runs out.
CheckFinding FindFatState(const CommandContext& context, RunObserver& beside);

}  // namespace zelvor

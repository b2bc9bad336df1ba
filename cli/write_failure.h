// What the console adds when fifa.fat cannot be written: the system's reason,
// where the run's message lacks it, and what the user can do about it.
#pragma once

#include <string>

#include "formats/format_error.h"

namespace zelvor {

// The reason to show beside the run's `message`; empty when the message
// already says it or none is known.
std::string WriteFailureReason(const std::string& message, const FormatDetail& detail);

// What to do, by the reason: one sentence.
std::string WriteFailureHint(const FormatDetail& detail);

}  // namespace zelvor

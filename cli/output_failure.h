// The system's reason why the console's output could not be written. A write
// that fails leaves only the stream's error flag, and errno has changed by
// the time the output is flushed: WriteText notes the reason of the first
// failed write of each stream, and the commands ask for it at the end.
#pragma once

#include <cstdio>
#include <string>

namespace zelvor {

// Notes `error` (errno) as the reason why a write to `stream` just failed,
// unless an earlier failure of it was noted.
void NoteWriteFailure(std::FILE* stream, int error);

// Flushes `stream`: 0 when everything written to it arrived, else the
// system's reason (errno) for the first write that failed, -1 where none is
// known.
int OutputFailureOf(std::FILE* stream);

// What the console says when its standard output could not be written for
// `error` (as OutputFailureOf gives it): "cannot write to standard output:
// REASON", or nothing where nobody reads the output any more (a closed pipe).
std::string OutputFailureText(int error);

}  // namespace zelvor

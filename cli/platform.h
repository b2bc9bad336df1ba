// The few operating-system calls of the console front end, one source file a
// platform (platform_posix.cpp, platform_win32.cpp), picked by CMake.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

// Whether `stream` is connected to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Whether `stream` is a terminal that shows colour given as escape sequences:
// on POSIX one whose TERM is set and not "dumb"; on Windows a console that
// takes them (this turns them on for it).
bool ShowsColour(std::FILE* stream);

// How many columns wide the terminal (the console window) that `stream` is
// connected to is; nothing when that cannot be told.
std::optional<std::size_t> TerminalWidth(std::FILE* stream);

// From now on, notes when the terminal is resized: on POSIX systems a handler
// of SIGWINCH sets a flag and does nothing else (reads and writes go on after
// it). Calling it again changes nothing.
void WatchTerminalSize();

// Whether the terminal may have been resized since the last call that said so
// (or since WatchTerminalSize). Windows sends no signal for it, so there the
// answer is always yes: the width is cheap to read again.
bool TerminalMayHaveResized();

// The arguments after the program name. On Windows they are read again from
// the wide command line and held in UTF-8, so that a folder named outside the
// ANSI code page arrives intact.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes `directory` (an argument as ProgramArguments gives it) the current
// directory; on Windows through the wide API, so also beyond MAX_PATH. On
// failure returns false with errno set.
bool ChangeDirectory(const std::string& directory);

// `argument` (as ProgramArguments gives it) as the path that
// FileSystem::Utf8Paths() opens: on Windows the UTF-8 itself, which reaches
// the wide API, so that any name opens whatever the ANSI code page; nothing
// when it is not valid UTF-8. On POSIX the argument as it is.
std::optional<std::string> FilePathOf(const std::string& argument);

// Makes a write to a pipe or socket that nobody reads fail (EPIPE) instead of
// ending the process, so that a run finishes whether or not its messages are read.
void IgnoreBrokenPipes();

// Writes `text` (UTF-8, as Printable makes names) to `stream`: exactly as it
// is, NUL bytes and all, to a file, a pipe or a POSIX terminal; on a Windows
// console through the wide API, so that every character shows whatever the
// console's code page (an invalid byte as U+FFFD).
void WriteText(std::FILE* stream, std::string_view text);

}  // namespace zelvor

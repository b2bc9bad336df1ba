// The few operating-system calls of the console front end, one source file a
// platform (platform_posix.cpp, platform_win32.cpp), picked by CMake.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Whether `stream` is connected to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// The arguments after the program name. On Windows they are read again from
// the wide command line and held in UTF-8, so that a folder named outside the
// ANSI code page arrives intact.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes `directory` (an argument as ProgramArguments gives it) the current
// directory; on Windows through the wide API, so also beyond MAX_PATH. On
// failure returns false with errno set.
bool ChangeDirectory(const std::string& directory);

// Makes a write to a pipe or socket that nobody reads fail (EPIPE) instead of
// ending the process, so that a run finishes whether or not its messages are read.
void IgnoreBrokenPipes();

// Writes `text` to `stream` exactly as it is, NUL bytes and all.
void WriteText(std::FILE* stream, std::string_view text);

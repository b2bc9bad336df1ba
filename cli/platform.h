// The few operating-system calls of the console front end, one source file a
// platform (platform_posix.cpp, platform_win32.cpp), picked by CMake.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Whether `stream` is connected to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Makes `directory` the current directory. On failure returns false with errno set.
bool ChangeDirectory(const std::string& directory);

// Makes a write to a pipe or socket that nobody reads fail (EPIPE) instead of
// ending the process, so that a run finishes whether or not its messages are read.
void IgnoreBrokenPipes();

// Writes `text` to `stream` exactly as it is, NUL bytes and all.
void WriteText(std::FILE* stream, std::string_view text);

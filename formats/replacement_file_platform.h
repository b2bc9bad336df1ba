// The operating system's side of ReplacementFile: one source file a platform
// (replacement_file_posix.cpp, replacement_file_win32.cpp), picked by CMake.
#pragma once

#include <cstdio>
#include <string>

namespace replacement_file_platform {

enum class TargetState { Missing, Writable, NotWritable };

int CurrentProcessId();
// Whether `path` is a file that can be opened for writing (not when it is
// read-only, locked by another program or no regular file: a directory, a
// device, a FIFO), or does not exist. When it is not writable, errno says why:
// EISDIR for a directory, 0 for anything else that is no regular file.
TargetState ProbeTarget(const char* path);
// The file that is really replaced when `path` names it. Where `path` is a
// link that is not to be followed, returns an empty name and sets `refusal` to
// why.
std::string ResolvedTarget(const char* path, std::string& refusal);
// Creates a file without a name in the folder of `target`, which no crash or
// power cut can leave behind; returns a descriptor, or -1 where the system or
// the file system cannot (then a named file is made instead).
int CreateUnnamed(const std::string& target);
// Gives the file of CreateUnnamed behind `stream` the name `name`, failing with
// EEXIST when that name exists.
bool GiveName(std::FILE* stream, const std::string& name);
// Creates `name`, failing with EEXIST when it exists; returns a descriptor or -1.
int CreateExclusive(const std::string& name);
// Gives the new file what it must keep of the one it replaces.
void CopyPermissions(int fd, const char* target);
// A binary stream over `fd`, or nullptr (then `fd` is closed).
std::FILE* StreamOver(int fd);
bool SyncToDisk(std::FILE* stream);
// Renames `from` over `to`. Where the platform refuses because another program
// holds `to` open (Windows) or because `to` belongs to another user in a
// shared folder (POSIX), but `to` itself can be opened for writing, copies
// `from` into `to` in place and removes `from`; `inPlace` is set once `to` is
// being overwritten, so that a failure after that is known to leave it
// incomplete.
bool RenameOver(const std::string& from, const std::string& to, bool& inPlace);
// Makes the rename over `target` (and any name given to a file in its folder)
// last through a power cut.
void SyncFolder(const std::string& target);
void RemoveFile(const std::string& name);

}  // namespace replacement_file_platform

// The texts of a run's messages as the tests expect them, each typed here
// once. The front ends add their own captions and forms: RecordingView's lines
// (recording_view.h), the console's lines (tests/cli), the window's boxes.
#pragma once

#include <string>

namespace zelvor {

inline const std::string kCompleteText = "Fat Regeneration Complete.";
inline const std::string kNothingReadText =
    "No big files were present to be added in the fat. The fat file was not generated.";
inline const std::string kCapacityText =
    "The fat file has reached it's maximum capacity of 99 big files. No more big files will be "
    "processed.";
inline const std::string kOutOfMemoryText =
    "There is not enough memory to regenerate the fat. The fat file was not generated.";

// The question asked when `entry` of `archive` is already in the fat.
std::string DuplicateText(const std::string& entry, const std::string& archive);
// An archive whose file name is longer than a slot takes.
std::string TooLongText(const std::string& archive);
// An archive whose file name has a character (`code`, "U+0100") that the
// fat's code page cannot hold.
std::string UnheldCharacterText(const std::string& archive, const std::string& code);
// An archive whose slot would name the same file as the slot of `earlier`,
// letter case aside.
std::string TwinNameText(const std::string& archive, const std::string& earlier);
std::string UnsupportedText(const std::string& entry, const std::string& extension);
std::string NotValidText(const std::string& archive);
std::string CannotOpenText(const std::string& file);
std::string CannotReadText(const std::string& file, const std::string& reason);
// Whether `text` is the refusal of `file` after a simulated bad sector: with
// EIO's text as the reason on POSIX, with the system's own (any) on Windows.
bool IsBadSectorText(const std::string& text, const std::string& file);
std::string CannotOpenForWritingText(const std::string& file);
// Writing failed after the file was opened: the previous one is kept, or (in
// place) the file is left incomplete.
std::string WriteFailedText(const std::string& file, const std::string& reason);
std::string WriteFailedInPlaceText(const std::string& file, const std::string& reason);
// The reasons (for WriteFailedText) why a link named like the fat is not
// followed: it lies in a shared folder and belongs to another user, or (in a
// run as root) it leads to a file of another owner.
std::string LinkInSharedFolderReason(const std::string& link);
std::string LinkToAnotherOwnersFileReason(const std::string& link);

}  // namespace zelvor

/*
 * Joins fixed wording with the names and reasons a test passes in, giving the full text to compare
 * with a message. Quotes, line breaks and final periods are part of that text, so a change in the
 * program's wording has to be repeated here. The two link functions at the end return only a
 * reason, to be placed inside the parentheses of WriteFailedText.
 */
#include "tests/support/expected_texts.h"

#include <cerrno>
#include <cstring>

namespace zelvor {

std::string DuplicateText(const std::string& entry, const std::string& archive) {
    return "Could not add file \"" + entry + "\" from \"" + archive +
           "\". File already exists in fat.\nPress Cancel to skip processing rest of big file.";
}

// A slot has 16 bytes and one goes to the NUL, which leaves 15 characters.
std::string TooLongText(const std::string& archive) {
    return "File \"" + archive +
           "\" has a name larger than 15 characters which is not supported by the fat format and "
           "therefore will not be added.";
}

// `code` is inserted as it comes, so the caller writes it in its final form, such as "U+0100".
std::string UnheldCharacterText(const std::string& archive, const std::string& code) {
    return "File \"" + archive + "\" has a character in its name (" + code +
           ") that code page 1252 cannot hold, which is not supported by the fat format and "
           "therefore will not be added.";
}

// `archive` is the one left out and `earlier` the one that keeps its slot; swapped arguments would
// still compile.
std::string TwinNameText(const std::string& archive, const std::string& earlier) {
    return "File \"" + archive + "\" has the same name in the fat as \"" + earlier +
           "\" (letter case aside), which is not supported by the fat format and therefore will "
           "not be added.";
}

std::string UnsupportedText(const std::string& entry, const std::string& extension) {
    return "Unsupported file type: " + entry + " (type=" + extension + ")";
}

std::string NotValidText(const std::string& archive) {
    return "Not a valid big file: " + archive;
}

std::string CannotOpenText(const std::string& file) {
    return "Cannot open file: " + file;
}

std::string CannotReadText(const std::string& file, const std::string& reason) {
    return "Cannot read file: " + file + " (" + reason + ")";
}

bool IsBadSectorText(const std::string& text, const std::string& file) {
#ifdef _WIN32
    // The system's reason is not known here, so only the text around it is checked. The length
    // test demands at least one character between the parentheses: "... ()" is rejected.
    const std::string start = "Cannot read file: " + file + " (";
    return text.size() > start.size() + 1 && text.starts_with(start) && text.ends_with(")");
#else
    // FaultyFile throws with this same strerror text, so the whole message can be compared.
    return text == CannotReadText(file, std::strerror(EIO));
#endif
}

std::string CannotOpenForWritingText(const std::string& file) {
    return "Cannot open for writing: " + file;
}

std::string WriteFailedText(const std::string& file, const std::string& reason) {
    return "Cannot write file: " + file + " (" + reason +
           "). The previous file was left unchanged.";
}

// Differs from WriteFailedText in its last sentence, since here the old content is already lost.
std::string WriteFailedInPlaceText(const std::string& file, const std::string& reason) {
    return "Cannot write file: " + file + " (" + reason +
           "). The file is incomplete and must be written again.";
}

std::string LinkInSharedFolderReason(const std::string& link) {
    return "the link " + link +
           " belongs to neither this user nor the owner of its folder, which anyone may write to";
}

std::string LinkToAnotherOwnersFileReason(const std::string& link) {
    return "the link " + link +
           " leads to a file of another owner than its own, which a run as root does not follow";
}

}  // namespace zelvor

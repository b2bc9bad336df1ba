// One table of entry names beyond plain ASCII, as zelvor-cli shows them on
// Linux and under Wine in code pages 1252 and 1251, for the tests that run
// every command over one folder that holds them.
#pragma once

#include <string>
#include <vector>

namespace zelvor {

struct EntryNameCase {
    const char* label;
    std::string bytes;  // the entry's name, as the archive holds it
    std::string typed;  // the name typed to look it up (UTF-8)
    // The name in text output (UTF-8, escapes and all) and in a JSON string,
    // on POSIX and under the code pages 1252 and 1251.
    std::string shownPosix, jsonPosix;
    std::string shown1252, json1252;
    std::string shown1251, json1251;
    // Whether `which` under code page 1252 finds `typed`; else it is refused,
    // as the code page cannot hold it.
    bool typedHeldIn1252;
};

// In the archive kEntryNamesArchive, in this order.
extern const std::vector<EntryNameCase> kEntryNameCases;
extern const char* const kEntryNamesArchive;

}  // namespace zelvor

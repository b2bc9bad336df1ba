#include "tests/cli/entry_name_table.h"

namespace zelvor {

const char* const kEntryNamesArchive = "names.big";

const std::vector<EntryNameCase> kEntryNameCases = {
    {"Ascii", "data/ascii.fsh", "data/ascii.fsh", "data/ascii.fsh", "data/ascii.fsh",
     "data/ascii.fsh", "data/ascii.fsh", "data/ascii.fsh", "data/ascii.fsh", true},
    // é and € in Windows-1252 (0xE9, 0x80): not UTF-8.
    {"Windows1252Letters", "data/caf\xe9_\x80.loc", "data/caf\xc3\xa9_\xe2\x82\xac.loc",
     "data/caf\xc3\xa9_\xe2\x82\xac.loc", "data/caf\xc3\xa9_\xe2\x82\xac.loc",
     "data/caf\xc3\xa9_\xe2\x82\xac.loc", "data/caf\xc3\xa9_\xe2\x82\xac.loc",
     "data/caf\xd0\xb9_\xd0\x82.loc", "data/caf\xd0\xb9_\xd0\x82.loc", true},  // й, Ђ
    // 0x81, which Windows-1252 leaves undefined: U+0081, a control.
    {"UndefinedInWindows1252", "data/odd\x81.fsh", "data/odd\xc2\x81.fsh", "data/odd\\x81.fsh",
     "data/odd\xc2\x81.fsh", "data/odd\\x81.fsh", "data/odd\xc2\x81.fsh", "data/odd\xd0\x83.fsh",
     "data/odd\xd0\x83.fsh", true},  // Ѓ in 1251
    // été in UTF-8, which is also Windows-1252 text (Ã©tÃ©).
    {"Utf8AlsoWindows1252", "data/\xc3\xa9t\xc3\xa9.fsh", "data/\xc3\xa9t\xc3\xa9.fsh",
     "data/\xc3\xa9t\xc3\xa9.fsh", "data/\xc3\xa9t\xc3\xa9.fsh",
     "data/\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9.fsh", "data/\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9.fsh",
     "data/\xd0\x93\xc2\xa9t\xd0\x93\xc2\xa9.fsh", "data/\xd0\x93\xc2\xa9t\xd0\x93\xc2\xa9.fsh",
     true},
    // U+202E, the right-to-left override, in UTF-8.
    {"BidiControl", "data/\xe2\x80\xaegnp.txt", "data/\xe2\x80\xaegnp.txt", "data/\\u202egnp.txt",
     "data/\xe2\x80\xaegnp.txt", "data/\xc3\xa2\xe2\x82\xac\xc2\xaegnp.txt",
     "data/\xc3\xa2\xe2\x82\xac\xc2\xaegnp.txt", "data/\xd0\xb2\xd0\x82\xc2\xaegnp.txt",
     "data/\xd0\xb2\xd0\x82\xc2\xaegnp.txt", false},
};

}  // namespace zelvor

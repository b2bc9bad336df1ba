// A whole regeneration run over a folder made from the input (see
// folder_input.h): archives good and bad, directories, FIFOs and links named
// like archives, names of any bytes, duplicates answered OK or Cancel, an old
// "fifa.fat" of several kinds. Every run must end with both labels empty and a
// "fifa.fat" that is either the complete new table or exactly what stood
// before, with no temporary file left behind. On POSIX systems, whose search
// order is known, the run is also compared call by call and byte by byte with
// an independent model built on reference_reader.cpp. A dry run over the same
// folder first must leave it as it was, tell the view the same calls and
// produce the bytes that the run then writes.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "formats/fat_keys.h"
#include "formats/format_error.h"
#include "fuzz/folder_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_reader.h"
#include "run/dry_run.h"
#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/recording_view.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsMatch(const std::string& name) {
    constexpr std::string_view suffix = ".BIG";
    if (name.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (UpperAscii(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

std::deque<MessageAnswer> Answers(std::uint8_t cancelBits) {
    std::deque<MessageAnswer> answers;
    for (int k = 0; k < 6; ++k) {
        answers.push_back((cancelBits >> k & 1) ? MessageAnswer::AnswerCancel
                                                : MessageAnswer::AnswerOk);
    }
    return answers;
}

#ifndef _WIN32

// A name in UTF-8 as the game on Windows holds it, worked out with iconv and
// towupper rather than the code under test: its Windows-1252 bytes for the
// slot (or the first character that the code page lacks) and its characters
// in upper case for the order. A name that is not UTF-8 counts byte for byte.
struct ModelName {
    std::string slot;
    char32_t unheld = 0;
    std::u32string key;  // the order NTFS and Wine return names in
};

std::optional<std::u32string> ModelDecode(const std::string& name) {
    std::u32string characters(name.size(), U'\0');
    iconv_t cd = ::iconv_open("UTF-32LE", "UTF-8");
    char* in = const_cast<char*>(name.data());
    std::size_t inLeft = name.size();
    char* out = reinterpret_cast<char*>(characters.data());
    std::size_t outLeft = characters.size() * 4;
    const std::size_t done = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    characters.resize(characters.size() - outLeft / 4);
    return characters;  // UTF-32LE on the little-endian machines this runs on
}

ModelName ModelNameOf(const std::string& name) {
    ModelName model;
    const std::optional<std::u32string> characters = ModelDecode(name);
    if (!characters) {
        model.slot = name;
        for (unsigned char c : name) model.key.push_back(c < 0x80 ? UpperAscii(char(c)) : c);
        return model;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    for (char32_t c : *characters) {
        // Windows fills the five holes of the code page with the C1 controls of
        // the same number; iconv leaves them out.
        std::string byte;
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            byte.push_back(static_cast<char>(c));
        } else {
            char buffer[4];
            char32_t one = c;
            iconv_t cd = ::iconv_open("WINDOWS-1252", "UTF-32LE");
            char* in = reinterpret_cast<char*>(&one);
            std::size_t inLeft = 4;
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            if (::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
                byte.assign(buffer, out);
            }
            ::iconv_close(cd);
        }
        // The letters of the code page sort in upper case (Windows keeps the
        // micro sign as it is); a name with any other character is refused, and
        // its characters sort as they are.
        const bool folds = !byte.empty() && c != 0xB5;
        model.key.push_back(folds ? static_cast<char32_t>(std::towupper(wint_t(c))) : c);
        if (byte.empty() && model.unheld == 0) model.unheld = c;
        model.slot += byte;
    }
    if (model.unheld != 0) model.slot.clear();
    std::setlocale(LC_CTYPE, "C");
    return model;
}

// A slot's name as Windows compares file names: each byte's Windows-1252
// character (worked out with iconv; the five holes stand for the C1 controls
// of the same number), letters in upper case. Two slots with one key name one
// file to the game.
std::u32string ModelSlotKey(const std::string& slot) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::u32string key;
    for (unsigned char byte : slot) {
        char32_t c = byte;
        if (byte >= 0x80 && byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 &&
            byte != 0x9D) {
            char one = static_cast<char>(byte);
            char32_t out32 = 0;
            iconv_t cd = ::iconv_open("UTF-32LE", "WINDOWS-1252");
            char* in = &one;
            std::size_t inLeft = 1;
            char* out = reinterpret_cast<char*>(&out32);
            std::size_t outLeft = sizeof out32;
            if (::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
                c = out32;
            }
            ::iconv_close(cd);
        }
        key.push_back(c == 0xB5 ? c : static_cast<char32_t>(std::towupper(wint_t(c))));
    }
    std::setlocale(LC_CTYPE, "C");
    return key;
}

// Names in the order NTFS and Wine return them: letters in upper case, then
// plain bytes.
bool FoldedBefore(const std::string& a, const std::string& b) {
    const ModelName ma = ModelNameOf(a), mb = ModelNameOf(b);
    if (ma.key != mb.key) return ma.key < mb.key;
    return std::vector<unsigned char>(a.begin(), a.end()) <
           std::vector<unsigned char>(b.begin(), b.end());
}

struct ExpectedRun {
    std::vector<std::string> calls;
    RunOutcome outcome = RunOutcome::FatWritten;
    Bytes fat;  // when written
};

// What the run must do with the folder, worked out without the code under test
// (apart from the key functions, whose values the unit tests pin down).
ExpectedRun Model(const std::vector<PlacedItem>& items, OldFat oldFat, std::uint8_t cancelBits) {
    std::vector<const PlacedItem*> matches;
    for (const PlacedItem& item : items) {
        if (IsMatch(item.name)) matches.push_back(&item);
    }
    std::sort(matches.begin(), matches.end(), [](const PlacedItem* a, const PlacedItem* b) {
        return FoldedBefore(a->name, b->name);
    });
    std::deque<MessageAnswer> answers = Answers(cancelBits);

    ExpectedRun run;
    auto& calls = run.calls;
    std::vector<std::string> slotNames;
    std::vector<std::pair<std::u32string, std::string>> taken;  // slot key, archive name
    std::vector<FatImageRecord> records;
    std::set<std::pair<std::uint32_t, std::uint32_t>> keys;  // bucket, hash
    int archives = 0;

    for (const PlacedItem* matchPointer : matches) {
        const PlacedItem& match = *matchPointer;
        if (archives == 99) {
            calls.push_back(WarningLine(kCapacityText));
            break;
        }
        const std::string& name = match.name;
        const ModelName model = ModelNameOf(name);
        if (model.unheld != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(model.unheld));
            calls.push_back(WarningLine(UnheldCharacterText(name, code)));
            continue;
        }
        if (model.slot.size() > 15) {
            calls.push_back(WarningLine(TooLongText(name)));
            continue;
        }
        const std::u32string slotKey = ModelSlotKey(model.slot);
        const auto twin = std::find_if(taken.begin(), taken.end(),
                                       [&](const auto& slot) { return slot.first == slotKey; });
        if (twin != taken.end()) {
            calls.push_back(WarningLine(TwinNameText(name, twin->second)));
            continue;
        }
        calls.push_back("archive: " + name + " (loading)");
        calls.push_back("file: ");
        if (match.type != PlacedItem::Type::Regular) {
            calls.push_back(WarningLine(CannotOpenText(name)));
            continue;
        }
        const ReferenceArchive archive = ReadReference(match.bytes);
        if (!archive.valid) {
            calls.push_back(WarningLine(NotValidText(name)));
            continue;
        }
        calls.push_back("archive: " + name);
        slotNames.push_back(model.slot);
        taken.emplace_back(slotKey, name);
        for (std::size_t j = 0; j < archive.entries.size(); ++j) {
            const ReferenceArchiveEntry& entry = archive.entries[j];
            calls.push_back("file: " + entry.name);
            calls.push_back("repaint");
            const std::uint32_t hash = NameHash(entry.name);
            const std::optional<std::uint32_t> typeCode = TypeCodeOf(entry.name);
            if (!typeCode) {
                calls.push_back(WarningLine(UnsupportedTypeMessage(entry.name)));
                continue;
            }
            const std::uint32_t bucket = BucketOf(hash, *typeCode);
            if (!keys.insert({bucket, hash}).second) {
                calls.push_back(QuestionLine(DuplicateText(entry.name, name)));
                MessageAnswer answer = MessageAnswer::AnswerOk;
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
                if (answer == MessageAnswer::AnswerCancel) break;
                continue;
            }
            records.push_back({hash, bucket, static_cast<std::uint32_t>(j), entry.unpackedSize,
                               static_cast<unsigned>(archives), entry.compressed, 0});
        }
        ++archives;
    }
    calls.push_back("archive: ");
    calls.push_back("file: ");
    if (archives == 0) {
        calls.push_back(kNothingRead);
        run.outcome = RunOutcome::NothingRead;
        return run;
    }
    if (oldFat == OldFat::Directory || oldFat == OldFat::Fifo) {
        calls.push_back(ErrorLine(CannotOpenForWritingText("fifa.fat")));
        run.outcome = RunOutcome::WriteFailed;
    } else {
        run.fat = LayOutFat(slotNames, records);
    }
    calls.push_back(kComplete);
    return run;
}

#endif

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n    " + line;
    return text;
}

// What stands as "fifa.fat" now, in a form that can be compared.
std::string FatState() {
    std::error_code error;
    const fs::file_status status = fs::symlink_status("fifa.fat", error);
    if (!fs::exists(status)) return "none";
    if (fs::is_directory(status)) return "directory";
    if (!fs::is_regular_file(status)) return "special";
    const Bytes bytes = ReadBytes("fifa.fat");
    return "file:" + std::string(bytes.begin(), bytes.end());
}

// Checks what must hold after any run; returns the "fifa.fat" now standing.
std::string CheckInvariants(const RecordingView& view, RunOutcome outcome,
                            const std::string& before) {
    FUZZ_CHECK(view.archiveLabel.empty() && view.fileLabel.empty(), "labels empty after the run");
    FUZZ_CHECK(outcome != RunOutcome::OutOfMemory, "out of memory on a small input");
    for (const RecordedMessage& m : view.messages) {
        FUZZ_CHECK(m.caption == "Warning" || m.caption == "Error" || m.caption == "Zelvor",
                   "caption " + m.caption);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        FUZZ_CHECK(name.rfind("fifa.fat", 0) != 0 || name == "fifa.fat" || IsMatch(name),
                   "left behind: " + name);
    }
    const std::string after = FatState();
    if (outcome == RunOutcome::FatWritten) {
        FUZZ_CHECK(after.rfind("file:BFAT", 0) == 0, "a fat was written");
        FUZZ_CHECK(ReadFatImage(Bytes(after.begin() + 5, after.end())).wellFormed,
                   "the fat is well formed and its size matches its record count");
    } else {
        FUZZ_CHECK(after == before, "the previous fifa.fat is kept: " + before + " / " + after);
    }
    return after;
}

// The dry run did what the run did, up to the writing of the file.
void CheckDryRun(const DryRun& dry, const RecordingView& dryView, const RecordingView& view,
                 RunOutcome outcome, const std::string& after) {
    std::vector<std::string> calls = view.calls;
    if (outcome == RunOutcome::WriteFailed) {
        // The one call that the dry run cannot make: the failure to write.
        FUZZ_CHECK(calls.size() >= 2, "a failed write is told");
        calls.erase(calls.end() - 2);
    }
    FUZZ_CHECK(dryView.calls == calls, "the dry run's calls differ from the run's:" +
                                           Joined(dryView.calls) + "\n  run:" + Joined(calls));
    const bool read = outcome != RunOutcome::NothingRead;
    FUZZ_CHECK(dry.outcome == (read ? RunOutcome::FatWritten : RunOutcome::NothingRead),
               "dry run outcome");
    FUZZ_CHECK(dry.fat.empty() != read, "the dry run has a fat when the run read an archive");
    if (outcome == RunOutcome::FatWritten) {
        FUZZ_CHECK(after == "file:" + std::string(dry.fat.begin(), dry.fat.end()),
                   "the dry run's fat differs from the written one");
    }
    std::size_t slotsNamed = 0;
    for (const std::string& call : dryView.calls) {
        if (call.rfind("archive: ", 0) == 0 && call.size() > 9 &&
            call.find(" (loading)") == std::string::npos) {
            ++slotsNamed;
        }
    }
    FUZZ_CHECK(dry.archives.size() == slotsNamed, "one archive told for each slot named");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool entered = [] {
        fs::current_path(ScratchFolder());
        return true;
    }();
    (void)entered;
    EmptyFolder(ScratchFolder());

    const FolderPlan plan = DecodeFolder(data, size);
    const std::vector<PlacedItem> placed = PlaceFolder(plan);
    const std::string before = FatState();

    RecordingView dryView;
    dryView.answers = Answers(plan.cancelAnswers);
    const DryRun dry = DryRunRegeneration(dryView);
    FUZZ_CHECK(FatState() == before, "the dry run left fifa.fat as it was");

    RecordingView view;
    view.answers = Answers(plan.cancelAnswers);
    const RunOutcome outcome = RunRegeneration(view);
    const std::string after = CheckInvariants(view, outcome, before);
    CheckDryRun(dry, dryView, view, outcome, after);

#ifndef _WIN32
    const ExpectedRun expected = Model(placed, plan.oldFat, plan.cancelAnswers);
    FUZZ_CHECK(view.calls == expected.calls, "calls differ; expected:" + Joined(expected.calls) +
                                                 "\n  got:" + Joined(view.calls));
    FUZZ_CHECK(outcome == expected.outcome, "outcome");
    if (outcome == RunOutcome::FatWritten) {
        FUZZ_CHECK(after == "file:" + std::string(expected.fat.begin(), expected.fat.end()),
                   "fat bytes differ from the model");
    }
#else
    (void)placed;
    (void)after;
#endif
    return 0;
}

}  // namespace zelvor

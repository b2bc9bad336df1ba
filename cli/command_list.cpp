// list [FAT]: the slots and records of a fat (fifa.fat unless named), each
// record with the name of its entry wherever the archive that a run reads into
// that slot still has, in that place, an entry with the record's keys. The
// records are read and written out a chunk at a time; --archive and --name
// keep only those of some slots, or of entries whose names match a pattern.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/name_pattern.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/hex_digits.h"
#include "run/system_names.h"
#include "run/windows_1252.h"

namespace zelvor {

namespace {

// Appends Printable(name); a name in printable ASCII as it is, without a copy.
void AppendPrintable(std::string& line, std::string_view name) {
    for (const char c : name) {
        if (c < 0x20 || c > 0x7E) {
            line += Printable(name);
            return;
        }
    }
    line += name;
}

// Appends what the name column shows: the entry's name where it has the
// record's keys, and what differs.
void NameText(std::string& line, const EntryLookup& lookup) {
    const bool named = lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData;
    if (named) AppendPrintable(line, lookup.name);
    if (lookup.state == EntryState::Matches) return;
    if (named) line += ' ';
    line += EntryStateNote(lookup);
}

// `value` right-aligned in `width` bytes (never cut), written at `at`;
// returns the end.
char* PutRight(char* at, std::uint64_t value, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    if (count < width) at = std::fill_n(at, width - count, ' ');
    return std::copy(digits, end, at);
}

int SlotsNamed(const FatFile& head) {
    int used = 0;
    for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) used += head.SlotUnused(slot) ? 0 : 1;
    return used;
}

// The characters of a name with the letters of Windows-1252 in upper case, as
// the slots' names are compared; a byte that is no character stays apart.
std::u32string LettersOf(const std::vector<NameCharacter>& characters, std::string_view bytes) {
    std::u32string letters;
    for (const NameCharacter& c : characters) {
        letters.push_back(c.character ? UpperCaseOf(*c.character)
                                      : 0x110000 + static_cast<unsigned char>(bytes[c.at]));
    }
    return letters;
}

class Listing {
  public:
    Listing(const CommandContext& context, FatReader& fat, const FolderArchives& folder)
        : context_(context), fat_(fat), folder_(folder) {
        for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
            archiveOf_[slot] = folder.ArchiveNamed(fat.head().SlotName(slot));
            if (!context.json) {
                printableSlot_[slot] = PrintableSlot(fat.head().SlotName(slot));
                slotColumn_[slot] = Padded(printableSlot_[slot], kArchiveColumn);
                continue;
            }
            // The fields of a record of the slot, the same for each: laid out once.
            JsonLine fields;
            const std::string& object = fields.Number("slot", static_cast<std::uint64_t>(slot))
                                            .SlotText("archive", fat.head().SlotName(slot))
                                            .End();
            slotFields_[slot].assign(1, ',');
            slotFields_[slot].append(object, 1, object.size() - 3);  // without "{" and "}\n"
        }
        // The names of entries are bytes: a pattern matches them in the slots'
        // code page (where it holds the pattern) and in UTF-8.
        for (const std::string& pattern : context.namePatterns) {
            char32_t unheld = 0;
            for (const std::string& spelling : SpellingsOf(pattern, unheld)) {
                std::optional<NamePattern> compiled = NamePattern::Compile(spelling);
                if (!compiled) {
                    throw CommandFailure{"--name=" + PrintableUtf8(pattern) +
                                             ": unknown character class (the classes are " +
                                             NamePattern::kClassNames + ")",
                                         kExitUsage};
                }
                patterns_.push_back(std::move(*compiled));
            }
        }
        SelectSlots();
    }

    void Head(const std::string& path) const {
        const FatFile& head = fat_.head();
        const int used = SlotsNamed(head);
        if (context_.json) {
            Json json;
            json["type"] = "fat";
            PutUtf8Text(json, "path", path);
            json["size"] = fat_.size();
            json["slots_named"] = used;
            json["records"] = fat_.recordCount();
            WriteJsonLine(context_.out, json);
            for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
                if (head.SlotUnused(slot)) continue;
                Json slotJson;
                slotJson["type"] = "slot";
                slotJson["slot"] = slot;
                PutSlotText(slotJson, "name", head.SlotName(slot));
                WriteJsonLine(context_.out, slotJson);
            }
            return;
        }
        PrintLine(context_, PrintableUtf8(path) + ": " + std::to_string(fat_.size()) + " bytes, " +
                                std::to_string(used) + " archive slots named, " +
                                std::to_string(fat_.recordCount()) + " records");
        for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
            if (!head.SlotUnused(slot)) {
                PrintLine(context_,
                          "  slot " + Padded(std::to_string(slot), 3) + printableSlot_[slot]);
            }
        }
        if (used < FatLayout::kSlotCount) {
            PrintLine(context_, "  " + std::to_string(FatLayout::kSlotCount - used) +
                                    " slots unused (each named \"" + FatLayout::kFiller +
                                    "\" in the fat, a name no archive has)");
        }
        if (fat_.recordCount() == 0) return;
        PrintLine(context_, "");
        PrintLine(context_,
                  "  record hash       bucket archive         entry unpacked compressed name");
    }

    // With --archive or --name, how many records were listed.
    void Tail() {
        if (!filtered()) return;
        if (context_.json) {
            json_.Text("type", "listed").Number("records", listed_);
            Emit(json_.End());
            return;
        }
        Emit("  " + std::to_string(listed_) + " of " + std::to_string(fat_.recordCount()) +
             " records match --archive and --name\n");
    }

    void Record(std::uint32_t index, const FatRecord& record) {
        if (!wanted_[record.archiveIndex]) return;
        const EntryLookup lookup = folder_.LookUp(archiveOf_[record.archiveIndex], record);
        if (!context_.namePatterns.empty() && !NameMatches(lookup)) return;
        ++listed_;
        if (context_.json) {
            RecordJson(index, record, lookup);
            return;
        }
        // The columns before and after the slot's name are laid out in a
        // buffer, then appended to the output at once (the hash as Hex32
        // writes it).
        char columns[48];
        char* at = std::copy_n("  ", 2, columns);
        at = PutRight(at, index, 6);
        *at++ = ' ';
        at = PutHex32(at, record.nameHash, HexCase::Upper);
        *at++ = ' ';
        at = PutRight(at, record.bucket, 6);
        *at++ = ' ';
        out_.append(columns, at);
        out_ += slotColumn_[record.archiveIndex];
        at = PutRight(columns, record.entryIndex, 6);
        at = PutRight(at, record.unpackedSize, 9);
        const std::string_view compressed = record.compressed ? " yes        " : " no         ";
        at = std::copy(compressed.begin(), compressed.end(), at);
        out_.append(columns, at);
        NameText(out_, lookup);
        out_ += '\n';
        WriteIfFull();
    }

    // Whatever is still held goes out, also when a failure ends the listing.
    ~Listing() { WriteText(context_.out, out_); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

  private:
    bool filtered() const { return !context_.archives.empty() || !context_.namePatterns.empty(); }

    // The slots of --archive: a number, or a name that the slot holds or that
    // the archive a run reads into it has, letter case aside.
    void SelectSlots() {
        wanted_.fill(context_.archives.empty());
        for (const std::string& argument : context_.archives) {
            bool found = false;
            const bool number = argument.find_first_not_of("0123456789") == std::string::npos;
            const std::u32string archive = LettersOf(TextCharactersOf(argument), argument);
            for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
                if (fat_.head().SlotUnused(slot)) continue;
                const std::string_view slotName = fat_.head().SlotName(slot);
                const auto namedBy = [&](const std::string& name) {
                    return LettersOf(CharactersOf(name), name) == archive;
                };
                const bool named =
                    number ? std::stoi(argument) == slot
                           : LettersOf(SlotCharactersOf(slotName), slotName) == archive ||
                                 (archiveOf_[slot] != FolderArchives::kNoArchive &&
                                  namedBy(folder_.ArchiveName(archiveOf_[slot])));
                if (named) wanted_[slot] = found = true;
            }
            if (!found) {
                throw CommandFailure{"--archive=" + PrintableUtf8(argument) + ": " +
                                         (number ? "that slot of the fat is unused"
                                                 : "no slot of the fat names that archive" +
                                                       NearestArchive(argument)),
                                     kExitUsage, number ? "unused-slot" : "unknown-archive"};
            }
        }
    }

    // " (did you mean NAME?)" with the name of a slot, or of the archive a run
    // reads into it, that `archive` is near (their names before the extension,
    // so that "d.big" is not taken for "a.big"); empty when none is.
    std::string NearestArchive(std::string_view archive) const {
        const auto stem = [](std::string_view name) { return name.substr(0, name.rfind('.')); };
        std::vector<std::string_view> names;
        for (int slot = 0; slot < FatLayout::kSlotCount; ++slot) {
            if (fat_.head().SlotUnused(slot)) continue;
            if (archiveOf_[slot] != FolderArchives::kNoArchive) {
                names.push_back(folder_.ArchiveName(archiveOf_[slot]));
            }
            names.push_back(fat_.head().SlotName(slot));
        }
        std::vector<std::string_view> stems;
        for (const std::string_view name : names) stems.push_back(stem(name));
        const std::string_view nearest = NearestWord(stem(archive), stems);
        for (std::size_t i = 0; i < stems.size(); ++i) {
            if (!nearest.empty() && stems[i].data() == nearest.data()) {
                return " (did you mean " + Printable(names[i]) + "?)";
            }
        }
        return {};
    }

    bool NameMatches(const EntryLookup& lookup) const {
        if (lookup.state != EntryState::Matches && lookup.state != EntryState::OtherData) {
            return false;
        }
        for (const NamePattern& pattern : patterns_) {
            if (pattern.Matches(lookup.name)) return true;
        }
        return false;
    }

    // The record lines are written in blocks of kOutputBlock bytes or so.
    static constexpr std::size_t kOutputBlock = std::size_t{1} << 16;

    void Emit(const std::string& line) {
        out_ += line;
        WriteIfFull();
    }
    void WriteIfFull() {
        if (out_.size() >= kOutputBlock) {
            WriteText(context_.out, out_);
            out_.clear();
        }
    }

    // The JSON line of a record, the fields of PutRecord, laid out in one
    // buffer and appended to the output at once: byte for byte what JsonLine
    // lays out for them. Only the entry's name may need escapes; one that
    // needs none is copied whole, any other is laid out by AppendTextField.
    void RecordJson(std::uint32_t index, const FatRecord& record, const EntryLookup& lookup) {
        const std::string& slot = slotFields_[record.archiveIndex];   // "slot", "archive"
        const std::string_view state = EntryStateName(lookup.state);  // a word or two
        const bool named =
            lookup.state != EntryState::NoSuchEntry && lookup.state != EntryState::ArchiveNotRead;
        const bool plain = !named || NeedsNoEscape(lookup.name);
        const std::size_t most = kRecordFieldsMost + slot.size() + state.size() +
                                 (plain && named ? lookup.name.size() : 0);
        if (lineRoom_ < most) {
            lineRoom_ = std::max(most, std::size_t{4096});
            lineBuffer_ = std::make_unique_for_overwrite<char[]>(lineRoom_);
        }
        char* at = Put(lineBuffer_.get(), "{\"type\":\"record\",\"index\":");
        at = PutNumber(at, index);
        at = Put(at, ",\"hash\":");
        at = PutNumber(at, record.nameHash);
        at = Put(at, ",\"bucket\":");
        at = PutNumber(at, record.bucket);
        at = std::copy(slot.begin(), slot.end(), at);
        at = Put(at, ",\"entry\":");
        at = PutNumber(at, record.entryIndex);
        at = Put(at, ",\"unpacked_size\":");
        at = PutNumber(at, record.unpackedSize);
        at = record.compressed != 0 ? Put(at, ",\"compressed\":true,\"entry_state\":\"")
                                    : Put(at, ",\"compressed\":false,\"entry_state\":\"");
        at = std::copy(state.begin(), state.end(), at);
        *at++ = '"';
        if (named && plain) {
            at = Put(at, ",\"entry_name\":\"");
            at = std::copy(lookup.name.begin(), lookup.name.end(), at);
            *at++ = '"';
        }
        if (plain) {
            at = Put(at, "}\n");
            out_.append(lineBuffer_.get(), at);
        } else {
            *at++ = ',';
            out_.append(lineBuffer_.get(), at);
            AppendTextField(out_, "entry_name", lookup.name);
            out_.append("}\n", 2);
        }
        WriteIfFull();
    }

    // Room for what RecordJson lays out besides the slot's fields, the state
    // and the name: keys, five numbers of at most 20 digits, quotes and braces.
    static constexpr std::size_t kRecordFieldsMost = 256;

    static char* PutNumber(char* at, std::uint64_t value) {
        return std::to_chars(at, at + 20, value).ptr;
    }
    // Copies the string literal `text` to `at`; returns the end.
    template <std::size_t N>
    static char* Put(char* at, const char (&text)[N]) {
        std::memcpy(at, text, N - 1);
        return at + (N - 1);
    }

    const CommandContext& context_;
    FatReader& fat_;
    const FolderArchives& folder_;
    std::array<int, FatLayout::kSlotCount> archiveOf_{};
    std::array<std::string, FatLayout::kSlotCount> printableSlot_;
    std::array<std::string, FatLayout::kSlotCount> slotFields_;  // with --json
    static constexpr std::size_t kArchiveColumn = 15;
    std::array<std::string, FatLayout::kSlotCount> slotColumn_;  // padded to kArchiveColumn
    JsonLine json_;
    std::unique_ptr<char[]> lineBuffer_;  // where RecordJson lays out a line
    std::size_t lineRoom_ = 0;
    std::string out_;
    std::array<bool, FatLayout::kSlotCount> wanted_{};  // the slots whose records are listed
    std::uint64_t listed_ = 0;
    std::vector<NamePattern> patterns_;  // of --name, in each spelling
};

}  // namespace

int ListCommand(const CommandContext& context) {
    const std::string path = context.operands.empty() ? kFatPath : context.operands[0];
    {
        // A fat with a damaged record is refused before anything is listed.
        FatReader check = OpenFatFor(path);
        ForEachRecord(check, [](std::uint32_t, const FatRecord&) {});
    }
    FolderArchives folder;
    ObserveDryRun(context, folder);
    FatReader fat = OpenFatFor(path);
    Listing listing(context, fat, folder);
    listing.Head(path);
    ForEachRecord(
        fat, [&](std::uint32_t index, const FatRecord& record) { listing.Record(index, record); });
    listing.Tail();
    return kExitOk;
}

}  // namespace zelvor

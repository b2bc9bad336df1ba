// which NAME...: for each name its keys and the record of fifa.fat that serves
// it, with the entries of the folder's archives that lose the name to it, or
// why none serves it, with the names of the archives' entries that differ from
// it only in letter case or in \ for /.
#include <algorithm>
#include <bitset>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/folder_archives.h"
#include "cli/printable.h"
#include "formats/ascii_case.h"
#include "formats/code_point_text.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"
#include "run/directory_search.h"
#include "run/system_names.h"

namespace zelvor {

namespace {

struct Answer {
    std::uint32_t hash = 0;
    std::optional<std::uint32_t> typeCode, bucket;
    std::string unsupported;              // TypeCodeOf's text, when it refuses the name
    std::optional<std::uint32_t> record;  // the index of the record that serves the name
    FatRecord served;                     // that record
    std::vector<std::string> nearNames;   // not served: entries of another case or separator
    struct Loser {
        int slot;
        std::uint32_t entry;
        std::string name;
    };
    std::vector<Loser> losers;  // served: the entries a run refuses for the served keys
};

constexpr std::size_t kNearNamesShown = 3;

// `name` as the near matches compare it: ASCII letters in lower case, \ as /.
void Fold(std::string_view name, std::string& folded) {
    folded.assign(name);
    for (char& c : folded) {
        c = c == '\\' ? '/' : AsciiLower(c);
    }
}

// The folder's archives, looked at for the names asked for: the entries that
// a run refuses for a served name's keys, and the near matches of a name that
// none serves, in the same pass as the entries kept.
class WhichFolder : public FolderArchives {
  public:
    WhichFolder(const std::vector<std::string>& names, std::vector<Answer>& answers)
        : FolderArchives(OnlyWanted{}), names_(names), answers_(answers) {
        std::string folded;
        for (std::size_t k = 0; k < answers.size(); ++k) {
            if (answers[k].record) {
                servedByKey_[KeyOf(answers[k].served)].push_back(k);
            } else if (names[k].size() < lengths_.size()) {
                Fold(names[k], folded);
                unservedByFold_[folded].push_back(k);
                lengths_.set(folded.size());
            }
        }
    }

    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override {
        FolderArchives::ArchiveRead(slot, name, slotName, archive);
    }

    void EntriesRead(int slot, std::size_t first, std::span<const BigEntry> entries) override {
        FolderArchives::EntriesRead(slot, first, entries);
        if (unservedByFold_.empty()) return;
        for (const BigEntry& entry : entries) {
            const std::string_view entryName(entry.name, ::strnlen(entry.name, sizeof entry.name));
            if (!lengths_.test(entryName.size())) continue;
            Fold(entryName, folded_);
            const auto found = unservedByFold_.find(folded_);
            if (found == unservedByFold_.end()) continue;
            for (const std::size_t k : found->second) {
                std::vector<std::string>& near = answers_[k].nearNames;
                if (entryName == names_[k] || near.size() >= kNearNamesShown ||
                    std::find(near.begin(), near.end(), entryName) != near.end()) {
                    continue;
                }
                near.emplace_back(entryName);
            }
        }
    }

    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override {
        FolderArchives::DuplicateRefused(slot, entryIndex, record, entryName, kept);
        const auto found = servedByKey_.find(KeyOf(record));
        if (found == servedByKey_.end()) return;
        for (const std::size_t k : found->second) {
            answers_[k].losers.push_back({slot, entryIndex, std::string(entryName)});
        }
    }

  private:
    const std::vector<std::string>& names_;
    std::vector<Answer>& answers_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> servedByKey_;
    std::unordered_map<std::string, std::vector<std::size_t>> unservedByFold_;
    std::bitset<sizeof(BigEntry::name) + 1> lengths_;  // of the names in unservedByFold_
    std::string folded_;
};

// The keys of `name`, before the fat is read.
Answer Keys(const std::string& name) {
    Answer answer;
    answer.hash = NameHash(name);
    answer.typeCode = TypeCodeOf(name);
    if (!answer.typeCode) {
        answer.unsupported = UnsupportedTypeMessage(name);
        return answer;
    }
    answer.bucket = BucketOf(answer.hash, *answer.typeCode);
    return answer;
}

void PrintJson(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const EntryLookup& lookup, const FolderArchives& folder) {
    Json json;
    json["type"] = "which";
    PutText(json, "name", name);
    json["hash"] = answer.hash;
    json["type_code"] = answer.typeCode ? Json(*answer.typeCode) : Json(nullptr);
    json["bucket"] = answer.bucket ? Json(*answer.bucket) : Json(nullptr);
    json["served"] = answer.record.has_value();
    if (!answer.unsupported.empty()) PutText(json, "reason", answer.unsupported);
    if (answer.typeCode && !answer.record) json["reason"] = "not in the fat";
    if (answer.record) {
        Json served;
        served["type"] = "record";
        served["index"] = *answer.record;
        PutRecord(served, fat.SlotName(answer.served.archiveIndex), answer.served, lookup);
        json["record"] = served;
        json["refused"] = Json::array();
        for (const Answer::Loser& loser : answer.losers) {
            Json place;
            PutText(place, "archive", folder.ArchiveName(loser.slot));
            place["slot"] = loser.slot;
            place["entry"] = loser.entry;
            PutText(place, "name", loser.name);
            json["refused"].push_back(place);
        }
    } else {
        json["did_you_mean"] = Json::array();
        for (const std::string& near : answer.nearNames) {
            Json text;
            PutText(text, "name", near);
            json["did_you_mean"].push_back(text);
        }
    }
    WriteJsonLine(context.out, json);
}

// "; did you mean a/b.fsh or A/B.fsh?", or nothing.
std::string NearNamesText(const Answer& answer) {
    std::string text;
    for (std::size_t k = 0; k < answer.nearNames.size(); ++k) {
        text += k == 0 ? "; did you mean " : " or ";
        text += Printable(answer.nearNames[k]);
    }
    return text.empty() ? text : text + "?";
}

void PrintText(const CommandContext& context, const std::string& name, const Answer& answer,
               const FatFile& fat, const EntryLookup& lookup, const FolderArchives& folder) {
    std::string line = Printable(name) + ": hash " + Hex32(answer.hash);
    if (!answer.typeCode) {
        PrintLine(context, line + "; " + Printable(answer.unsupported) + NearNamesText(answer));
        return;
    }
    line += ", type code " + std::to_string(*answer.typeCode) + ", bucket " +
            std::to_string(*answer.bucket);
    if (!answer.record) {
        PrintLine(context, line + "; not in fifa.fat" + NearNamesText(answer));
        return;
    }
    const FatRecord& record = answer.served;
    line += "; record " + std::to_string(*answer.record) + ": " +
            PrintableSlot(fat.SlotName(record.archiveIndex)) + ", entry " +
            std::to_string(record.entryIndex) + ", unpacked " +
            std::to_string(record.unpackedSize) +
            (record.compressed ? ", compressed" : ", not compressed");
    if ((lookup.state == EntryState::Matches || lookup.state == EntryState::OtherData) &&
        lookup.name != name) {
        line += " (the entry there is " + Printable(lookup.name) + ", with the same keys)";
    }
    if (const std::string note = EntryStateNote(lookup); !note.empty()) line += " " + note;
    for (std::size_t k = 0; k < answer.losers.size(); ++k) {
        const Answer::Loser& loser = answer.losers[k];
        line += k == 0 ? "; not from " : ", ";
        line +=
            Printable(folder.ArchiveName(loser.slot)) + " (entry " + std::to_string(loser.entry);
        if (loser.name != name) line += ", as " + Printable(loser.name);
        line += ")";
    }
    PrintLine(context, line);
}

}  // namespace

int WhichCommand(const CommandContext& context) {
    // Each name in each of its spellings (run/system_names.h): the first that
    // the fat serves answers for the name, else the first.
    std::vector<std::vector<std::string>> spellings;
    std::vector<std::vector<Answer>> spelled;
    spellings.reserve(context.operands.size());
    spelled.reserve(context.operands.size());
    // The spellings by their keys: the fat is read once, whatever their number.
    std::unordered_map<std::uint64_t, std::vector<Answer*>> byKey;
    for (const std::string& operand : context.operands) {
        char32_t unheld = 0;
        spellings.push_back(SpellingsOf(operand, unheld));
        if (spellings.back().empty()) {
            // The game could not read such a name from an archive here.
            throw CommandFailure{PrintableUtf8(operand) + ": a name that code page " +
                                     std::to_string(SlotCodePage()) + " cannot hold (" +
                                     CodePointText(unheld) + ")",
                                 kExitUsage};
        }
        spelled.emplace_back();
        for (const std::string& spelling : spellings.back())
            spelled.back().push_back(Keys(spelling));
    }
    for (std::vector<Answer>& answers : spelled) {
        for (Answer& answer : answers) {
            if (answer.bucket) byKey[KeyOf(*answer.bucket, answer.hash)].push_back(&answer);
        }
    }

    FatReader fat = OpenFatFor(kFatPath);
    ForEachRecord(fat, [&](std::uint32_t index, const FatRecord& record) {
        if (byKey.empty()) return;
        const auto found = byKey.find(KeyOf(record));
        if (found == byKey.end()) return;
        // The first record with the keys serves them.
        for (Answer* answer : found->second) {
            answer->record = index;
            answer->served = record;
        }
        byKey.erase(found);
    });

    std::vector<std::string> names;
    std::vector<Answer> answers;
    for (std::size_t k = 0; k < spelled.size(); ++k) {
        std::size_t chosen = 0;
        while (chosen < spelled[k].size() && !spelled[k][chosen].record) ++chosen;
        if (chosen == spelled[k].size()) chosen = 0;
        names.push_back(spellings[k][chosen]);
        answers.push_back(spelled[k][chosen]);
    }

    WhichFolder folder(names, answers);
    for (const Answer& answer : answers) {
        if (answer.record)
            folder.Want(fat.head().SlotName(answer.served.archiveIndex), answer.served.entryIndex);
    }
    ObserveDryRun(context, folder);

    int status = kExitOk;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        const Answer& answer = answers[k];
        EntryLookup lookup;
        if (answer.record) {
            const FatRecord& record = answer.served;
            lookup = folder.LookUp(folder.ArchiveNamed(fat.head().SlotName(record.archiveIndex)),
                                   record);
        } else {
            status = kExitMismatch;
        }
        if (context.json) {
            PrintJson(context, names[k], answer, fat.head(), lookup, folder);
        } else {
            PrintText(context, names[k], answer, fat.head(), lookup, folder);
        }
    }
    return status;
}

}  // namespace zelvor

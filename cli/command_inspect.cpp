// inspect ARCHIVE...: each archive as a run reads it, its header and every
// entry as they are read, or why the run refuses it: for its name, as the
// run over its folder would, or exactly why and where the reader refuses it.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/big_archive.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"
#include "run/directory_search.h"
#include "run/regeneration.h"
#include "run/system_names.h"

namespace zelvor {

namespace {

// How an archive ended up: listed, refused as a run refuses it, or not there.
enum class Inspection { Listed, Refused, Missing };

// Why a run over the current folder refuses the match named `path` (as
// typed, FoundName::text) of its search by the name alone (too long, a
// character the slots lack, the twin of an earlier slot's name), as text;
// empty when it does not, or when no match of the folder has that name.
std::string RefusalByName(FileSystem& files, const std::string& path) {
    DirectorySearch search(files);
    std::vector<FoundName> earlier;
    for (bool more = search.Start("*.big"); more;) {
        more = search.Next();
        const FoundName& found = search.Current();
        if (found.text != path) {
            earlier.push_back(found);
            continue;
        }
        if (std::string refusal = NameRefusalText(found); !refusal.empty()) return refusal;
        // The twin is the first earlier archive of the same slot name that
        // the run reads, and so gives that name a slot.
        const std::u32string key = SlotNameKey(found.slotName);
        for (const FoundName& other : earlier) {
            if (!NameRefusal(other).empty() || SlotNameKey(other.slotName) != key) continue;
            try {
                BigDirectory directory(other.name.c_str(), files);
                while (!directory.Next().empty()) {
                }
            } catch (const FormatError&) {
                continue;
            }
            return TextOfName(TwinRefusal(found.name, other.name));
        }
        return {};
    }
    return {};
}

std::string Magic(const BigHeader& archive) {
    return {archive.magic, sizeof archive.magic};
}

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// What is printed of an archive, in text or JSON, as it is read.
class Listing {
  public:
    Listing(const CommandContext& context, const std::string& path)
        : context_(context), path_(path) {}

    void Header(const BigHeader& archive) {
        if (context_.json) {
            Json json;
            json["type"] = "archive";
            PutUtf8Text(json, "path", path_);
            PutText(json, "magic", Magic(archive));
            json["archive_size"] = archive.archiveSize;
            json["entry_count"] = archive.entryCount;
            json["header_size"] = archive.headerSize;
            WriteJsonLine(context_.out, json);
            return;
        }
        PrintLine(context_, PrintableUtf8(path_) + ": " + Printable(Magic(archive)) + ", " +
                                std::to_string(archive.entryCount) +
                                (archive.entryCount == 1 ? " entry" : " entries") +
                                ", archive size " + std::to_string(archive.archiveSize) +
                                " (as stored, not used), " + "header size " +
                                std::to_string(archive.headerSize) + " (not used)");
        if (archive.entryCount > 0) {
            PrintLine(context_,
                      "   entry      offset        size  compressed    unpacked  record  name");
        }
    }

    void Entries(std::size_t first, std::span<const BigEntry> entries) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const BigEntry& entry = entries[k];
            const std::size_t i = first + k;
            const std::string name(entry.name, ::strnlen(entry.name, sizeof entry.name));
            const std::optional<std::uint32_t> typeCode = TypeCodeOf(name);
            if (context_.json) {
                Json line;
                line["type"] = "entry";
                line["index"] = i;
                line["offset"] = entry.offset;
                line["size"] = entry.size;
                PutText(line, "name", name);
                line["compressed"] = entry.compressed != 0;
                line["unpacked_size"] = entry.unpackedSize;
                line["gets_record"] = typeCode.has_value();
                line["type_code"] = typeCode ? Json(*typeCode) : Json(nullptr);
                WriteJsonLine(context_.out, line);
                continue;
            }
            PrintLine(context_, "  " + RightAligned(std::to_string(i), 6) +
                                    RightAligned(std::to_string(entry.offset), 12) +
                                    RightAligned(std::to_string(entry.size), 12) +
                                    RightAligned(entry.compressed != 0 ? "yes" : "no", 12) +
                                    RightAligned(std::to_string(entry.unpackedSize), 12) + "  " +
                                    Padded(typeCode ? "yes" : "no", 8) + Printable(name));
        }
    }

    // `type` is "refused" or "missing"; `reason` is text (it names the path
    // as typed).
    void Refused(const char* type, const std::string& reason, const FormatDetail& detail,
                 const std::string& hint = {}) {
        if (context_.json) {
            Json json;
            json["type"] = type;
            PutUtf8Text(json, "path", path_);
            PutUtf8Text(json, "reason", reason);
            if (!detail.why.empty()) json["detail"] = DetailJson(detail);
            if (!hint.empty()) PutUtf8Text(json, "did_you_mean", hint);
            WriteJsonLine(context_.out, json);
            return;
        }
        std::string line = PrintableUtf8(path_) + ": " + type + ": " + PrintableUtf8(reason);
        if (!hint.empty()) line += " (did you mean " + PrintableUtf8(hint) + "?)";
        PrintLine(context_, line);
        if (!detail.why.empty()) PrintLine(context_, "  why:      " + Printable(detail.why));
        if (detail.offset >= 0 || detail.entry >= 0) {
            std::string where;
            if (detail.offset >= 0) where = "byte " + std::to_string(detail.offset);
            if (detail.entry >= 0) {
                where += (where.empty() ? "" : ", ") + std::string("entry ") +
                         std::to_string(detail.entry);
            }
            PrintLine(context_, "  where:    " + where);
        }
        if (!detail.expected.empty()) {
            PrintLine(context_, "  expected: " + Printable(detail.expected));
        }
        if (!detail.found.empty()) PrintLine(context_, "  found:    " + Printable(detail.found));
    }

  private:
    const CommandContext& context_;
    const std::string& path_;
};

// Whether `path` is a file of the folder itself, as a run's search gives it.
bool InFolder(const std::string& path) {
    return path.find('/') == std::string::npos && path.find('\\') == std::string::npos;
}

// Lists the archive at `path` (as the command line gives it) as it reads it,
// a batch of entries at a time, or tells why a run refuses it. The first
// batch is read before anything is printed, so that an archive refused there
// is told as refused alone.
Inspection Inspect(const CommandContext& context, const std::string& path) {
    Listing listing(context, path);
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) {
        listing.Refused("refused", path + ": not a valid name", {});
        return Inspection::Refused;
    }
    FileSystem& typed = *context.typedPaths;
    std::optional<BigDirectory> directory;
    try {
        directory.emplace(filePath->c_str(), typed);
    } catch (const FormatError& error) {
        const int code = error.detail().systemError;
        if (code != ENOENT && code != ENOTDIR) {
            listing.Refused("refused", error.message(), error.detail());
            return Inspection::Refused;
        }
        // A name given without its extension: the archive by its whole name.
        std::string hint;
        if (!EndsWithIgnoringCase(std::string_view(path), ".big") &&
            typed.OpenInput((*filePath + ".big").c_str())) {
            hint = path + ".big";
        }
        listing.Refused("missing", error.message(), error.detail(), hint);
        return Inspection::Missing;
    }
    if (InFolder(path)) {
        if (const std::string refusal = RefusalByName(*context.files, path); !refusal.empty()) {
            listing.Refused("refused", refusal, {});
            return Inspection::Refused;
        }
    }
    bool started = false;
    try {
        for (auto batch = directory->Next();; batch = directory->Next()) {
            if (!started) listing.Header(*directory);
            started = true;
            if (batch.empty()) break;
            listing.Entries(directory->first(), batch);
        }
    } catch (const FormatError& error) {
        listing.Refused("refused", error.message(), error.detail());
        return Inspection::Refused;
    }
    return Inspection::Listed;
}

}  // namespace

int InspectCommand(const CommandContext& context) {
    std::size_t refused = 0;
    for (const std::string& path : context.operands) {
        if (Inspect(context, path) != Inspection::Listed) ++refused;
    }
    const int status = refused > 0 ? kExitRefused : kExitOk;
    if (context.json) {
        Json json;
        json["type"] = "inspect";
        json["archives"] = context.operands.size();
        json["refused"] = refused;
        json["status"] = status;
        WriteJsonLine(context.out, json);
    }
    return status;
}

}  // namespace zelvor

// inspect ARCHIVE...: each archive as a run reads it, its header and every
// entry, or exactly why and where the reader refuses it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_support.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "formats/big_archive.h"
#include "formats/fat_keys.h"
#include "formats/format_error.h"

namespace zelvor {

namespace {

// The archive at `path` (as the command line gives it), or why it is refused.
struct Inspected {
    std::unique_ptr<BigArchive> archive;
    std::string reason;  // the run's text, when refused
    FormatDetail detail;
};

Inspected Read(const std::string& path) {
    Inspected inspected;
    const std::optional<std::string> filePath = FilePathOf(path);
    if (!filePath) {
        inspected.reason = path + ": not a valid name";
        return inspected;
    }
    try {
        inspected.archive =
            std::make_unique<BigArchive>(filePath->c_str(), FileSystem::Utf8Paths());
    } catch (const FormatError& error) {
        inspected.reason = error.message();
        inspected.detail = error.detail();
    }
    return inspected;
}

std::string Magic(const BigArchive& archive) {
    return {archive.magic, sizeof archive.magic};
}

std::size_t EntryCount(const BigArchive& archive) {
    return archive.entries.size();
}

void PrintJson(const CommandContext& context, const std::string& path, const Inspected& read) {
    if (!read.archive) {
        Json json;
        json["type"] = "refused";
        PutUtf8Text(json, "path", path);
        PutUtf8Text(json, "reason", read.reason);  // names the path as typed
        if (!read.detail.why.empty()) json["detail"] = DetailJson(read.detail);
        WriteJsonLine(context.out, json);
        return;
    }
    const BigArchive& archive = *read.archive;
    Json json;
    json["type"] = "archive";
    PutUtf8Text(json, "path", path);
    PutText(json, "magic", Magic(archive));
    json["archive_size"] = archive.archiveSize;
    json["entry_count"] = archive.entryCount;
    json["header_size"] = archive.headerSize;
    WriteJsonLine(context.out, json);
    for (std::size_t i = 0; i < EntryCount(archive); ++i) {
        const BigEntry entry = archive.entries[i];
        const std::string name(archive.entries.NameOf(i));
        const std::optional<std::uint32_t> typeCode = TypeCodeOf(name);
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
        WriteJsonLine(context.out, line);
    }
}

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

void PrintText(const CommandContext& context, const std::string& path, const Inspected& read) {
    if (!read.archive) {
        PrintLine(context, PrintableUtf8(path) + ": refused: " + PrintableUtf8(read.reason));
        const FormatDetail& detail = read.detail;
        if (!detail.why.empty()) PrintLine(context, "  why:      " + Printable(detail.why));
        if (detail.offset >= 0 || detail.entry >= 0) {
            std::string where;
            if (detail.offset >= 0) where = "byte " + std::to_string(detail.offset);
            if (detail.entry >= 0) {
                where += (where.empty() ? "" : ", ") + std::string("entry ") +
                         std::to_string(detail.entry);
            }
            PrintLine(context, "  where:    " + where);
        }
        if (!detail.expected.empty()) {
            PrintLine(context, "  expected: " + Printable(detail.expected));
        }
        if (!detail.found.empty()) PrintLine(context, "  found:    " + Printable(detail.found));
        return;
    }
    const BigArchive& archive = *read.archive;
    const std::size_t count = EntryCount(archive);
    PrintLine(context, PrintableUtf8(path) + ": " + Printable(Magic(archive)) + ", " +
                           std::to_string(archive.entryCount) +
                           (archive.entryCount == 1 ? " entry" : " entries") + ", archive size " +
                           std::to_string(archive.archiveSize) + " (as stored, not used), " +
                           "header size " + std::to_string(archive.headerSize) + " (not used)");
    if (count == 0) return;
    PrintLine(context, "   entry      offset        size  compressed    unpacked  record  name");
    for (std::size_t i = 0; i < count; ++i) {
        const BigEntry entry = archive.entries[i];
        const std::string name(archive.entries.NameOf(i));
        const std::optional<std::uint32_t> typeCode = TypeCodeOf(name);
        PrintLine(context, "  " + RightAligned(std::to_string(i), 6) +
                               RightAligned(std::to_string(entry.offset), 12) +
                               RightAligned(std::to_string(entry.size), 12) +
                               RightAligned(entry.compressed != 0 ? "yes" : "no", 12) +
                               RightAligned(std::to_string(entry.unpackedSize), 12) + "  " +
                               Padded(typeCode ? "yes" : "no", 8) + Printable(name));
    }
}

}  // namespace

int InspectCommand(const CommandContext& context) {
    std::size_t refused = 0;
    for (const std::string& path : context.operands) {
        const Inspected read = Read(path);
        if (!read.archive) ++refused;
        if (context.json) {
            PrintJson(context, path, read);
        } else {
            PrintText(context, path, read);
        }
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

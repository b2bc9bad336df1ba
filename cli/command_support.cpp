#include "cli/command_support.h"

#include "cli/answering_view.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"

std::uint64_t KeyOf(const FatRecord& record) {
    return (std::uint64_t{record.bucket} << 32) | record.nameHash;
}

void PrintLine(const CommandContext& context, std::string_view line) {
    WriteText(context.out, std::string(line) + "\n");
}

int Fail(const CommandContext& context, std::string_view command, std::string_view text,
         int status) {
    if (context.json) {
        Json json;
        json["type"] = "error";
        json["command"] = std::string(command);
        PutText(json, "text", text);
        json["status"] = status;
        WriteJsonLine(context.out, json);
    } else {
        WriteText(context.err,
                  "zelvor-cli: " + std::string(command) + ": " + Printable(text) + "\n");
        std::fflush(context.err);
    }
    return status;
}

DryRun DryRunFor(const CommandContext& context) {
    AnsweringView view(context.answer);
    return DryRunRegeneration(view);
}

FatFile FatOf(const DryRun& run) {
    if (run.fat.empty()) return FatFile{};
    return ParseFat(run.fat, "the new fat");
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// help [COMMAND]: the text of --help, or that of one command.
#include <string>

#include "cli/command_support.h"
#include "cli/options.h"
#include "cli/platform.h"

namespace zelvor {

// Starts from the general usage text and replaces it when a command is named; only the first
// operand is looked at.
int HelpCommand(const CommandContext& context) {
    std::string text = UsageText();
    if (!context.operands.empty()) {
        const CommandInfo* info = FindCommand(context.operands.front());
        if (info == nullptr) {
            // Thrown before anything is written, so an unknown command leaves no partial help on
            // the output.
            throw CommandFailure{UnknownCommandText(context.operands.front()), kExitUsage,
                                 "unknown-command"};
        }
        text = CommandUsageText(*info);
    }
    if (context.json) {
        Json json;
        json["type"] = "help";
        json["text"] = text;
        WriteJsonLine(context.out, json);
    } else {
        WriteText(context.out, text);
    }
    return kExitOk;
}

}  // namespace zelvor

/*
 * Hands non-empty text to fwrite unchanged, NUL bytes included.
 */
#include "cli/platform.h"

void WriteText(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

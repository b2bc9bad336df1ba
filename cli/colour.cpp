#include "cli/colour.h"

#include <cstdlib>

#include "cli/platform.h"

namespace zelvor {

namespace {

// Select Graphic Rendition sequences: bold yellow, bold red, and back to normal.
constexpr std::string_view kYellow = "\x1b[1;33m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kReset = "\x1b[0m";

std::string Painted(std::string_view text, std::string_view colour) {
    std::string painted(colour);
    painted += text;
    painted += kReset;
    return painted;
}

}  // namespace

bool ColourOn(ColourWhen when, std::FILE* stream) {
    switch (when) {
        case ColourWhen::Always:
            // Where a console must be told to show colour, it is told; the colour
            // is written whatever it says.
            ShowsColour(stream);
            return true;
        case ColourWhen::Never:
            return false;
        case ColourWhen::Auto:
            break;
    }
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && noColour[0] != '\0') return false;
    return ShowsColour(stream);
}

std::string Caption(std::string_view caption, bool colour) {
    if (colour && caption == "Warning") return Painted(caption, kYellow);
    if (colour && caption == "Error") return Painted(caption, kRed);
    return std::string(caption);
}

std::string ErrorCaption(std::string_view text, bool colour) {
    return colour ? Painted(text, kRed) : std::string(text);
}

}  // namespace zelvor

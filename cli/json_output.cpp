#include "cli/json_output.h"

#include "cli/platform.h"
#include "run/system_names.h"
#include "run/utf8.h"

namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

}  // namespace

void PutText(Json& object, const std::string& key, std::string_view bytes) {
    const std::string text = Utf8OfName(bytes);
    object[key] = text;
    if (text != bytes || !DecodeUtf8(bytes)) object[key + "_hex"] = Hex(bytes);
}

void WriteJsonLine(std::FILE* stream, const Json& object, bool flush) {
    WriteText(stream, object.dump(-1, ' ', true, Json::error_handler_t::replace) + "\n");
    if (flush) std::fflush(stream);
}

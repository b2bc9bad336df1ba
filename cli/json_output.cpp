#include "cli/json_output.h"

#include <charconv>

#include "cli/platform.h"
#include "run/windows_1252.h"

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
    object[key] = std::string(bytes);
    if (!DecodeUtf8(bytes)) object[key + "_hex"] = Hex(bytes);
}

namespace {

std::string Dumped(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

JsonLine& JsonLine::Escaped(std::string_view key, std::string_view bytes) {
    line_ += Dumped(Json(std::string(bytes)));
    if (!DecodeUtf8(bytes)) {
        Key(std::string(key) + "_hex");
        line_ += '"';
        line_ += Hex(bytes);
        line_ += '"';
    }
    return *this;
}

const std::string& JsonLine::End() {
    if (ended_) {
        line_.clear();
        line_.push_back('{');
    }
    line_.push_back('}');
    line_.push_back('\n');
    ended_ = true;
    return line_;
}

void WriteJsonLine(std::FILE* stream, const Json& object, bool flush) {
    WriteText(stream, Dumped(object) + "\n");
    if (flush) std::fflush(stream);
}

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

// Bytes that the JSON string holds as they are: printable ASCII but the quote
// and the backslash.
bool IsPlain(std::string_view bytes) {
    for (const char c : bytes) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    }
    return true;
}

std::string Dumped(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

void JsonLine::Key(std::string_view key) {
    if (ended_) {
        line_.assign("{");
        ended_ = false;
    } else {
        line_ += ',';
    }
    line_ += '"';
    line_ += key;
    line_ += "\":";
}

JsonLine& JsonLine::Number(std::string_view key, std::uint64_t value) {
    Key(key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line_.append(digits, end);
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    Key(key);
    line_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view bytes) {
    Key(key);
    if (IsPlain(bytes)) {
        line_ += '"';
        line_ += bytes;
        line_ += '"';
        return *this;
    }
    line_ += Dumped(Json(std::string(bytes)));
    if (!DecodeUtf8(bytes)) {
        Key(std::string(key) + "_hex");
        line_ += '"' + Hex(bytes) + '"';
    }
    return *this;
}

const std::string& JsonLine::End() {
    if (ended_) line_.assign("{");
    line_ += "}\n";
    ended_ = true;
    return line_;
}

void WriteJsonLine(std::FILE* stream, const Json& object, bool flush) {
    WriteText(stream, Dumped(object) + "\n");
    if (flush) std::fflush(stream);
}

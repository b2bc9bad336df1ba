/*
 * Lays out JSON objects, one a line, in two ways that give the same bytes: the Put functions fill
 * a Json that WriteJsonLine dumps, while JsonLine and AppendTextField append straight to a string.
 * Printable ASCII without quote or backslash is copied as it stands; other text is converted and
 * dumped by the JSON library. JsonLine keeps its string and the ended_ flag between calls, so one
 * object serves for line after line: fields first, then End.
 */
#include "cli/json_output.h"

#include <algorithm>
#include <charconv>

#include "cli/platform.h"
#include "formats/hex_digits.h"
#include "run/system_names.h"
#include "run/utf8.h"

namespace zelvor {

namespace {

std::string Hex(std::string_view bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    // The cast keeps a byte from 0x80 up from turning negative where char is signed.
    for (const char c : bytes) AppendHexByte(hex, static_cast<unsigned char>(c), HexCase::Lower);
    return hex;
}

}  // namespace

namespace {

void PutConverted(Json& object, const std::string& key, std::string_view bytes,
                  const std::string& text) {
    object[key] = text;
    // The converted text is compared with the raw bytes: the single byte E9 read as é becomes C3
    // A9 in UTF-8, so a field with "e9" is added.
    if (text != bytes) object[key + "_hex"] = Hex(bytes);
}

}  // namespace

void PutText(Json& object, const std::string& key, std::string_view bytes) {
    PutConverted(object, key, bytes, Utf8OfName(bytes));
}

void PutSlotText(Json& object, const std::string& key, std::string_view slotName) {
    PutConverted(object, key, slotName, Utf8OfSlotName(slotName));
}

void PutUtf8Text(Json& object, const std::string& key, std::string_view text) {
    if (DecodeUtf8(text)) {
        object[key] = std::string(text);
    } else {
        PutText(object, key, text);
    }
}

namespace {

std::string Dumped(const Json& value) {
    // Indent -1 keeps the value on one line, `true` escapes what is beyond ASCII, and `replace`
    // puts U+FFFD for invalid UTF-8, where the default handler would throw.
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

namespace {

bool IsPlain(std::string_view bytes) {
    return NeedsNoEscape(bytes);
}

// `"key":`, the JSON string of `text` (what `bytes` read as) and, where the two
// differ, the bytes in hex in a field "key_hex", as PutText sets them.
void AppendConvertedField(std::string& line, std::string_view key, std::string_view bytes,
                          const std::string& text) {
    line += '"';
    line.append(key);
    line.append("\":", 2);
    line += Dumped(Json(text));
    if (text != bytes) {
        line += ",\"";
        line.append(key);
        line += "_hex\":\"";
        line += Hex(bytes);
        line += '"';
    }
}

}  // namespace

// Printable ASCII but the quote and the backslash.
bool NeedsNoEscape(std::string_view bytes) {
    bool plain = true;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        plain &= byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
    }
    return plain;
}

// Writes key.size() + 4 bytes at `at`, which must have room for them, and returns the place of the
// value.
char* JsonLine::Key(char* at, std::string_view key) {
    // The finished line is cleared only at the next object's first field, so that the reference
    // End returned can be read until then.
    if (ended_) line_.clear();
    *at++ = ended_ ? '{' : ',';
    ended_ = false;
    *at++ = '"';
    at = std::copy(key.begin(), key.end(), at);
    *at++ = '"';
    *at++ = ':';
    return at;
}

JsonLine& JsonLine::Number(std::string_view key, std::uint64_t value) {
    char field[kField];
    char* at = Key(field, key);
    // A key of 64 bytes takes 68 with its punctuation and the largest value 20 digits: 88 of the
    // 164 in `field`, so to_chars cannot run out of room.
    at = std::to_chars(at, field + kField, value).ptr;
    line_.append(field, static_cast<std::size_t>(at - field));
    return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
    char field[kField];
    char* at = Key(field, key);
    const std::string_view word = value ? "true" : "false";
    at = std::copy(word.begin(), word.end(), at);
    line_.append(field, static_cast<std::size_t>(at - field));
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view bytes) {
    // The 6 are the brace or comma, four quotes and the colon: with a key of 4 bytes, a text of up
    // to 154 fits in `field`.
    if (!IsPlain(bytes) || key.size() + bytes.size() + 6 > kField)
        return Escaped(key, bytes, Utf8OfName(bytes));
    char field[kField];
    char* at = Key(field, key);
    *at++ = '"';
    at = std::copy(bytes.begin(), bytes.end(), at);
    *at++ = '"';
    line_.append(field, static_cast<std::size_t>(at - field));
    return *this;
}

JsonLine& JsonLine::SlotText(std::string_view key, std::string_view slotName) {
    if (!IsPlain(slotName) || key.size() + slotName.size() + 6 > kField)
        return Escaped(key, slotName, Utf8OfSlotName(slotName));
    return Text(key, slotName);
}

JsonLine& JsonLine::Escaped(std::string_view key, std::string_view bytes, const std::string& text) {
    if (ended_) line_.clear();
    line_ += ended_ ? '{' : ',';
    ended_ = false;
    AppendConvertedField(line_, key, bytes, text);
    return *this;
}

void AppendTextField(std::string& line, std::string_view key, std::string_view bytes) {
    if (!IsPlain(bytes)) {
        AppendEscapedTextField(line, key, bytes);
        return;
    }
    line += '"';
    line.append(key);
    line.append("\":\"", 3);
    line.append(bytes);
    line += '"';
}

void AppendEscapedTextField(std::string& line, std::string_view key, std::string_view bytes) {
    AppendConvertedField(line, key, bytes, Utf8OfName(bytes));
}

const std::string& JsonLine::End() {
    // With no field since the last End, the line becomes the empty object {}.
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

}  // namespace zelvor

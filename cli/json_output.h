// zelvor-cli's machine-readable output: one JSON object a line.
//
// Names and texts are byte strings. Each goes into a JSON string; when its
// bytes are not valid UTF-8, U+FFFD stands where they are not (one for each
// stray byte and for each sequence cut short, as the JSON library replaces
// them), and a second field, named like the first
// with "_hex" appended, holds all its bytes exactly as two lower-case hex
// digits each. Every line is plain ASCII: characters beyond it and control
// characters are written as \u escapes.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// Sets `object[key]` to `bytes` by the rule above.
void PutText(Json& object, const std::string& key, std::string_view bytes);

// Writes `object` and a line feed to `stream`; `flush`: at once, for a reader
// that follows a run as it goes.
void WriteJsonLine(std::FILE* stream, const Json& object, bool flush = false);

// One object laid out field by field, byte for byte as WriteJsonLine lays out
// the same fields set in the same order, without building a Json: for the
// commands that write a line for each of millions of records.
class JsonLine {
  public:
    JsonLine& Number(std::string_view key, std::uint64_t value) {
        Key(key);
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        line_.append(digits, static_cast<std::size_t>(end - digits));
        return *this;
    }
    JsonLine& Bool(std::string_view key, bool value) {
        Key(key);
        line_.append(value ? "true" : "false");
        return *this;
    }
    // As PutText sets it.
    JsonLine& Text(std::string_view key, std::string_view bytes) {
        Key(key);
        if (!IsPlain(bytes)) return Escaped(key, bytes);
        line_ += '"';
        line_.append(bytes);
        line_ += '"';
        return *this;
    }
    // The object and a line feed, ready to be written; the next field begins a
    // new object.
    const std::string& End();

  private:
    // Bytes that a JSON string holds as they are: printable ASCII but the quote
    // and the backslash.
    static bool IsPlain(std::string_view bytes) {
        for (const char c : bytes) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
        }
        return true;
    }
    void Key(std::string_view key) {
        if (ended_) line_.clear();
        line_.append(ended_ ? "{\"" : ",\"", 2);
        ended_ = false;
        line_.append(key);
        line_.append("\":", 2);
    }
    JsonLine& Escaped(std::string_view key, std::string_view bytes);

    std::string line_;
    bool ended_ = true;
};

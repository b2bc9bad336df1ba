// zelvor-cli's machine-readable output: one JSON object a line.
//
// Names and texts are byte strings, as the system keeps names. Each goes into
// a JSON string: on Windows as the characters that the ANSI code page gives
// its bytes, on POSIX as its bytes. Where they are not valid UTF-8 there,
// U+FFFD stands for them (on POSIX one for each stray byte and for each
// sequence cut short, as the JSON library replaces them). Whenever the string
// does not hold the bytes themselves (on Windows: any byte beyond ASCII
// outside code page 65001), a second field, named like the first with "_hex"
// appended, holds all the bytes exactly as two lower-case hex digits each. Every line is plain
// ASCII: characters beyond it and control characters are written as \u escapes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelvor {

using Json = nlohmann::ordered_json;

// Sets `object[key]` to `bytes` by the rule above.
void PutText(Json& object, const std::string& key, std::string_view bytes);

// Appends `"key":` and the JSON string of `bytes` as PutText sets it (and,
// where PutText adds one, the "_hex" field after it) to `line`, as
// WriteJsonLine lays them out. Bytes that need no escape (printable ASCII but
// the quote and the backslash) are copied whole; any others go the general
// way (AppendEscapedTextField). `key` as JsonLine's keys.
void AppendTextField(std::string& line, std::string_view key, std::string_view bytes);
// Whether a JSON string holds `bytes` as they are (AppendTextField copies them whole).
bool NeedsNoEscape(std::string_view bytes);
// The same through the JSON library, whatever the bytes.
void AppendEscapedTextField(std::string& line, std::string_view key, std::string_view bytes);

// Writes `object` and a line feed to `stream`; `flush`: at once, for a reader
// that follows a run as it goes.
void WriteJsonLine(std::FILE* stream, const Json& object, bool flush = false);

// One object laid out field by field, byte for byte as WriteJsonLine lays out
// the same fields set in the same order, without building a Json: for the
// commands that write a line for each of millions of records. Keys are ASCII
// without quotes or backslashes, of at most kMaxKey bytes.
class JsonLine {
  public:
    static constexpr std::size_t kMaxKey = 64;

    JsonLine& Number(std::string_view key, std::uint64_t value);
    JsonLine& Bool(std::string_view key, bool value);
    // As PutText sets it.
    JsonLine& Text(std::string_view key, std::string_view bytes);
    // Fields laid out before by another JsonLine (its object without the
    // braces and line feed), with the comma before them: after a field only.
    JsonLine& Fields(std::string_view laidOut) {
        line_.append(laidOut);
        return *this;
    }
    // The object and a line feed, ready to be written; the next field begins a
    // new object.
    const std::string& End();

  private:
    // Room for a field's key and a number, or a short text, laid out before
    // they are appended at once.
    static constexpr std::size_t kField = kMaxKey + 100;

    // The key of the next field, with the brace or comma before it, at `at`.
    char* Key(char* at, std::string_view key);
    JsonLine& Escaped(std::string_view key, std::string_view bytes);

    std::string line_;
    bool ended_ = true;
};

}  // namespace zelvor

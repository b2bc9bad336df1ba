// zelvor-cli's machine-readable output: one JSON object a line.
//
// Names and texts are byte strings, as the system keeps names. Each goes into
// a JSON string as the characters it holds, read as the console output reads
// names (CharactersOf and SlotCharactersOf in run/system_names.h): on Windows
// in the ANSI code page; on POSIX as UTF-8 where the whole name is valid
// UTF-8, else each byte as its Windows-1252 character, so that a folder gives
// the same strings on both. A byte that is no character becomes U+FFFD.
// Whenever the string does not hold the bytes themselves, a second field,
// named like the first with "_hex" appended, holds all the bytes exactly as
// two lower-case hex digits each. Every line is plain ASCII: characters
// beyond it and control characters are written as \u escapes.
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

// The same for the name in a slot of a fat, in the slots' code page.
void PutSlotText(Json& object, const std::string& key, std::string_view slotName);

// Sets `object[key]` to a text in UTF-8 (an argument of the command line, the
// current folder, a message about one), as it is; a text that is not valid
// UTF-8 (on POSIX a name of another encoding) as PutText sets it.
void PutUtf8Text(Json& object, const std::string& key, std::string_view text);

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
    // As PutSlotText sets it.
    JsonLine& SlotText(std::string_view key, std::string_view slotName);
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
    JsonLine& Escaped(std::string_view key, std::string_view bytes, const std::string& text);

    std::string line_;
    bool ended_ = true;
};

}  // namespace zelvor

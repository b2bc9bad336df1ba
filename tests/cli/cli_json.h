// zelvor-cli's JSON output, parsed back for the tests.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelvor {

using Json = nlohmann::json;

// One object for each line of `out`; a line that is not a JSON object fails
// the test.
std::vector<Json> JsonLines(const std::string& out);

// The objects of `type`.
std::vector<Json> OfType(const std::vector<Json>& lines, const std::string& type);

// The exact bytes of the text field `key` of `object`: its "_hex" twin when
// there is one, else the string itself.
std::string BytesOf(const Json& object, const std::string& key);

// The exact bytes of the field `key` of each of `objects`.
std::vector<std::string> Names(const std::vector<Json>& objects, const std::string& key = "name");

}  // namespace zelvor

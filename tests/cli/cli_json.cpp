/*
 * Splits captured output into lines, parses each as JSON, then picks objects by type and decodes
 * their text fields, so a test can compare names byte for byte.
 */
#include "tests/cli/cli_json.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelvor {

std::vector<Json> JsonLines(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line)) {
        // A byte of 0x80 or more fails here whether char is signed (negative, so below 0x20) or
        // unsigned (above 0x7F).
        for (const char c : line) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII: " << line;
        }
        // With exceptions off, a bad line parses to a discarded value, which fails the check below
        // yet keeps its place in the result.
        Json json = Json::parse(line, nullptr, false);
        EXPECT_TRUE(json.is_object()) << line;
        lines.push_back(std::move(json));
    }
    return lines;
}

std::vector<Json> OfType(const std::vector<Json>& lines, const std::string& type) {
    std::vector<Json> found;
    for (const Json& line : lines) {
        if (line.is_object() && line.value("type", "") == type) found.push_back(line);
    }
    return found;
}

std::string BytesOf(const Json& object, const std::string& key) {
    if (!object.contains(key + "_hex")) return object.at(key).get<std::string>();
    const std::string hex = object.at(key + "_hex").get<std::string>();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::vector<std::string> Names(const std::vector<Json>& objects, const std::string& key) {
    std::vector<std::string> names;
    for (const Json& object : objects) names.push_back(BytesOf(object, key));
    return names;
}

}  // namespace zelvor

// A table in Markdown: what the benchmark programs hand to bench/doc-table,
// which puts it into docs/performance.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zelvor {

class MarkdownTable {
  public:
    // `caption` is a line of text above the table (none when empty).
    MarkdownTable(std::string caption, std::vector<std::string> header);

    void AddRow(std::vector<std::string> cells);
    std::string Text() const;
    // Writes the text to DIR/NAME.md.
    void Write(const std::filesystem::path& directory, const std::string& name) const;

  private:
    std::string caption_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// printf into a string.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zelvor

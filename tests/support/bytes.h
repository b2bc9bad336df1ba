// Byte strings for tests: from text, numbers appended or read in either byte
// order, whole files read and written. Kept apart from formats/, so that the
// tests check the program's bytes against their own reading of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

using Bytes = std::vector<unsigned char>;

// Bytes from a string of characters, hex escapes included ("\x10\xFB").
Bytes ToBytes(std::string_view text);

void AppendBigEndian32(Bytes& out, std::uint32_t value);
void AppendLittleEndian32(Bytes& out, std::uint32_t value);
std::uint32_t ReadLittleEndian32(const Bytes& bytes, std::size_t offset);
// Overwrites the four bytes at `offset` (which must be there).
void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// The first `size` bytes of `bytes`.
Bytes Truncated(Bytes bytes, std::size_t size);

// Throw std::runtime_error when the file cannot be written or read.
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace zelvor

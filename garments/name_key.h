// The key of a garment name, which is what the name lookup compares: two
// names are equal when their keys are, that is when they are equal after
// simple case folding of every character (case_folding.h). A name's bytes
// are read as UTF-8 where they form well-formed UTF-8; every other byte is
// the Windows-1252 character it stands for, so that a name saved in either
// encoding finds its spelling in the other. The key holds the folded
// characters in UTF-8. For ASCII the key is the name with A to Z made a to z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace garments {

/// The most bytes the key of a name of `size` bytes takes: every byte of the
/// name gives at most one character, of at most 4 bytes in UTF-8.
constexpr std::size_t maxNameKeySize(std::size_t size) { return 4 * size; }

/// Writes the key of `name` to `key` and returns its size.
/// REQUIRES: `key` has room for maxNameKeySize(name.size()) bytes.
std::size_t writeNameKey(std::string_view name, char* key);

/// The key of `name`.
std::string nameKey(std::string_view name);

/// A hash of a key (FNV-1a), which tells most keys that differ apart
/// without comparing them.
std::uint64_t hashNameKey(std::string_view key);

/// The character that `byte`, 0x80 to 0xFF, stands for in Windows-1252. The
/// five bytes that the code page leaves unassigned stand for the C1 control
/// characters of the same number, as Windows itself reads them.
char32_t windows1252Character(unsigned char byte);

}  // namespace garments

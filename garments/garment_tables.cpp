#include "garment_tables.h"

namespace garments {

namespace {

/// Blanks and control characters: what is skipped between names.
bool isSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view withoutLeadingSpace(std::string_view text) {
  std::size_t skip = 0;
  while (skip < text.size() && isSpaceOrControl(text[skip])) ++skip;
  return text.substr(skip);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Equality with A-Z matched to a-z; every other byte must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::vector<std::string> splitNamesLine(std::string_view line) {
  std::vector<std::string> names;
  std::string_view rest = line;
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
      // Only a line cut at its full length can end without a blank.
      names.emplace_back(rest);
      break;
    }
    names.emplace_back(rest.substr(0, blank));
    rest = withoutLeadingSpace(rest.substr(blank + 1));
  }
  return names;
}

}  // namespace

PairNames splitPairLine(std::string_view line) {
  // Without a blank the first name is empty and the whole line, stripped
  // like any second name, is the second.
  std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {std::string_view(), withoutLeadingSpace(line)};
  return {line.substr(0, blank), withoutLeadingSpace(line.substr(blank + 1))};
}

void GarmentTables::setNames(std::string_view namesLine) {
  garmentNames = splitNamesLine(namesLine);
  predecessors.assign(garmentNames.size(), {});
  successors.assign(garmentNames.size(), {});
}

int GarmentTables::findGarment(std::string_view text) const {
  for (std::size_t g = 0; g < garmentNames.size(); ++g)
    if (equalIgnoringCase(garmentNames[g], text)) return static_cast<int>(g);
  return -1;
}

void GarmentTables::addPair(int first, int second) {
  predecessors[static_cast<std::size_t>(second)].push_back(first);
  successors[static_cast<std::size_t>(first)].push_back(second);
}

}  // namespace garments

#include "garment_tables.h"

#include "line_reader.h"
#include "name_key.h"

namespace garments {

namespace {

/// Blanks and control characters: what is skipped between names.
bool isSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view withoutLeadingSpace(std::string_view text) {
  std::size_t skip = 0;
  while (skip < text.size() && isSpaceOrControl(text[skip])) ++skip;
  return text.substr(skip);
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
  nameKeys.clear();
  nameKeyHashes.clear();
  for (const std::string& name : garmentNames) {
    nameKeys.push_back(nameKey(name));
    nameKeyHashes.push_back(hashNameKey(nameKeys.back()));
  }
  predecessors.assign(garmentNames.size(), {});
  successors.assign(garmentNames.size(), {});
}

int GarmentTables::findGarment(std::string_view text) const {
  // The names of a pair line are at most a line long, and their key is made
  // on the stack: this runs twice for every pair line. Only a longer text,
  // which the pair lines never give, takes its key from the heap.
  char lineKey[maxNameKeySize(console::LineReader::kMaxLine)];
  std::string longKey;
  char* key = lineKey;
  if (text.size() > console::LineReader::kMaxLine) {
    longKey.resize(maxNameKeySize(text.size()));
    key = longKey.data();
  }
  const std::string_view wanted(key, writeNameKey(text, key));
  const std::uint64_t hash = hashNameKey(wanted);
  for (std::size_t g = 0; g < nameKeys.size(); ++g)
    if (nameKeyHashes[g] == hash && nameKeys[g] == wanted) return static_cast<int>(g);
  return -1;
}

void GarmentTables::addPair(int first, int second) {
  predecessors[static_cast<std::size_t>(second)].push_back(first);
  successors[static_cast<std::size_t>(first)].push_back(second);
}

}  // namespace garments

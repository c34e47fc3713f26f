#include "all_orders_reference.h"

#include <algorithm>
#include <vector>

namespace garments {

namespace {

struct ReferenceSequence {
  std::vector<int> sequence;
  std::vector<int> nextGarments;
  std::vector<bool> placed;
};

void addLine(std::string& out, const std::string& text) {
  out += text;
  out += "\\n\r\n";
}

}  // namespace

std::string allOrdersReference(const GarmentTables& tables) {
  const std::size_t n = tables.garmentNames.size();
  auto name = [&](int g) { return tables.garmentNames[static_cast<std::size_t>(g)] + " "; };

  std::vector<ReferenceSequence> sequences(1);
  sequences[0].sequence.assign(n, 0);
  sequences[0].placed.assign(n, false);
  for (std::size_t g = 0; g < n; ++g)
    if (tables.predecessors[g].empty()) sequences[0].nextGarments.push_back(static_cast<int>(g));

  std::string out;
  for (std::size_t level = 0; level < n; ++level) {
    addLine(out, "loop: " + std::to_string(level));
    addLine(out, "  current sequences and next arrays: ");
    bool exhausted = false;
    for (const ReferenceSequence& record : sequences) {
      std::string text;
      for (std::size_t j = 0; j < level; ++j) text += name(record.sequence[j]);
      text += " + ";
      for (int g : record.nextGarments) text += name(g);
      addLine(out, text);
      exhausted = exhausted || record.nextGarments.empty();
    }
    // With a cycle no record can be completed: the mode ends here.
    if (exhausted) return out;

    const std::size_t existing = sequences.size();
    for (std::size_t r = 0; r < existing; ++r) {
      const std::size_t count = sequences[r].nextGarments.size();
      const std::size_t base = sequences.size();
      sequences.resize(base + count - 1);
      for (std::size_t k = 0; k + 1 < count; ++k) {
        ReferenceSequence& copy = sequences[base + k];
        copy = sequences[r];
        copy.sequence[level] = copy.nextGarments[k];
        copy.nextGarments[k] = copy.nextGarments.back();
        copy.nextGarments.pop_back();
      }
      ReferenceSequence& record = sequences[r];
      record.sequence[level] = record.nextGarments.back();
      record.nextGarments.pop_back();
    }

    for (ReferenceSequence& record : sequences) {
      const int g = record.sequence[level];
      record.placed[static_cast<std::size_t>(g)] = true;
      for (int s : tables.successors[static_cast<std::size_t>(g)]) {
        const std::vector<int>& before = tables.predecessors[static_cast<std::size_t>(s)];
        bool free = std::all_of(before.begin(), before.end(),
                                [&](int p) { return record.placed[static_cast<std::size_t>(p)]; });
        bool known = record.placed[static_cast<std::size_t>(s)] ||
                     std::find(record.nextGarments.begin(), record.nextGarments.end(), s) !=
                         record.nextGarments.end();
        if (free && !known) record.nextGarments.push_back(s);
      }
    }
  }

  for (const ReferenceSequence& record : sequences) {
    std::string text;
    for (int g : record.sequence) text += name(g);
    addLine(out, text);
  }
  return out;
}

}  // namespace garments

/*
 * Builds the complete output of the mode as one string, holding every partial sequence of a level
 * in memory, and separately counts partial sequences up to a limit. The string is built level by
 * level: the current sequences are printed, then extended by one garment, then given the
 * successors which that garment frees. The count is a depth-first recursion that passes two
 * garment sets down by reference and copies them for each step, so nothing has to be undone.
 */
#include "all_orders_reference.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "all_orders.h"

namespace garments {

namespace {

// `sequence` is indexed by position and `placed` by garment number. The order of `nextGarments`
// matters: it decides both the printed candidates and the order of the next level.
struct ReferenceSequence {
  std::vector<int> sequence;
  std::vector<int> nextGarments;
  std::vector<bool> placed;
};

// Every line ends in a literal backslash and the letter n, followed by a carriage return and a
// line feed.
void addLine(std::string& out, const std::string& text) {
  out += text;
  out += "\\n\r\n";
}

/// Depth-first over the admissible sequences, one visit per sequence. The
/// garments free to go next are carried along, so a visit looks only at
/// them and at the successors of the garment it places.
class SequenceCounter {
 public:
  SequenceCounter(const GarmentTables& tables, std::size_t limit)
      : tables_(tables), predecessors_(tables.predecessors.size()), limit_(limit) {
    for (std::size_t g = 0; g < predecessors_.size(); ++g)
      for (int p : tables.predecessors[g]) predecessors_[g].add(p);
  }

  std::size_t count() {
    GarmentSet free;
    for (std::size_t g = 0; g < predecessors_.size(); ++g)
      if (tables_.predecessors[g].empty()) free.add(static_cast<int>(g));
    visit(GarmentSet(), free);
    return count_;
  }

 private:
  void visit(const GarmentSet& placed, const GarmentSet& free) {
    // The empty sequence counts too: two garments without pairs give 5 (one empty, two of length
    // 1, two of length 2). With a limit of 3 the count stops at 4, so a result above the limit
    // only means "more than that".
    if (++count_ > limit_) return;
    for (int word = 0; word < 2; ++word) {
      for (std::uint64_t bits = free.words[word]; bits != 0 && count_ <= limit_; bits &= bits - 1) {
        const int g = word * 64 + std::countr_zero(bits);
        GarmentSet nowPlaced = placed;
        nowPlaced.add(g);
        GarmentSet nowFree = free;
        nowFree.words[word] &= ~(std::uint64_t{1} << (g & 63));
        for (int s : tables_.successors[static_cast<std::size_t>(g)])
          if (!nowPlaced.has(s) && predecessors_[static_cast<std::size_t>(s)].isSubsetOf(nowPlaced))
            nowFree.add(s);
        visit(nowPlaced, nowFree);
      }
    }
  }

  const GarmentTables& tables_;
  std::vector<GarmentSet> predecessors_;
  std::size_t limit_;
  std::size_t count_ = 0;
};

}  // namespace

std::size_t countAdmissibleSequences(const GarmentTables& tables, std::size_t limit) {
  return SequenceCounter(tables, limit).count();
}

std::string allOrdersReference(const GarmentTables& tables) {
  const std::size_t n = tables.garmentNames.size();
  auto name = [&](int g) { return tables.garmentNames[static_cast<std::size_t>(g)] + " "; };

  std::vector<ReferenceSequence> sequences(1);
  // Unfilled positions hold 0, which is also a garment number, so only the first `level` positions
  // may be read.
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
    // Originals stay in place and take their last candidate, while copies go to the end. Sequences
    // A with 3 candidates and B with 2 become A2, B1, A0, A1, B0.
    for (std::size_t r = 0; r < existing; ++r) {
      const std::size_t count = sequences[r].nextGarments.size();
      const std::size_t base = sequences.size();
      // This may move all records, so references are taken only after it. The count is at least 1
      // here, because an exhausted level has already returned.
      sequences.resize(base + count - 1);
      for (std::size_t k = 0; k + 1 < count; ++k) {
        ReferenceSequence& copy = sequences[base + k];
        copy = sequences[r];
        copy.sequence[level] = copy.nextGarments[k];
        copy.nextGarments[k] = copy.nextGarments.back();
        copy.nextGarments.pop_back();
      }
      // The original changes only after its copies are made, since each copy needs the full
      // candidate list.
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
        // A successor listed twice for the same garment is appended only once.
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

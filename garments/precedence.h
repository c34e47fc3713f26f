// The precedence tables in the form the all-orders mode reads them: every
// garment's successors once each, its predecessors as a set, and the
// garments free to go first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "all_orders.h"
#include "garment_tables.h"
#include "order_lines.h"

namespace garments {

struct Precedence {
  explicit Precedence(const GarmentTables& tables) {
    const std::size_t n = tables.garmentNames.size();
    auto candidate = [&](std::size_t g) {
      const bool freesOthers = !tables.successors[g].empty();
      return static_cast<Candidate>(g | (freesOthers ? kFreesOthers : 0));
    };
    distinctSuccessors.resize(n);
    predecessorSets.resize(n);
    for (std::size_t g = 0; g < n; ++g) {
      GarmentSet seen;
      for (int s : tables.successors[g]) {
        if (seen.has(s)) continue;
        seen.add(s);
        distinctSuccessors[g].push_back(candidate(static_cast<std::size_t>(s)));
      }
      for (int p : tables.predecessors[g]) predecessorSets[g].add(p);
      if (tables.predecessors[g].empty()) startCandidates.push_back(candidate(g));
      candidates.push_back(candidate(g));
      const GarmentSet& before = predecessorSets[g];
      onePredecessor.push_back(std::popcount(before.words[0]) + std::popcount(before.words[1]) ==
                               1);
    }
  }

  int garmentCount() const { return static_cast<int>(predecessorSets.size()); }

  /// Whether every predecessor of `candidate` is in `placed`.
  bool isFreedBy(Candidate candidate, const GarmentSet& placed) const {
    return predecessorSets[static_cast<std::size_t>(garmentOf(candidate))].isSubsetOf(placed);
  }

  /// Whether `candidate`'s garment must go on after itself.
  bool followsItself(Candidate candidate) const {
    return predecessorSets[static_cast<std::size_t>(garmentOf(candidate))].has(
        garmentOf(candidate));
  }

  /// The successors of `candidate`'s garment.
  const std::vector<Candidate>& successorsOf(Candidate candidate) const {
    return distinctSuccessors[static_cast<std::size_t>(garmentOf(candidate))];
  }

  /// Every garment's successors without repeats, first occurrence kept: a
  /// second copy of a pair never frees a garment the first did not.
  std::vector<std::vector<Candidate>> distinctSuccessors;
  /// Every garment's predecessors as a set. A predecessor has successors, so
  /// only garments with kFreesOthers need to be marked placed.
  std::vector<GarmentSet> predecessorSets;
  /// The candidates of the start sequence: the garments without
  /// predecessors, in increasing number.
  std::vector<Candidate> startCandidates;
  /// Whether a garment has one predecessor (a repeated pair counts once): a
  /// step that places that one frees it without a look at the others.
  std::vector<std::uint8_t> onePredecessor;
  /// Every garment as a candidate, with its flag.
  std::vector<Candidate> candidates;
};

}  // namespace garments

// The combinations of halves that hold a sequence, level by level: which
// steps a walk of a level takes from each sequence it starts from, kept so
// that no combination without a sequence is tried (all_orders.cpp tells
// what the halves are).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace garments {

#ifdef NDEBUG
constexpr bool kCheckedBuild = false;
#else
/// Debug and sanitizer builds check the walk's invariant as it goes.
constexpr bool kCheckedBuild = true;
#endif

enum class Half : std::uint8_t { kLast, kOthers };

/// A list of entry numbers in increasing order, held as runs of
/// consecutive numbers, 16 bytes a run however long. The lists of
/// combinations below are mostly long runs: one a level without pairs, and
/// one a level for two long chains side by side, where every sequence has a
/// combination of its own; held as numbers, those lists grew by 4 bytes for
/// every line of the level written, 500 MiB in 30 s.
class EntryRuns {
 public:
  std::uint64_t size() const { return size_; }

  /// Appends `entry`. REQUIRES: it is greater than every entry before.
  void add(std::uint64_t entry) {
    assert(size_ == 0 || entry > (*this)[size_ - 1]);
    if (runs_.empty() || runs_.back().first + (size_ - runs_.back().position) != entry)
      runs_.push_back({entry, size_});
    ++size_;
  }

  /// The entry at `position`. REQUIRES: position < size().
  std::uint64_t operator[](std::uint64_t position) const {
    assert(position < size_);
    auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                  [](std::uint64_t p, const Run& run) { return p < run.position; });
    const Run& run = *(after - 1);
    return run.first + (position - run.position);
  }

 private:
  struct Run {
    /// The first entry of the run, and its position in the list.
    std::uint64_t first;
    std::uint64_t position;
  };
  std::vector<Run> runs_;
  std::uint64_t size_ = 0;
};

/// The combinations of halves that hold a sequence, for every level reached
/// beyond the level a walk starts from, D, which is step 0 here. The list of step m+1 is the
/// list of step m (with half kLast at position D+m) followed by the entries
/// of step m's list that withOthers_[m] names (with half kOthers there).
/// Step m has at most 2^m combinations.
class Combinations {
 public:
  /// The number of combinations of `step`. REQUIRES: step <= steps().
  std::uint64_t count(int step) const {
    assert(step >= 0 && step <= steps());
    return counts_[static_cast<std::size_t>(step)];
  }
  /// The steps whose lists follow from step 0's one empty combination.
  int steps() const { return static_cast<int>(withOthers_.size()); }

  /// Fills halves[0] to halves[step - 1] with the halves of entry `index` of
  /// the list of `step`. REQUIRES: index < count(step).
  void halvesOf(int step, std::uint64_t index, Half* halves) const {
    assert(index < count(step));
    for (int j = step - 1; j >= 0; --j) {
      const std::uint64_t before = count(j);
      if (index < before) {
        halves[j] = Half::kLast;
      } else {
        halves[j] = Half::kOthers;
        index = withOthers_[static_cast<std::size_t>(j)][index - before];
      }
    }
    assert(index == 0);
  }

  /// Makes the list of the step after steps(): `withOthers` are the entries
  /// of the last list whose combination holds a sequence with two
  /// candidates or more.
  void addStep(EntryRuns withOthers) {
    counts_.push_back(counts_.back() + withOthers.size());
    withOthers_.push_back(std::move(withOthers));
  }

 private:
  std::vector<std::uint64_t> counts_{1};
  std::vector<EntryRuns> withOthers_;
};

}  // namespace garments

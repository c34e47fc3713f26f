// The walk of the all-orders mode from the start sequence: every level is
// walked from it, one combination of halves after the other (all_orders.cpp
// tells the order), one sequence held in place and changed step by step, the
// text of its filled positions held with it. It needs no memory but the one
// sequence and the combinations, and where the sequences have many
// candidates a line costs it a couple of steps and a copy of the text held.
//
// The invariant of the descent: it holds one sequence, changed in place. On
// reaching depth j it holds the sequence made by the steps taken at the
// depths before; a step (fill position j, move the last candidate into the
// place of the one taken, mark the garment placed, append the successors it
// frees) is undone before the next step of its depth, so that every step of
// depth j starts from the same sequence, and the start sequence is held
// again after every combination (a step of the last depth that frees no
// garment is not even taken: its sequence is visited as the one held with
// one candidate replaced). Checked builds assert that every undo restores
// what its step found, that every combination walked holds a sequence, and
// that a level's walk visits as many sequences as the level before had
// candidates.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "combinations.h"
#include "marked_line.h"
#include "order_lines.h"
#include "output_writer.h"
#include "precedence.h"

namespace garments {

/// The walk of the levels from the start sequence, with the names moved as
/// `Names` says.
template <class Names>
class WalkFromStart {
 public:
  /// REQUIRES: 1 to kMaxGarments garments, whose names with their blanks
  /// take at most kMaxNameBytes, and `sink` taking lines that long.
  WalkFromStart(const Precedence& precedence, Names names, console::OutputWriter& out,
                LineSink& sink)
      : precedence_(precedence),
        names_(names),
        garmentCount_(precedence.garmentCount()),
        startCount_(static_cast<int>(precedence.startCandidates.size())),
        out_(out),
        sink_(sink) {
    assert(garmentCount_ >= 1 && garmentCount_ <= kMaxGarments);
  }

  /// Writes the traces of the levels from `firstLevel` on and the final
  /// listing; the levels before are walked without a line, for their
  /// combinations. REQUIRES: no sequence of those levels is exhausted.
  void run(int firstLevel) {
    for (level_ = 0; level_ < garmentCount_; ++level_) {
      if (level_ < firstLevel) {
        walkQuietly();
      } else if (!writeTrace()) {
        return;
      }
      sequencesOfLevel_ = sequencesOfNextLevel_;
    }
    // The last level once more: its sequences have one candidate each, so
    // there are as many as it had candidates.
    level_ = garmentCount_ - 1;
    writeFinalListing();
  }

 private:
  /// A sequence of the level being walked, as a visit sees it: its filled
  /// positions are the names in the first `textLength` bytes of `text`, then
  /// those of the entries `before` and `last` (the empty entry for a
  /// position that does not exist); its candidates are the first `count` at
  /// `candidates`, but for the one at `hole` (if any), which is `filler`.
  struct Visited {
    const char* text;
    std::size_t textLength;
    int before;
    int last;
    const Candidate* candidates;
    int count;
    int hole;
    Candidate filler;
    Candidate candidate(int k) const { return k == hole ? filler : candidates[k]; }

    char* putFilledPositions(char* out, const Names names) const {
      return names.putTwo(copyText(out, text, textLength), before, last);
    }
  };

  /// Walks the level without writing it, and makes the next level's
  /// combinations.
  void walkQuietly() {
    bool holdsOthers = false;
    EntryRuns withOthers;
    walkLevel([&](const Visited& sequence) { holdsOthers |= sequence.count >= 2; },
              [&](std::uint64_t combination) {
                if (holdsOthers) withOthers.add(combination);
                holdsOthers = false;
              });
    combinations_.addStep(std::move(withOthers));
  }

  /// Writes the trace of the level being walked and makes the next level's
  /// combinations; returns false when some sequence has no candidate left.
  bool writeTrace() {
    writeLevelHeading(out_, level_);

    bool exhausted = false;
    bool holdsOthers = false;
    EntryRuns withOthers;
    const Names names = names_;
    sink_.open();
    walkLevel(
        [&](const Visited& sequence) {
          char* out = putText(sequence.putFilledPositions(sink_.next(), names), kCandidatesMark);
          int k = 0;
          if (sequence.count >= 2) {
            out = names.putTwo(out, sequence.candidate(0), sequence.candidate(1));
            k = 2;
          }
          for (; k < sequence.count; ++k) out = names.put(out, sequence.candidate(k));
          sink_.lineEndsAt(putText(out, kLineMarker));
          exhausted |= sequence.count == 0;
          holdsOthers |= sequence.count >= 2;
        },
        [&](std::uint64_t combination) {
          if (holdsOthers) withOthers.add(combination);
          holdsOthers = false;
        });
    sink_.close();
    if (exhausted) return false;
    combinations_.addStep(std::move(withOthers));
    return true;
  }

  /// Writes every sequence of the last level with its one candidate: the
  /// complete orders.
  void writeFinalListing() {
    const Names names = names_;
    sink_.open();
    walkLevel(
        [&](const Visited& sequence) {
          assert(sequence.count == 1);
          char* out = sequence.putFilledPositions(sink_.next(), names);
          sink_.lineEndsAt(putText(names.put(out, sequence.candidate(0)), kLineMarker));
        },
        [](std::uint64_t) {});
    sink_.close();
  }

  /// Calls `visit(sequence)` for every sequence of the level being walked, in
  /// the order of the level algorithm, and `endOf(combination)` after the
  /// sequences of each combination.
  template <class Visit, class EndOf>
  void walkLevel(Visit visit, EndOf endOf) {
    assert(level_ <= combinations_.steps());
    // What checked builds count: the sequences visited, and their
    // candidates, which make the sequences of the next level.
    [[maybe_unused]] std::size_t visited = 0;
    [[maybe_unused]] std::size_t candidates = 0;
    auto count = [&](const Visited& sequence) {
      if constexpr (kCheckedBuild) {
        ++visited;
        candidates += static_cast<std::size_t>(sequence.count);
      }
      visit(sequence);
    };
    const std::uint64_t combinations = combinations_.count(level_);
    for (std::uint64_t c = 0; c < combinations; ++c) {
      [[maybe_unused]] const std::size_t before = visited;
      combinations_.halvesOf(level_, c, halves_);
      descend(count);
      assert(visited > before);
      endOf(c);
    }
    assert(visited == sequencesOfLevel_);
    if constexpr (kCheckedBuild) sequencesOfNextLevel_ = candidates;
  }

  /// Walks the sequences of the combination in halves_, from the start
  /// sequence down to level_ filled positions.
  template <class Visit>
  void descend(Visit& visit) {
    std::copy(precedence_.startCandidates.begin(), precedence_.startCandidates.end(), candidates_);
    const int empty = static_cast<int>(NameTable::kEmptyEntry);
    switch (level_) {
      case 0:
        visit({text_, 0, empty, empty, candidates_, startCount_, -1, 0});
        break;
      case 1:
        visitLastSteps(0, empty, startCount_, visit);
        break;
      case 2:
        visitLastTwoSteps(0, startCount_, visit);
        break;
      default:
        descendFrom(0, startCount_, 0, visit);
    }
    assert(placed_.isEmpty() &&
           std::equal(candidates_, candidates_ + startCount_, precedence_.startCandidates.begin()));
  }

  /// Takes the steps of depth `depth` of the sequence held, which has
  /// `count` candidates, one after the other: for each, unless
  /// `visitUntaken(k, last, candidate)` has visited the sequence it makes
  /// without the step being taken, takes the step, calls `onStep(candidate,
  /// count)` with the count of candidates after it, and undoes it. Inlined
  /// with both functions, so that each caller has a loop of its own, as if
  /// spelled out: a call for every step made the mode 30 % slower.
  template <class VisitUntaken, class OnStep>
  kInlined void takeSteps(int depth, int count, VisitUntaken visitUntaken, OnStep onStep) {
    const int last = count - 1;
    int k, end;
    startSteps(halves_[depth], count, k, end);
    for (; k < end; ++k) {
      const Candidate candidate = candidates_[k];
      if (visitUntaken(k, last, candidate)) continue;
      const int after = take(k, last, candidate, depth);
      onStep(candidate, after);
      undo(k, last, candidate, depth);
    }
  }

  /// For takeSteps: every step is taken.
  static bool takeEveryStep(int, int, Candidate) { return false; }

  /// Takes the steps of depth `depth` < level_ - 2 of the sequence held,
  /// which has `count` candidates and whose names are the first
  /// `textLength` bytes of text_, and walks on from each.
  template <class Visit>
  void descendFrom(int depth, int count, std::size_t textLength, Visit& visit) {
    takeSteps(depth, count, takeEveryStep, [&](Candidate candidate, int after) {
      const std::size_t next =
          static_cast<std::size_t>(names_.put(text_ + textLength, candidate) - text_);
      if (depth + 3 < level_) {
        descendFrom(depth + 1, after, next, visit);
      } else {
        visitLastTwoSteps(next, after, visit);
      }
    });
  }

  /// Takes the steps of depth level_ - 2 of the sequence held, whose names
  /// are the first `textLength` bytes of text_, and visits the steps of
  /// depth level_ - 1 after each. The name of position level_ - 2 goes into
  /// the lines apart from the text: text written just before it is read
  /// keeps the copy waiting for the write (10 % longer into /dev/null).
  template <class Visit>
  void visitLastTwoSteps(std::size_t textLength, int count, Visit& visit) {
    takeSteps(level_ - 2, count, takeEveryStep, [&](Candidate candidate, int after) {
      visitLastSteps(textLength, candidate, after, visit);
    });
  }

  /// Visits the steps of depth level_ - 1 of the sequence held, whose names
  /// are the first `textLength` bytes of text_ and then entry `before`.
  template <class Visit>
  void visitLastSteps(std::size_t textLength, int before, int count, Visit& visit) {
    takeSteps(
        level_ - 1, count,
        [&](int k, int last, Candidate candidate) {
          // A step that frees no garment would only move the last candidate
          // into the place of the one taken: the sequence is visited
          // without being made (5 % faster through a pipe, 4 % into
          // /dev/null).
          if (candidate & kFreesOthers) return false;
          visit({text_, textLength, before, candidate, candidates_, last, k, candidates_[last]});
          return true;
        },
        [&](Candidate candidate, int after) {
          visit({text_, textLength, before, candidate, candidates_, after, -1, 0});
        });
  }

  /// The candidates k to end - 1 that the steps of a sequence with `count`
  /// candidates take in `half`.
  static void startSteps(Half half, int count, int& k, int& end) {
    // Every sequence above the level being walked had a candidate.
    assert(count >= 1);
    k = half == Half::kLast ? count - 1 : 0;
    end = half == Half::kLast ? count : count - 1;
  }

  /// Takes candidate k, `candidate`, of a sequence whose last candidate is
  /// `last`, at position `depth`; returns the count of candidates after it.
  int take(int k, int last, Candidate candidate, [[maybe_unused]] int depth) {
    if constexpr (kCheckedBuild) checkpoints_[static_cast<std::size_t>(depth)] = snapshot(last + 1);
    candidates_[k] = candidates_[last];
    int count = last;
    // REQUIRES: the flag says whether the garment has successors.
    assert(((candidate & kFreesOthers) != 0) == !precedence_.successorsOf(candidate).empty());
    if (!(candidate & kFreesOthers)) return count;
    // Only garments with successors are marked placed: only predecessors
    // are looked up.
    const int garment = garmentOf(candidate);
    placed_.add(garment);
    for (Candidate s : precedence_.successorsOf(candidate)) {
      if (!precedence_.isFreedBy(s, placed_)) continue;
      // `garment` is a predecessor of s, so s was neither placed nor a
      // candidate before; the filled positions and the candidates stay at
      // most N together.
      assert(std::find(candidates_, candidates_ + count, s) == candidates_ + count &&
             depth + 1 + count < garmentCount_);
      candidates_[count++] = s;
    }
    return count;
  }

  /// Undoes take(k, last, candidate, depth).
  void undo(int k, int last, Candidate candidate, [[maybe_unused]] int depth) {
    if (candidate & kFreesOthers) placed_.remove(garmentOf(candidate));
    candidates_[last] = candidates_[k];
    candidates_[k] = candidate;
    assert(checkpoints_[static_cast<std::size_t>(depth)] == snapshot(last + 1));
  }

  /// What a step changes and its undo restores: the sequence held but for
  /// its text, whose bytes past a position are written before they are read.
  struct Snapshot {
    GarmentSet placed;
    int count;
    Candidate candidates[kMaxGarments];
    bool operator==(const Snapshot& other) const {
      return placed.words[0] == other.placed.words[0] && placed.words[1] == other.placed.words[1] &&
             count == other.count && std::equal(candidates, candidates + count, other.candidates);
    }
  };
  Snapshot snapshot(int count) const {
    Snapshot state{placed_, count, {}};
    std::copy(candidates_, candidates_ + count, state.candidates);
    return state;
  }

  const Precedence& precedence_;
  const Names names_;
  const int garmentCount_;
  const int startCount_;
  console::OutputWriter& out_;
  LineSink& sink_;
  Combinations combinations_;
  /// The level being walked: the number of filled positions of its sequences.
  int level_ = 0;
  /// The halves of the combination being walked, one a position.
  Half halves_[kMaxGarments] = {};

  // The sequence held, but for its count of candidates, which the steps
  // pass on: its candidates, its placed garments (those with successors),
  // and the names of its filled positions with their blanks, as text.
  Candidate candidates_[kMaxGarments] = {};
  GarmentSet placed_;
  char text_[kMaxNameBytes + kSlack] = {};

  // In checked builds: the number of sequences of the level being walked
  // and of the next one, and the state before the step of each depth.
  std::size_t sequencesOfLevel_ = 1;
  std::size_t sequencesOfNextLevel_ = 0;
  std::vector<Snapshot> checkpoints_ = std::vector<Snapshot>(kCheckedBuild ? kMaxGarments : 0);
};

}  // namespace garments

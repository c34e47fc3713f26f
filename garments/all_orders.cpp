#include "all_orders.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "combinations.h"
#include "marked_line.h"
#include "order_lines.h"
#include "precedence.h"
#include "stored_levels.h"
#include "walk_from_start.h"

namespace garments {

// The order of the levels, by hand: three garments a b c and no pairs. The
// start sequence has no position filled, and its candidates are a b c. To
// extend a level, every sequence takes its last candidate, and a copy of it
// takes each other candidate in list order, appended at the end; the
// candidate taken leaves a hole that the last candidate fills.
//
//   level 0    + a b c       the start sequence
//
//   level 1    c  + a b      the start took its last candidate, c
//              a  + c b      a copy took candidate 0, a, and c filled its hole
//              b  + a c      a copy took candidate 1, b
//
//   level 2    c b  + a      every sequence of level 1 took its last
//              a b  + c      candidate, in the order of level 1,
//              b c  + a
//              c a  + b      then the copies of each took the others: of
//              a c  + b      "c + a b" the one that took a, of "a + c b" the
//              b a  + c      one that took c, of "b + a c" the one that took a
//
//   listing    c b a, a b c, b c a, c a b, a c b, b a c: each sequence of
//              level 2 with its one candidate
//
// Let S(L) be the sequences of level L in that order. Extending S(L) gives
//
//   S(L+1) = [s takes its last candidate,  for s in S(L)]
//         ++ [s takes candidate k,         for s in S(L), k = 0 ... c(s) - 2]
//
// where c(s) is the number of candidates of s. Call the two parts the halves
// of level L+1, kLast and kOthers. Level 2 above is kLast (c b, a b, b c) and
// then kOthers (c a, a c, b a).
//
// Levels are held whole while they fit into the budget (stored_levels.h):
// one extension a record a level, whatever the shape of the pairs. Levels
// never shrink (each sequence has a candidate until a cycle ends the mode),
// so when level D+1 would not fit, no later level would. The last level is
// never held: a sequence of level N-2 has two garments not placed, so each
// sequence it makes has one, its one candidate unless it must go on after
// itself, and the trace of level N-1 and the final listing are written from
// level N-2 with no step taken (LastStep).
//
// The levels after D are walked from the records of level D, which stay
// held (WalkFromLevel). A sequence of S(L), L > D, is reached from a record
// of S(D) by one step for each position j = D ... L-1, made in a half h(j)
// with a candidate k(j) (the last one in half kLast). Its place in S(L) is
// given first by h(L-1), then by its parent's place in S(L-1), then by
// k(L-1); unfolded: by h(L-1), h(L-2), ..., h(D) (kLast before kOthers),
// then by the record's place in S(D), and then by k(D), k(D+1), ..., k(L-1).
//
// So S(L) is walked one combination of halves h(D) ... h(L-1) after the
// other, in that order; for each, every record of S(D) in turn, and from
// each the records of the positions after it are made in turn, depth
// first, taking at depth j the last candidate (half kLast) or each of the
// others in increasing order (half kOthers). A record made is a copy of the
// one it comes from with one step of the level algorithm taken: the records
// of S(D) are only read. Where D is N-3, the trace of level N-2 keeps the
// candidates of each of its sequences in a byte (there are two garments
// left to order), and the last level is written from S(D) and those codes
// with no step taken at all.
//
// A combination with half kOthers at a position where every sequence has one
// candidate holds no sequence. Trying all 2^(L-D) combinations would cost
// that much a level (a chain of garments holds one sequence a level, in one
// combination), so the walk keeps the combinations that hold a sequence
// (combinations.h): those of level L+1 are those of level L with half kLast
// at L (every sequence that is extended has a last candidate), followed by
// those of level L with half kOthers at L, for the ones that hold a sequence
// with two candidates or more.
//
// Where the records of level D have many candidates (kManyCandidates on
// average), the levels grow fast, and a walk from the start sequence that
// changes one sequence in place (walk_from_start.h) costs a line little
// more than a step and a copy of its text: the levels after D are walked
// so, and level D is let go. There D is also the last level whose level
// after next would fit, grown as D did but by one candidate a sequence less
// (exactly the growth without pairs), so that no level is held only to be
// let go.
//
// Checked builds assert that every combination walked holds a sequence,
// that a level's walk visits as many sequences as the level before had
// candidates, that every record made from a code and every last step are
// what the steps of the level algorithm make, and the invariants of the
// walk from the start.

namespace {

/// What the trace of a level found out about its sequences.
struct LevelSummary {
  /// Their candidates, summed: the sequences of the next level.
  std::size_t candidates = 0;
  /// Whether one has no candidate left (only a cycle does that).
  bool exhausted = false;
  /// How many have two candidates or more, and so sequences in half
  /// kOthers of the next level.
  std::size_t withOthers = 0;

  void add(int count) {
    candidates += static_cast<std::size_t>(count);
    exhausted |= count == 0;
    withOthers += count >= 2;
  }
};

/// Puts the names of the filled positions of `record`.
template <class Names>
kInlined inline char* putFilled(char* out, PartialSequence record, const Names names) {
  return names.putRun(out, record.garments(), record.filled());
}

/// Ends the trace line of `record`, whose filled positions are put up to
/// `out`: " + ", its candidates in list order.
template <class Names>
kInlined inline void endTraceLine(LineSink& sink, char* out, PartialSequence record,
                                  const Names names) {
  out = putText(out, kCandidatesMark);
  const int count = record.candidateCount();
  for (int k = 0; k < count; ++k) out = names.put(out, record.candidate(k));
  sink.lineEndsAt(putText(out, kLineMarker));
}

/// Ends the line of the final listing of `record`, of the last level: its
/// one candidate after its filled positions is the complete order.
template <class Names>
kInlined inline void endOrderLine(LineSink& sink, char* out, PartialSequence record,
                                  const Names names) {
  assert(record.candidateCount() == 1);
  sink.lineEndsAt(putText(names.put(out, record.candidate(0)), kLineMarker));
}

/// A sequence of the last level, N - 1, as its parent of level N - 2 and the
/// candidate it takes: the parent has two garments unplaced, so the
/// sequence has one, `remaining`, which is its one candidate unless it must
/// go on after itself (every other garment it follows is placed then).
struct LastStep {
  /// The name entry of a position between the parent's filled positions and
  /// `taken` (the empty entry when the parent is the sequence of level
  /// N - 2 itself, not a sequence of level N - 3).
  int between;
  Candidate taken;
  Candidate remaining;
  bool remainingIsCandidate;
};

/// Ends the trace line of the last-level sequence `step` makes of a parent
/// whose filled positions are put up to `out`.
template <class Names>
kInlined inline void endLastTraceLine(LineSink& sink, char* out, LastStep step, const Names names) {
  out = putText(names.put(names.put(out, step.between), step.taken), kCandidatesMark);
  if (step.remainingIsCandidate) out = names.put(out, step.remaining);
  sink.lineEndsAt(putText(out, kLineMarker));
}

/// Ends the complete order `step` makes of a parent whose filled positions
/// are put up to `out`.
template <class Names>
kInlined inline void endLastOrderLine(LineSink& sink, char* out, LastStep step, const Names names) {
  assert(step.remainingIsCandidate);
  out = names.put(names.put(names.put(out, step.between), step.taken), step.remaining);
  sink.lineEndsAt(putText(out, kLineMarker));
}

/// Writes the trace of the level held whole.
template <class Names>
LevelSummary writeStoredTrace(const StoredLevel& level, const Names names, LineSink& sink) {
  LevelSummary summary;
  sink.open();
  level.forEach([&](PartialSequence record) {
    endTraceLine(sink, putFilled(sink.next(), record, names), record, names);
    summary.add(record.candidateCount());
  });
  sink.close();
  return summary;
}

/// Writes the complete orders of the last level, held whole.
template <class Names>
void writeStoredListing(const StoredLevel& level, const Names names, LineSink& sink) {
  sink.open();
  level.forEach([&](PartialSequence record) {
    endOrderLine(sink, putFilled(sink.next(), record, names), record, names);
  });
  sink.close();
}

/// The levels after the base level, the deepest held whole, made again from
/// its records for each combination of halves and written as they are made:
/// the trace of each level, and the final listing.
template <class Names>
class WalkFromLevel {
 public:
  /// REQUIRES: the base level's trace is written, `summary` is what it found,
  /// no sequence of it is exhausted, and it is not the last level. The walk
  /// may take `spareBytes` of memory besides the base level.
  WalkFromLevel(const Precedence& precedence, const Names names, const StoredLevel& base,
                const LevelSummary& summary, std::size_t spareBytes, console::OutputWriter& out,
                LineSink& sink)
      : precedence_(precedence),
        names_(names),
        base_(base),
        baseLevel_(base.level()),
        garmentCount_(precedence.garmentCount()),
        recordSize_(base.recordSize()),
        out_(out),
        sink_(sink),
        records_(static_cast<std::size_t>(garmentCount_) * (recordSize_ + kRecordCopyBlock)),
        sequencesOfLevel_(summary.candidates) {
    assert(!summary.exhausted && baseLevel_ < garmentCount_ - 1);
    EntryRuns withOthers;
    if (summary.withOthers != 0) withOthers.add(0);
    combinations_.addStep(std::move(withOthers));
    if (baseLevel_ == garmentCount_ - 3 && summary.candidates <= spareBytes)
      codes_.reset(new (std::nothrow) std::uint8_t[summary.candidates]);
  }

  void run() {
    for (level_ = baseLevel_ + 1; level_ < garmentCount_ - 1; ++level_)
      if (!writeTrace()) return;
    if (!writeLastTrace()) return;
    // The last level once more: its sequences have one candidate each.
    const Names names = names_;
    sink_.open();
    walkLevel([](PartialSequence) {},
              [&](PartialSequence parent, LastStep step) kInlined {
                endLastOrderLine(sink_, putFilled(sink_.next(), parent, names), step, names);
              },
              [](std::uint64_t) {});
    sink_.close();
  }

 private:
  /// Writes the trace of the level being walked and makes the next level's
  /// combinations; returns false when some sequence has no candidate left.
  bool writeTrace() {
    writeLevelHeading(out_, level_);
    LevelSummary summary;
    bool holdsOthers = false;
    EntryRuns withOthers;
    const Names names = names_;
    sink_.open();
    walkLevel(
        [&](PartialSequence record) kInlined {
          endTraceLine(sink_, putFilled(sink_.next(), record, names), record, names);
          const int count = record.candidateCount();
          summary.add(count);
          holdsOthers |= count >= 2;
          if (codes_ && level_ == garmentCount_ - 2) codes_[codeCount_++] = codeOf(record);
        },
        [](PartialSequence, LastStep) {},
        [&](std::uint64_t combination) {
          if (holdsOthers) withOthers.add(combination);
          holdsOthers = false;
        });
    sink_.close();
    sequencesOfLevel_ = summary.candidates;
    if (summary.exhausted) return false;
    combinations_.addStep(std::move(withOthers));
    return true;
  }

  /// Writes the trace of the last level; returns false when some sequence
  /// has no candidate left.
  bool writeLastTrace() {
    writeLevelHeading(out_, level_);
    LevelSummary summary;
    const Names names = names_;
    sink_.open();
    walkLevel([](PartialSequence) {},
              [&](PartialSequence parent, LastStep step) kInlined {
                endLastTraceLine(sink_, putFilled(sink_.next(), parent, names), step, names);
                summary.add(step.remainingIsCandidate ? 1 : 0);
              },
              [](std::uint64_t) {});
    sink_.close();
    sequencesOfLevel_ = summary.candidates;
    return !summary.exhausted;
  }

  /// Calls, for every sequence of the level being walked in the order of the
  /// level algorithm, `visit(record)`, or on the last level
  /// `visitLast(parent, step)`; and `endOf(combination)` after the sequences
  /// of each combination.
  template <class Visit, class VisitLast, class EndOf>
  void walkLevel(Visit visit, VisitLast visitLast, EndOf endOf) {
    const int step = level_ - baseLevel_;
    assert(step >= 1 && step <= combinations_.steps());
    // What checked builds count: every combination holds a sequence, and the
    // level as many as the level before had candidates.
    [[maybe_unused]] std::size_t visited = 0;
    auto count = [&](PartialSequence record) kInlined {
      assert(record.filled() == level_);
      if constexpr (kCheckedBuild) ++visited;
      visit(record);
    };
    auto countLast = [&](PartialSequence parent, LastStep last) kInlined {
      if constexpr (kCheckedBuild) ++visited;
      visitLast(parent, last);
    };
    if (codes_ && level_ == garmentCount_ - 1) {
      walkLastLevelFromCodes(countLast, endOf);
      assert(!kCheckedBuild || visited == sequencesOfLevel_);
      return;
    }
    const std::uint64_t combinations = combinations_.count(step);
    for (std::uint64_t c = 0; c < combinations; ++c) {
      [[maybe_unused]] const std::size_t before = visited;
      combinations_.halvesOf(step, c, halves_ + baseLevel_);
      // A record with one candidate has no step in half kOthers.
      const int least = halves_[baseLevel_] == Half::kOthers ? 2 : 1;
      // From level N - 2 the last steps are taken here, not through a call
      // for every record.
      const bool lastFromBase = baseLevel_ == garmentCount_ - 2;
      base_.forEach([&](PartialSequence record) kInlined {
        if (record.candidateCount() < least) return;
        if (lastFromBase) {
          takeLastSteps(record, countLast);
        } else {
          extendFrom(baseLevel_, record, count, countLast);
        }
      });
      assert(visited > before);
      endOf(c);
    }
    assert(!kCheckedBuild || visited == sequencesOfLevel_);
  }

  /// Makes from `record`, whose first `position` positions are filled, the
  /// records of its half at `position` in the combination walked, one after
  /// the other, and goes on from each down to level_ filled positions. The
  /// records made are copies: the base level is only read.
  template <class Visit, class VisitLast>
  void extendFrom(int position, PartialSequence record, Visit& visit, VisitLast& visitLast) {
    if (position == garmentCount_ - 2) {
      takeLastSteps(record, visitLast);
      return;
    }
    const int count = record.candidateCount();
    // Every sequence above the level being walked has a candidate.
    assert(count >= 1);
    const bool last = halves_[position] == Half::kLast;
    const int end = last ? count : count - 1;
    int k = last ? count - 1 : 0;
    std::uint8_t* bytes = records_.data() + static_cast<std::size_t>(position - baseLevel_) *
                                                (recordSize_ + kRecordCopyBlock);
    for (; k < end; ++k) {
      copyRecord(bytes, record.bytes(), recordSize_);
      PartialSequence made(bytes, position, garmentCount_);
      takeCandidate(precedence_, made, k);
      if (position + 1 == level_) {
        visit(made);
      } else {
        extendFrom(position + 1, made, visit, visitLast);
      }
    }
  }

  /// Visits the sequences of the last level that `record`, of level N - 2,
  /// makes in its half of the combination walked.
  template <class VisitLast>
  kInlined void takeLastSteps(PartialSequence record, VisitLast& visitLast) {
    const int count = record.candidateCount();
    if (halves_[garmentCount_ - 2] == Half::kLast) {
      visitLast(record, lastStep(record, count - 1));
    } else {
      for (int k = 0; k < count - 1; ++k) visitLast(record, lastStep(record, k));
    }
  }

  /// The candidates of `record`, of level N - 2, in a byte: how many (0 to
  /// 2), and which of its two garments not placed comes first in the list,
  /// the one with the lower number or the other.
  static std::uint8_t codeOf(PartialSequence record) {
    const int count = record.candidateCount();
    if (count == 0) return 0;
    const Candidate first = record.candidate(0);
    const Candidate other = count == 2 ? record.candidate(1) : record.onlyBlocked();
    return static_cast<std::uint8_t>(count | (garmentOf(first) > garmentOf(other) ? 4 : 0));
  }

  /// Visits the sequences of the last level as walkLevel does, from the
  /// records of the base level, N - 3: each with a candidate it takes, the
  /// candidates of the sequence that makes as the codes of the trace of
  /// level N - 2 give them, and a step of the last level from there; with no
  /// sequence made and no look at the successors. The codes stand in the
  /// order of that level: first the sequence of each base record that takes
  /// its last candidate, then those that take the others.
  template <class VisitLast, class EndOf>
  void walkLastLevelFromCodes(VisitLast& visitLast, EndOf& endOf) {
    const std::uint64_t combinations = combinations_.count(2);
    for (std::uint64_t c = 0; c < combinations; ++c) {
      combinations_.halvesOf(2, c, halves_ + baseLevel_);
      const bool lastBefore = halves_[baseLevel_] == Half::kLast;
      const bool lastNow = halves_[baseLevel_ + 1] == Half::kLast;
      std::size_t lastMade = 0, othersMade = base_.size();
      base_.forEach([&](PartialSequence record) kInlined {
        const int count = record.candidateCount();
        // The three garments not placed stand at the end; taking candidate
        // k leaves the other two.
        const Candidate* unplaced = record.garments() + baseLevel_;
        auto visitMade = [&](int k, std::uint8_t code) kInlined {
          const int at = count - 1 - k;
          const Candidate taken = unplaced[at];
          const Candidate a = unplaced[at == 0 ? 1 : 0];
          const Candidate b = unplaced[at == 2 ? 1 : 2];
          // The first candidate of the sequence made, and the other garment.
          const bool firstIsA = (garmentOf(a) > garmentOf(b)) == ((code & 4) != 0);
          const Candidate first = firstIsA ? a : b;
          const Candidate other = firstIsA ? b : a;
          const int madeCount = code & 3;
          assert(madeCount >= 1);
          if constexpr (kCheckedBuild) {
            // The code against the step it stands for.
            std::uint8_t* bytes = records_.data();
            copyRecord(bytes, record.bytes(), recordSize_);
            PartialSequence made(bytes, baseLevel_, garmentCount_);
            takeCandidate(precedence_, made, k);
            assert(made.candidateCount() == madeCount && made.candidate(0) == first &&
                   (madeCount == 1 || made.candidate(1) == other));
          }
          LastStep step{taken, first, other, true};
          if (lastNow) {
            // Its last candidate: the other one when it has two.
            if (madeCount == 2) {
              step.taken = other;
              step.remaining = first;
            } else {
              step.remainingIsCandidate = !precedence_.followsItself(other);
            }
            visitLast(record, step);
          } else if (madeCount == 2) {
            visitLast(record, step);
          }
        };
        if (lastBefore) {
          visitMade(count - 1, codes_[lastMade]);
        } else {
          for (int k = 0; k < count - 1; ++k) visitMade(k, codes_[othersMade + k]);
        }
        ++lastMade;
        othersMade += count - 1;
      });
      endOf(c);
    }
  }

  /// The sequence of the last level that `parent`, of level N - 2, makes
  /// with candidate k: the steps of the level algorithm on the two garments
  /// left, which checked builds take to check it.
  kInlined LastStep lastStep(PartialSequence parent, int k) {
    const int count = parent.candidateCount();
    assert(parent.filled() == garmentCount_ - 2 && (count == 1 || count == 2));
    const Candidate taken = parent.candidate(k);
    LastStep step{static_cast<int>(NameTable::kEmptyEntry), taken, 0, true};
    if (count == 2) {
      step.remaining = parent.candidate(1 - k);
    } else {
      step.remaining = parent.onlyBlocked();
      step.remainingIsCandidate = !precedence_.followsItself(step.remaining);
    }
    if constexpr (kCheckedBuild) {
      std::uint8_t* bytes =
          records_.data() +
          static_cast<std::size_t>(parent.filled() - baseLevel_) * (recordSize_ + kRecordCopyBlock);
      copyRecord(bytes, parent.bytes(), recordSize_);
      PartialSequence made(bytes, parent.filled(), garmentCount_);
      takeCandidate(precedence_, made, k);
      assert(made.candidateCount() == (step.remainingIsCandidate ? 1 : 0) &&
             (!step.remainingIsCandidate || made.candidate(0) == step.remaining));
    }
    return step;
  }

  const Precedence& precedence_;
  const Names names_;
  const StoredLevel& base_;
  /// The level held whole, D, from whose records every walk starts.
  const int baseLevel_;
  const int garmentCount_;
  const std::size_t recordSize_;
  console::OutputWriter& out_;
  LineSink& sink_;
  Combinations combinations_;
  /// The level being walked: the number of filled positions of its sequences.
  int level_ = 0;
  /// The halves of the combination being walked, one a position (those of
  /// the positions before the base level are not used).
  Half halves_[kMaxGarments] = {};
  /// The records being made, one for each position after the base level:
  /// that of level D + 1 + j at j * (record size + a copy's block).
  std::vector<std::uint8_t> records_;
  /// The sequences of the level being walked, which checked builds count.
  std::size_t sequencesOfLevel_;
  /// The candidates of every record of level N - 2, as codeOf has them, when
  /// the base level is N - 3 and there is room for them: the last level is
  /// then written from them twice without a step's look at the successors,
  /// where each record of level N - 2 was made again for each of its two
  /// halves (18 garments, density 0.25: 1.8 times the time of the levels held
  /// whole).
  std::unique_ptr<std::uint8_t[]> codes_;
  std::size_t codeCount_ = 0;
};

/// The candidates a sequence of the deepest level held has on average, from
/// which on the levels after it are walked from the start sequence.
constexpr std::size_t kManyCandidates = 3;

/// The mode with the names moved as `Names` says: the levels held whole as
/// long as they fit, then the walk of the rest.
template <class Names>
void writeAllOrders(const Precedence& precedence, const NameTable& table, const Names names,
                    std::size_t storeBudget, console::OutputWriter& out) {
  StoredLevel stored(precedence, storeBudget);
  LineSink sink(out, table.maxLineBytes());
  const int garmentCount = precedence.garmentCount();
  for (;;) {
    writeLevelHeading(out, stored.level());
    const LevelSummary summary = writeStoredTrace(stored, names, sink);
    if (summary.exhausted) return;
    if (stored.level() == garmentCount - 1) {
      // One garment: its one level is the last.
      writeStoredListing(stored, names, sink);
      return;
    }
    // The last level is never held: the walk writes it from the one before.
    if (stored.level() == garmentCount - 2) {
      WalkFromLevel<Names>(precedence, names, stored, summary, 0, out, sink).run();
      return;
    }
    // Where the sequences have many candidates, the levels grow fast and a
    // walk from the start sequence costs a line little more than a step: it
    // needs no level held (10 garments without pairs, walked from level 7:
    // 1.7 times the time of the walk from the start). It takes over where
    // the next level does not fit, or where the level after it would not,
    // growing as this one does but by one candidate a sequence less: the
    // next level would be held only to be let go (11 garments without pairs,
    // 20 MB for level 7).
    const std::uint64_t size = stored.size(), candidates = summary.candidates;
    const bool manyCandidates = candidates >= kManyCandidates * size;
    // At most N times the candidates: no overflow.
    const std::uint64_t afterNext = candidates / size * (candidates - size);
    const bool extended =
        (!manyCandidates || stored.fits(afterNext)) && stored.extend(summary.candidates);
    if (!extended) {
      if (manyCandidates) {
        const int firstLevel = stored.level() + 1;
        stored.release();
        WalkFromStart<Names>(precedence, names, out, sink).run(firstLevel);
        return;
      }
      const std::size_t held = stored.size() * stored.recordSize();
      WalkFromLevel<Names>(precedence, names, stored, summary,
                           storeBudget > held ? storeBudget - held : 0, out, sink)
          .run();
      return;
    }
  }
}

}  // namespace

void AllOrders::write() {
  const NameTable table(tables_.garmentNames);
  const Precedence precedence(tables_);
  assert(table.allNames() <= kMaxNameBytes);
  table.withSlots(
      [&](auto names) { writeAllOrders(precedence, table, names, storeBudget_, out_); });
}

}  // namespace garments

#include "all_orders.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_reader.h"
#include "marked_line.h"

namespace garments {

// The order of a level, and how it is walked.
//
// Let S(L) be the partial sequences of level L in the order the level
// algorithm holds them. S(0) is the start sequence, and extending S(L) gives
//
//   S(L+1) = [s takes its last candidate,  for s in S(L)]
//         ++ [s takes candidate k,         for s in S(L), k = 0 ... c(s) - 2]
//
// where c(s) is the number of candidates of s. Call the two parts the halves
// of level L+1, kLast and kOthers. A sequence of S(L) is reached from the
// start by one step for each position j < L, made in a half h(j) with a
// candidate k(j) (the last one in half kLast). Its place in S(L) is given
// first by h(L-1), then by its parent's place in S(L-1), then by k(L-1);
// unfolded: by h(L-1), h(L-2), ..., h(0) (kLast before kOthers), and then by
// k(0), k(1), ..., k(L-1).
//
// So S(L) is walked one combination of halves h(0) ... h(L-1) after the
// other, in that order, each as a depth-first descent from the start
// sequence that at depth j takes the last candidate (half kLast) or each of
// the others in increasing order (half kOthers).
//
// The invariant of the descent: it holds one sequence, changed in place. On
// reaching depth j it holds the sequence made by the steps taken at the
// depths before; a step (fill position j, move the last candidate into the
// place of the one taken, mark the garment placed, append the successors it
// frees) is undone before the next step of its depth, so that every step of
// depth j starts from the same sequence, and the start sequence is held
// again after every combination (a step of the last depth that frees no
// garment is not even taken: its sequence is visited as the one held with
// one candidate replaced). Checked builds assert that every undo
// restores what its step found, that every combination walked holds a
// sequence, and that a level's walk visits as many sequences as the level
// before had candidates.
//
// A combination with half kOthers at a position where every sequence has one
// candidate holds no sequence. Trying all 2^L combinations would cost 2^L a
// level (a chain of garments holds one sequence a level, in one combination),
// so the walk keeps the combinations that hold a sequence: those of level
// L+1 are those of level L with half kLast at L (every sequence that is
// extended has a last candidate), followed by those of level L with half
// kOthers at L, for the ones that hold a sequence with two candidates or more.

namespace {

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

/// The combinations of halves that hold a sequence, for every level reached.
/// The list of level L+1 is the list of level L (with half kLast at L)
/// followed by the entries of level L's list that withOthers_[L] names (with
/// half kOthers at L). Level L has at most 2^L combinations, and never more
/// than it has sequences.
class Combinations {
 public:
  /// The number of combinations of `level`. REQUIRES: level <= levels().
  std::uint64_t count(int level) const {
    assert(level >= 0 && level <= levels());
    return counts_[static_cast<std::size_t>(level)];
  }
  /// The levels whose lists follow from level 0's one empty combination.
  int levels() const { return static_cast<int>(withOthers_.size()); }

  /// Fills halves[0] to halves[level - 1] with the halves of entry `index` of
  /// the list of `level`. REQUIRES: index < count(level).
  void halvesOf(int level, std::uint64_t index, Half* halves) const {
    assert(index < count(level));
    for (int j = level - 1; j >= 0; --j) {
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

  /// Makes the list of the level after levels(): `withOthers` are the
  /// entries of the last list whose combination holds a sequence with two
  /// candidates or more.
  void addLevel(EntryRuns withOthers) {
    counts_.push_back(counts_.back() + withOthers.size());
    withOthers_.push_back(std::move(withOthers));
  }

 private:
  std::vector<std::uint64_t> counts_{1};
  std::vector<EntryRuns> withOthers_;
};

/// A candidate as the walk holds it: the garment number, plus kFreesOthers
/// when the garment has successors, so that a step tells without a lookup
/// whether placing the garment can free another (without the flag the mode
/// took 16 % longer into /dev/null, 8 % through a pipe: 10 garments, GCC 12).
/// The name table has an entry for both forms.
using Candidate = std::uint8_t;
constexpr Candidate kFreesOthers = 0x80;
static_assert(kMaxGarments <= kFreesOthers);
int garmentOf(Candidate candidate) { return candidate & (kFreesOthers - 1); }

/// The precedence tables in the form the steps of the walk read them.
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
    }
  }

  /// Every garment's successors without repeats, first occurrence kept: a
  /// second copy of a pair never frees a garment the first did not.
  std::vector<std::vector<Candidate>> distinctSuccessors;
  /// Every garment's predecessors as a set.
  std::vector<GarmentSet> predecessorSets;
  /// The candidates of the start sequence: the garments without
  /// predecessors, in increasing number.
  std::vector<Candidate> startCandidates;
};

/// The names of all garments, each with its blank, for building lines by
/// moves of one size. Entry e, at e * (width + 8), is a slot of `width`
/// bytes holding a name and its blank, padded with blanks, followed by the
/// length of name and blank in 8 bytes. The width is 8, 16 or 32, the
/// smallest that holds the longest name and its blank; then kWidth is that
/// width and every name is one move of a whole slot. Longer names take the
/// general path, kWidth 0: slots as wide as the longest name and its blank,
/// copied at each name's own length.
///
/// The slack: putting a name moves a whole slot but advances the cursor only
/// by the name's length, so it may write up to a slot's width past the end
/// of the line; what follows overwrites it, and the room for it must be there.
///
/// The table is held as plain values, not read through the object that owns
/// it: bytes written through a cursor may alias any object in memory, and
/// values in registers cannot be clobbered by them, so nothing is reloaded
/// between two names.
template <std::size_t kWidth>
struct NameSlots {
  const char* entries;
  std::size_t width;

  char* put(char* out, int entry) const {
    const std::size_t slotWidth = kWidth != 0 ? kWidth : width;
    const char* slot = entries + static_cast<std::size_t>(entry) * (slotWidth + 8);
    std::uint64_t length;
    std::memcpy(&length, slot + slotWidth, 8);
    std::memcpy(out, slot, kWidth != 0 ? kWidth : length);
    return out + length;
  }
};

/// The names of the filled positions are copied into a line in blocks of
/// this size, which may read and write up to a block less a byte past them.
constexpr std::size_t kTextBlock = 32;

/// How far past the end of what it writes a move may write: a block of text,
/// or a whole name slot, which is at most as wide (wider names are copied at
/// their own length).
constexpr std::size_t kSlack = kTextBlock;

/// The most bytes of all names with their blanks: a names line gives one
/// more than its length at most, when its last name has no blank.
constexpr std::size_t kMaxNameBytes = console::LineReader::kMaxLine + 1;

/// The name slots of a run's garments: an entry for every candidate, with
/// and without kFreesOthers, and an empty entry.
class NameTable {
 public:
  explicit NameTable(const std::vector<std::string>& names) {
    std::size_t longest = 0;
    for (const std::string& name : names) {
      longest = std::max(longest, name.size() + 1);
      allNames_ += name.size() + 1;
    }
    width_ = longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : longest;
    const std::size_t entrySize = width_ + 8;
    entries_.assign((kEmptyEntry + 1) * entrySize, ' ');
    for (std::size_t g = 0; g < names.size(); ++g) {
      for (std::size_t entry : {g, g + kFreesOthers}) {
        char* slot = entries_.data() + entry * entrySize;
        std::memcpy(slot, names[g].data(), names[g].size());
        const std::uint64_t length = names[g].size() + 1;
        std::memcpy(slot + width_, &length, 8);
      }
    }
    const std::uint64_t none = 0;
    std::memcpy(entries_.data() + kEmptyEntry * entrySize + width_, &none, 8);
  }

  /// The entry after those of the candidates: no name and no blank.
  static constexpr std::size_t kEmptyEntry = 2 * std::size_t{kFreesOthers};

  /// The bytes of all names with their blanks: no line holds more names.
  std::size_t allNames() const { return allNames_; }

  /// Calls `run(slots)` with the NameSlots of the table's width, so that
  /// every name is a move of a constant size.
  template <class Run>
  void withSlots(Run run) const {
    const char* entries = entries_.data();
    switch (width_) {
      case 8:
        return run(NameSlots<8>{entries, width_});
      case 16:
        return run(NameSlots<16>{entries, width_});
      case 32:
        return run(NameSlots<32>{entries, width_});
      default:
        return run(NameSlots<0>{entries, width_});
    }
  }

 private:
  std::vector<char> entries_;
  std::size_t width_ = 0;
  std::size_t allNames_ = 0;
};

char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// Copies the `length` bytes at `text` in whole blocks.
char* copyText(char* out, const char* text, std::size_t length) {
  for (std::size_t at = 0; at < length; at += kTextBlock)
    std::memcpy(out + at, text + at, kTextBlock);
  return out + length;
}

/// Lines go into a block of the output buffer that is handed back when it is
/// nearly full: one bounds check a line, after it, no call. A cursor asked
/// for room before each line instead made 10 garments into /dev/null 18 to
/// 32 % slower (GCC 12).
class LineSink {
 public:
  /// REQUIRES: `out` holds more than `maxLineBytes`.
  LineSink(console::OutputWriter& out, std::size_t maxLineBytes)
      : out_(out),
        block_(std::min<std::size_t>(out.capacity(), std::size_t{1} << 16)),
        room_(static_cast<std::ptrdiff_t>(block_ - maxLineBytes)) {
    assert(maxLineBytes < block_);
  }

  void open() { begin_ = next_ = out_.reserve(block_); }
  /// Where the next line goes.
  char* next() const { return next_; }
  void lineEndsAt(char* end) {
    next_ = end;
    if (next_ - begin_ > room_) {
      close();
      open();
    }
  }
  void close() { out_.commit(static_cast<std::size_t>(next_ - begin_)); }

 private:
  console::OutputWriter& out_;
  std::size_t block_;
  std::ptrdiff_t room_;
  char* begin_ = nullptr;
  char* next_ = nullptr;
};

/// The walk of every level, writing the trace and the final listing, with
/// the names moved as `Names` says.
template <class Names>
class LevelWalk {
 public:
  /// REQUIRES: 1 to kMaxGarments garments, whose names with their blanks
  /// take at most kMaxNameBytes.
  LevelWalk(const Precedence& precedence, const NameTable& table, Names names,
            console::OutputWriter& out)
      : precedence_(precedence),
        names_(names),
        garmentCount_(static_cast<int>(precedence.predecessorSets.size())),
        startCount_(static_cast<int>(precedence.startCandidates.size())),
        out_(out),
        sink_(out, table.allNames() + 3 + kLineMarker.size() + kSlack) {
    assert(garmentCount_ >= 1 && garmentCount_ <= kMaxGarments &&
           table.allNames() <= kMaxNameBytes);
  }

  void run() {
    for (level_ = 0; level_ < garmentCount_; ++level_) {
      if (!writeTrace()) return;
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
      out = copyText(out, text, textLength);
      out = names.put(out, before);
      return names.put(out, last);
    }
  };

  /// Writes the trace of the level being walked and makes the next level's
  /// combinations; returns false when some sequence has no candidate left.
  bool writeTrace() {
    out_.write("loop: ");
    out_.writeInt(level_);
    out_.write(kLineMarker);
    writeMarkedLine(out_, "  current sequences and next arrays: ");

    bool exhausted = false;
    bool holdsOthers = false;
    EntryRuns withOthers;
    const Names names = names_;
    sink_.open();
    walkLevel(
        [&](const Visited& sequence) {
          char* out = putText(sequence.putFilledPositions(sink_.next(), names), " + ");
          for (int k = 0; k < sequence.count; ++k) out = names.put(out, sequence.candidate(k));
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
    combinations_.addLevel(std::move(withOthers));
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
    assert(level_ <= combinations_.levels());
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
  [[gnu::always_inline]] inline void takeSteps(int depth, int count, VisitUntaken visitUntaken,
                                               OnStep onStep) {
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
    assert(((candidate & kFreesOthers) != 0) ==
           !precedence_.distinctSuccessors[static_cast<std::size_t>(garmentOf(candidate))].empty());
    if (!(candidate & kFreesOthers)) return count;
    // Only garments with successors are marked placed: only predecessors
    // are looked up.
    const int garment = garmentOf(candidate);
    placed_.add(garment);
    for (Candidate s : precedence_.distinctSuccessors[static_cast<std::size_t>(garment)]) {
      if (!precedence_.predecessorSets[static_cast<std::size_t>(garmentOf(s))].isSubsetOf(placed_))
        continue;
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
  LineSink sink_;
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

}  // namespace

void AllOrders::write() {
  const NameTable table(tables_.garmentNames);
  const Precedence precedence(tables_);
  table.withSlots(
      [&](auto names) { LevelWalk<decltype(names)>(precedence, table, names, out_).run(); });
}

}  // namespace garments

// The purchase planner: reads a monthly income and a list of prices, drops
// the prices that could never be paid, and prints a month-by-month plan of
// what to sell and what to buy until every item is owned.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "key_tree.h"
#include "owned_set.h"

namespace console {
class LineReader;
class OutputWriter;
}  // namespace console

namespace planner {

/// A price as a report lists it: a blank and the price in decimal, at most
/// 12 bytes (" -2147483648"). Copied as a whole 16 bytes, so that a price
/// costs one load and one store; only the first `length` bytes count.
struct PriceText {
  char text[15];
  std::uint8_t length;
};

/// A month's number as the first line of its report: "Month: ", the number
/// in decimal and the line end. The month is counted up in this text, in
/// place: its 32 bytes hold numbers of 23 digits, more months than any run
/// can plan.
struct MonthLine {
  static constexpr std::size_t kPrefix = 7;
  /// The line; copied whole, only the first `length` bytes count.
  char text[32];
  std::size_t length = 0;

  void set(std::int64_t month);
  /// Nine months in ten change the last digit alone; carry() does the rest.
  /// REQUIRES: set() before.
  void increment() {
    assert(length > kPrefix + 2);
    char& last = text[length - 3];
    if (last != '9') [[likely]] {
      ++last;
      return;
    }
    carry();
  }
  /// Puts the line at `at`, which has room for 32 bytes; returns its end.
  char* put(char* at) const {
    std::memcpy(at, text, sizeof text);
    return at + length;
  }

 private:
  void carry();
};

/// Everything one run works on. Input figures are 32-bit as read; totals and
/// cash are 64-bit so that no sum can wrap. The month's cash and buying
/// power live in the month loop alone.
struct PlannerState {
  /// The monthly income.
  std::int32_t income = 0;
  /// The accepted prices in input order; a position names an item.
  std::vector<std::int32_t> prices;
  /// The income plus the prices accepted so far.
  std::int64_t inputTotal = 0;
  /// The input line read last.
  std::string priceLine;

  /// The items owned; all that carries over between months besides the counts.
  OwnedSet owned;
  /// The number of items owned.
  std::size_t ownedCount = 0;
  /// The month's flags, kept as lists of the positions whose flag is set:
  /// the current month's sales in ascending and purchases in descending
  /// position order, which is the order in which the month makes them, and
  /// the items sold and then bought back, also in descending order. n entries
  /// each, as a month sells and buys each item at most once; the month uses
  /// a prefix of each. Left uninitialised: most months use a few entries, and
  /// pages never written cost no memory.
  std::unique_ptr<std::size_t[]> soldThisMonth;
  std::unique_ptr<std::size_t[]> boughtThisMonth;
  std::unique_ptr<std::size_t[]> boughtBackThisMonth;

  /// The key of every unowned item, to find the next purchase (key_tree.h).
  KeyTree keys;
  /// Every price in decimal, formatted once: a plan prints the same few
  /// prices millions of times.
  std::vector<PriceText> priceTexts;
  /// The number of the current month, from 1, held as its report line.
  MonthLine month;
};

/// Writes the banner, reads the income and the price lines, and applies the
/// affordability cut with its report. Throws console::UnhandledError on input
/// that is not a number.
void readInput(PlannerState& state, console::LineReader& in, console::OutputWriter& out);

/// Prepares the month loop for `state.income` and `state.prices`.
void startPlan(PlannerState& state);

/// Plans and prints up to `limit` months; returns how many, fewer only when
/// every item is owned.
std::uint64_t planMonths(PlannerState& state, console::OutputWriter& out, std::uint64_t limit);

/// A whole run: input, then every month of the plan.
void runPlanner(console::LineReader& in, console::OutputWriter& out);

}  // namespace planner

#include "planner.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <string_view>

#include "error_report.h"
#include "line_reader.h"
#include "number_syntax.h"
#include "output_writer.h"

namespace planner {

namespace {

bool isLineEnd(int byte) { return byte == '\n' || byte == '\r'; }

/// The income is the first run of bytes above 32, wherever it stands; the
/// rest of its line is dropped. An input without such a run gives 0.
void readIncome(PlannerState& state, console::LineReader& in) {
  int byte = in.peekByte();
  while (byte >= 0 && byte <= ' ') {
    in.getByte();
    byte = in.peekByte();
  }
  state.income = 0;
  if (byte < 0) return;
  NumberParser parser;
  while (byte > ' ') {
    parser.feed(static_cast<unsigned char>(byte));
    in.getByte();
    byte = in.peekByte();
  }
  if (isLineEnd(byte)) {
    in.takeLineEnd();
  } else if (byte >= 0) {
    in.skipLine();
  }
  std::optional<std::int32_t> value = parser.value();
  if (!value) throw console::UnhandledError("EInOutError", "Invalid input");
  state.income = *value;
}

/// Reports the rejected line and every later line of the list, unconverted.
void writeCutReport(PlannerState& state, console::LineReader& in, console::OutputWriter& out) {
  out.write("you can't buy:");
  out.endLine();
  while (!state.priceLine.empty()) {
    out.put(' ');
    out.write(state.priceLine);
    in.readLine(state.priceLine);
  }
  out.endLine();
}

/// Hands out room in the output buffer a chunk at a time. One cursor serves a
/// whole run of months, so that the writer is asked for room once a chunk
/// rather than once a month. The writing itself goes through a local pointer,
/// which the compiler can keep in a register: byte stores through a member
/// would make it reload the member after every store.
class ReportCursor {
 public:
  explicit ReportCursor(console::OutputWriter& out)
      : out_(out), chunk_(std::min(kChunk, out.capacity())) {
    renew();
  }
  ~ReportCursor() { out_.commit(static_cast<std::size_t>(at_ - start_)); }
  ReportCursor(const ReportCursor&) = delete;
  ReportCursor& operator=(const ReportCursor&) = delete;

  /// The most room one call of room() can give.
  std::size_t chunk() const { return chunk_; }
  char* at() const { return at_; }
  void moveTo(char* at) { at_ = at; }
  /// `at` if `n` bytes fit from there on, else the start of a fresh chunk.
  /// REQUIRES: n <= chunk().
  char* room(char* at, std::size_t n) {
    assert(n <= chunk_);
    if (static_cast<std::size_t>(end_ - at) >= n) [[likely]]
      return at;
    out_.commit(static_cast<std::size_t>(at - start_));
    // Everything is committed now, also if the next reserve throws.
    start_ = at_ = at;
    renew();
    return at_;
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void renew() {
    start_ = at_ = out_.reserve(chunk_);
    end_ = at_ + chunk_;
  }

  console::OutputWriter& out_;
  std::size_t chunk_;
  char* start_;
  char* at_;
  char* end_;
};

/// The room of the parts of a month block other than the prices: the month
/// line (32 bytes copied), the two heads (8 bytes stored each), the leftover
/// with its line end; and of one price (16 bytes copied).
constexpr std::size_t kBlockRoom = 96;
constexpr std::size_t kPriceRoom = sizeof(PriceText);

char* putHead(char* at, const char (&head)[9], std::size_t length) {
  std::memcpy(at, head, 8);
  return at + length;
}

char* putPrice(char* at, const PriceText& price) {
  std::memcpy(at, &price, sizeof price);
  return at + price.length;
}

char* putLineEnd(char* at) {
  std::memcpy(at, "\r\n", 2);
  return at + 2;
}

/// One month's decisions, as the month loop collects them for the report.
struct MonthEvents {
  /// The sales, in ascending position order.
  const std::size_t* soldBegin;
  const std::size_t* soldEnd;
  /// The purchases, in descending position order.
  const std::size_t* boughtBegin;
  const std::size_t* boughtEnd;
  /// The items sold and then bought back, in descending order.
  const std::size_t* boughtBackBegin;
  const std::size_t* boughtBackEnd;
  std::int64_t cash;
};

/// Puts the month's block from `at` on. `room` is called before every price
/// and line end; a block that is known to fit passes one that does nothing.
/// Always inlined: as a call, saving and restoring registers made a month
/// cost a seventh more instructions.
template <typename Room>
[[gnu::always_inline]] inline char* putMonthBlock(char* at, const MonthLine& month,
                                                  const PriceText* texts, const MonthEvents& events,
                                                  Room room) {
  at = month.put(at);
  if (events.soldEnd - events.soldBegin > events.boughtBackEnd - events.boughtBackBegin) {
    at = putHead(at, "  sell: ", 7);
    // The sales less the items bought back: both lists are sorted, the
    // sales upward and the items bought back downward.
    const std::size_t* back = events.boughtBackEnd;
    for (const std::size_t* sale = events.soldBegin; sale != events.soldEnd; ++sale) {
      if (back != events.boughtBackBegin && back[-1] == *sale) [[unlikely]] {
        --back;
        continue;
      }
      at = putPrice(room(at, kPriceRoom), texts[*sale]);
    }
    at = putLineEnd(room(at, kBlockRoom));
  }
  at = putHead(at, "  buy:  ", 6);
  for (const std::size_t* purchase = events.boughtEnd; purchase != events.boughtBegin;) {
    at = putPrice(room(at, kPriceRoom), texts[*--purchase]);
  }
  at = room(at, kBlockRoom);
  if (events.cash != 0) {
    at = putHead(at, "  (     ", 3);
    at += console::formatInt(events.cash, at);
    *at++ = ')';
  }
  return putLineEnd(at);
}

/// Prints a month's block with prices beyond what one chunk of room holds,
/// getting the room price by price.
void writeLongMonthReport(const MonthLine& month, const PriceText* texts, const MonthEvents& events,
                          ReportCursor& cursor) {
  char* const at = cursor.room(cursor.at(), kBlockRoom);
  cursor.moveTo(putMonthBlock(at, month, texts, events,
                              [&cursor](char* to, std::size_t n) { return cursor.room(to, n); }));
}

/// Prints the month's block.
inline void writeMonthReport(const MonthLine& month, const PriceText* texts,
                             const MonthEvents& events, ReportCursor& cursor) {
  const auto prices = static_cast<std::size_t>((events.soldEnd - events.soldBegin) +
                                               (events.boughtEnd - events.boughtBegin));
  // A block of short lists gets its room at once.
  if (prices > (cursor.chunk() - kBlockRoom) / kPriceRoom) [[unlikely]] {
    writeLongMonthReport(month, texts, events, cursor);
    return;
  }
  char* const at = cursor.room(cursor.at(), prices * kPriceRoom + kBlockRoom);
  cursor.moveTo(putMonthBlock(at, month, texts, events, [](char* to, std::size_t) { return to; }));
}

/// Whether `position`, bought now, was sold earlier in the month: the
/// month's sales so far, in ascending order, hold it.
bool soldEarlier(const std::size_t* soldBegin, const std::size_t* soldEnd, std::size_t position) {
  if (soldBegin == soldEnd || position > soldEnd[-1]) [[likely]]
    return false;
  const std::size_t* const found = std::lower_bound(soldBegin, soldEnd, position);
  return found != soldEnd && *found == position;
}

}  // namespace

void MonthLine::set(std::int64_t month) {
  std::memcpy(text, "Month: ", kPrefix);
  length = kPrefix + console::formatInt(month, text + kPrefix);
  std::memcpy(text + length, "\r\n", 2);
  length += 2;
}

void MonthLine::carry() {
  std::size_t at = length - 2;
  while (at > kPrefix && text[at - 1] == '9') text[--at] = '0';
  if (at > kPrefix) {
    ++text[at - 1];
  } else {
    // All nines: one digit more, a 1 and zeros.
    text[kPrefix] = '1';
    text[length - 2] = '0';
    std::memcpy(text + length - 1, "\r\n", 2);
    ++length;
  }
}

void readInput(PlannerState& state, console::LineReader& in, console::OutputWriter& out) {
  out.write("==Kalvendor==");
  out.endLine();
  state.prices.clear();
  in.dropByteOrderMark();
  readIncome(state, in);
  state.inputTotal = state.income;
  in.readLine(state.priceLine);
  while (!state.priceLine.empty()) {
    std::optional<std::int32_t> price = parsePrice(state.priceLine);
    if (!price) {
      std::string message = "\"" + state.priceLine + "\" is an invalid integer";
      throw console::UnhandledError("EConvertError", message);
    }
    state.prices.push_back(*price);
    if (*price > state.inputTotal) {
      writeCutReport(state, in, out);
      state.prices.pop_back();
      return;
    }
    state.inputTotal += *price;
    in.readLine(state.priceLine);
  }
}

void startPlan(PlannerState& state) {
  std::size_t n = state.prices.size();
  state.owned.reset(n);
  state.ownedCount = 0;
  state.month.set(1);
  state.priceTexts.resize(n);
  for (std::size_t position = 0; position < n; ++position) {
    PriceText& text = state.priceTexts[position];
    char digits[20];
    const std::size_t length = console::formatInt(state.prices[position], digits);
    text.text[0] = ' ';
    std::memcpy(text.text + 1, digits, length);
    text.length = static_cast<std::uint8_t>(1 + length);
  }
  state.keys.reset(state.prices);
  // A month sells and buys each item at most once.
  state.soldThisMonth = std::make_unique_for_overwrite<std::size_t[]>(n);
  state.boughtThisMonth = std::make_unique_for_overwrite<std::size_t[]>(n);
  state.boughtBackThisMonth = std::make_unique_for_overwrite<std::size_t[]>(n);
}

std::uint64_t planMonths(PlannerState& state, console::OutputWriter& out, std::uint64_t limit) {
  ReportCursor cursor(out);
  // The month's figures live in locals; the owned count goes back into the
  // state once a month.
  const std::size_t n = state.prices.size();
  const std::int32_t* const prices = state.prices.data();
  std::size_t* const soldBegin = state.soldThisMonth.get();
  std::size_t* const boughtBegin = state.boughtThisMonth.get();
  std::size_t* const boughtBackBegin = state.boughtBackThisMonth.get();
  const PriceText* const texts = state.priceTexts.data();
  OwnedSet& owned = state.owned;
  KeyTree& keys = state.keys;
  std::uint64_t months = 0;
  while (months < limit && state.ownedCount < n) {
    std::int64_t cash = state.income;
    std::size_t* soldEnd = soldBegin;
    std::size_t* boughtEnd = boughtBegin;
    std::size_t* boughtBackEnd = boughtBackBegin;

    // The scan from the top down stops only at the items it buys: between two
    // purchases nothing changes, so each next purchase is the highest unowned
    // item below the last one whose key the cash covers. No unowned item
    // above the last purchase qualifies either: it was passed over with a key
    // above the cash, and a sale or purchase below it moves its key and the
    // cash by the same amount. So the search needs no lower limit.
    for (;;) {
      const std::size_t position = keys.highestAtMost(cash);
      if (position == KeyTree::kNoPosition) break;
      const std::int32_t price = prices[position];
      // The buying power covers the price, so while the cash does not, an
      // owned item below is left to sell. The sell walk goes up from
      // position 0 and sells every owned item it meets, so the next item it
      // meets is always the lowest one still owned: all owned items below it
      // are sold, and nothing below the item being paid for is bought in
      // between. For the same reason the month's sales come in ascending
      // position order.
      std::size_t* const salesForThis = soldEnd;
      while (price > cash) {
        const std::size_t lowest = owned.takeLowest();
        *soldEnd++ = lowest;
        cash += prices[lowest];
      }
      cash -= price;
      owned.insert(position);
      keys.buy(position, prices, salesForThis, soldEnd);
      if (soldEarlier(soldBegin, soldEnd, position)) [[unlikely]] {
        // Sold earlier this month to pay for a higher item, now bought back:
        // in neither list of the report. Purchases come in descending order.
        *boughtBackEnd++ = position;
      } else {
        *boughtEnd++ = position;
      }
      // The next purchase lies below this one.
      if (position == 0) break;
    }

    const auto soldLength = static_cast<std::size_t>(soldEnd - soldBegin);
    const auto boughtBackLength = static_cast<std::size_t>(boughtBackEnd - boughtBackBegin);
    state.ownedCount += static_cast<std::size_t>(boughtEnd - boughtBegin) + boughtBackLength;
    state.ownedCount -= soldLength;
    writeMonthReport(
        state.month, texts,
        {soldBegin, soldEnd, boughtBegin, boughtEnd, boughtBackBegin, boughtBackEnd, cash}, cursor);
    state.month.increment();
    ++months;
  }
  return months;
}

void runPlanner(console::LineReader& in, console::OutputWriter& out) {
  PlannerState state;
  readInput(state, in, out);
  startPlan(state);
  planMonths(state, out, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace planner

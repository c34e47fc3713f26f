#include "planner.h"

#include <algorithm>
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
  char* room(char* at, std::size_t n) {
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
/// with its line end; and of one price with its blank.
constexpr std::size_t kBlockRoom = 96;
constexpr std::size_t kPriceRoom = sizeof(PriceText) + 1;

char* putHead(char* at, const char (&head)[9], std::size_t length) {
  std::memcpy(at, head, 8);
  return at + length;
}

char* putPrice(char* at, const PriceText& price) {
  at[0] = ' ';
  std::memcpy(at + 1, price.digits, sizeof price.digits);
  return at + 1 + price.length;
}

char* putLineEnd(char* at) {
  std::memcpy(at, "\r\n", 2);
  return at + 2;
}

/// The arrays a month report reads, taken from the state once for a run of
/// months: the report's byte stores may change any figure as far as the
/// compiler knows, so reading them from the state would mean reading them
/// again every month.
struct MonthLists {
  const PriceText* texts;
  const std::size_t* sold;
  const std::size_t* bought;
  const std::size_t* boughtBack;
};

/// The month's sales less the items bought back, in ascending order: both
/// lists are sorted, the sales upward and the items bought back downward.
char* putSalesKept(char* at, const MonthLists& lists, ReportCursor& cursor, bool roomy,
                   std::size_t soldLength, std::size_t boughtBackLength) {
  std::size_t back = boughtBackLength;
  for (std::size_t i = 0; i < soldLength; ++i) {
    const std::size_t position = lists.sold[i];
    if (back > 0 && lists.boughtBack[back - 1] == position) {
      --back;
      continue;
    }
    if (!roomy) at = cursor.room(at, kPriceRoom);
    at = putPrice(at, lists.texts[position]);
  }
  return at;
}

/// Prints the month's block.
void writeMonthReport(PlannerState& state, const MonthLists& lists, ReportCursor& cursor,
                      std::size_t soldLength, std::size_t boughtLength,
                      std::size_t boughtBackLength) {
  const PriceText* const texts = lists.texts;
  // A block of short lists gets its room at once; long lists get it price
  // by price.
  const bool roomy = (soldLength + boughtLength) * kPriceRoom + kBlockRoom <= cursor.chunk();
  char* at = cursor.room(
      cursor.at(), roomy ? (soldLength + boughtLength) * kPriceRoom + kBlockRoom : kBlockRoom);
  std::memcpy(at, state.monthLine.text, sizeof state.monthLine.text);
  at += state.monthLine.length;
  if (state.soldCount > 0) {
    at = putHead(at, "  sell: ", 7);
    if (boughtBackLength == 0) [[likely]] {
      for (std::size_t i = 0; i < soldLength; ++i) {
        if (!roomy) at = cursor.room(at, kPriceRoom);
        at = putPrice(at, texts[lists.sold[i]]);
      }
    } else {
      at = putSalesKept(at, lists, cursor, roomy, soldLength, boughtBackLength);
    }
    if (!roomy) at = cursor.room(at, kBlockRoom);
    at = putLineEnd(at);
  }
  at = putHead(at, "  buy:  ", 6);
  for (std::size_t i = boughtLength; i-- > 0;) {
    if (!roomy) at = cursor.room(at, kPriceRoom);
    at = putPrice(at, texts[lists.bought[i]]);
  }
  if (!roomy) at = cursor.room(at, kBlockRoom);
  if (state.cash != 0) {
    at = putHead(at, "  (     ", 3);
    at += console::formatInt(state.cash, at);
    *at++ = ')';
  }
  at = putLineEnd(at);
  cursor.moveTo(at);
}

/// Whether `position`, bought now, was sold earlier in the month: the
/// month's sales so far, in ascending order, hold it.
bool soldEarlier(const std::size_t* sold, std::size_t soldLength, std::size_t position) {
  if (soldLength == 0 || position > sold[soldLength - 1]) [[likely]]
    return false;
  const std::size_t* const end = sold + soldLength;
  const std::size_t* const found = std::lower_bound(sold, end, position);
  return found != end && *found == position;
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
    return;
  }
  // All nines: one digit more, a 1 and zeros.
  text[kPrefix] = '1';
  text[length - 2] = '0';
  std::memcpy(text + length - 1, "\r\n", 2);
  ++length;
}

void readInput(PlannerState& state, console::LineReader& in, console::OutputWriter& out) {
  out.write("==Kalvendor==");
  out.endLine();
  state.prices.clear();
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
  state.soldCount = 0;
  state.month = 1;
  state.monthLine.set(state.month);
  state.priceTexts.resize(n);
  for (std::size_t position = 0; position < n; ++position) {
    PriceText& text = state.priceTexts[position];
    char digits[20];
    text.length = static_cast<std::uint8_t>(console::formatInt(state.prices[position], digits));
    std::memcpy(text.digits, digits, text.length);
  }
  state.keys.reset(state.prices);
  // A month sells and buys each item at most once.
  state.soldThisMonth.assign(n, 0);
  state.boughtThisMonth.assign(n, 0);
  state.boughtBackThisMonth.assign(n, 0);
}

std::uint64_t planMonths(PlannerState& state, console::OutputWriter& out, std::uint64_t limit) {
  ReportCursor cursor(out);
  // The month's figures live in locals and go back into the state once a
  // month, for the report.
  const std::size_t n = state.prices.size();
  const std::int32_t* const prices = state.prices.data();
  std::size_t* const sold = state.soldThisMonth.data();
  std::size_t* const bought = state.boughtThisMonth.data();
  std::size_t* const boughtBack = state.boughtBackThisMonth.data();
  const MonthLists lists{state.priceTexts.data(), sold, bought, boughtBack};
  OwnedSet& owned = state.owned;
  KeyTree& keys = state.keys;
  std::size_t ownedCount = state.ownedCount;
  std::uint64_t months = 0;
  while (months < limit && ownedCount < n) {
    std::int64_t cash = state.income;
    std::size_t soldLength = 0;
    std::size_t boughtLength = 0;
    std::size_t boughtBackLength = 0;

    // The scan from the top down stops only at the items it buys: between two
    // purchases nothing changes, so each next purchase is the highest unowned
    // item below the last one whose key the cash covers. No unowned item
    // above the last purchase qualifies either: it was passed over with a key
    // above the cash, and a sale or purchase below it moves its key and the
    // cash by the same amount. So the search needs no lower limit.
    for (;;) {
      const KeyTree::Found found = keys.highestAtMost(cash);
      if (found.position == KeyTree::npos) break;
      const std::size_t position = found.position;
      const std::int32_t price = prices[position];
      // The buying power covers the price, so while the cash does not, an
      // owned item below is left to sell. The sell walk goes up from
      // position 0 and sells every owned item it meets, so the next item it
      // meets is always the lowest one still owned: all owned items below it
      // are sold, and nothing below the item being paid for is bought in
      // between. For the same reason the month's sales come in ascending
      // position order.
      while (price > cash) {
        const std::size_t lowest = owned.takeLowest();
        const std::int32_t lowestPrice = prices[lowest];
        --ownedCount;
        sold[soldLength++] = lowest;
        cash += lowestPrice;
        keys.setUnownedBelowNextChange(lowest, lowestPrice);
      }
      cash -= price;
      owned.insert(position);
      ++ownedCount;
      keys.setOwned(position, price);
      if (soldEarlier(sold, soldLength, position)) [[unlikely]] {
        // Sold earlier this month to pay for a higher item, now bought back:
        // in neither list of the report. Purchases come in descending order.
        boughtBack[boughtBackLength++] = position;
      } else {
        bought[boughtLength++] = position;
      }
    }

    state.cash = cash;
    // The scan ends at position 0, where the buying power counts no owned
    // item below: it is the cash.
    state.buyingPower = cash;
    state.ownedCount = ownedCount;
    state.soldCount = soldLength - boughtBackLength;
    writeMonthReport(state, lists, cursor, soldLength, boughtLength, boughtBackLength);
    ++state.month;
    state.monthLine.increment();
    ++months;
  }
  return months;
}

bool planMonth(PlannerState& state, console::OutputWriter& out) {
  return planMonths(state, out, 1) == 1;
}

void runPlanner(console::LineReader& in, console::OutputWriter& out) {
  PlannerState state;
  readInput(state, in, out);
  startPlan(state);
  planMonths(state, out, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace planner

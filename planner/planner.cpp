#include "planner.h"

#include <cstring>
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

/// Writes straight into the output buffer, a chunk at a time.
class ReportCursor {
 public:
  explicit ReportCursor(console::OutputWriter& out) : out_(out) { renew(); }
  ~ReportCursor() { out_.commit(static_cast<std::size_t>(at_ - start_)); }

  /// Makes room for `n` bytes, at most kChunk.
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) {
      out_.commit(static_cast<std::size_t>(at_ - start_));
      start_ = at_;
      renew();
    }
  }
  void text(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void lineEnd() {
    at_[0] = '\r';
    at_[1] = '\n';
    at_ += 2;
  }
  /// A blank and the price.
  void price(const PriceText& price) {
    at_[0] = ' ';
    std::memcpy(at_ + 1, price.digits, sizeof price.digits);
    at_ += 1 + price.length;
  }
  void number(std::int64_t value) { at_ += console::formatInt(value, at_); }
  void monthLine(const MonthLine& line) {
    std::memcpy(at_, line.text, sizeof line.text);
    at_ += line.length;
  }

  static constexpr std::size_t kChunk = 4096;

 private:
  void renew() {
    start_ = at_ = out_.reserve(kChunk);
    end_ = at_ + kChunk;
  }

  console::OutputWriter& out_;
  char* start_;
  char* at_;
  char* end_;
};

void writeMonthReport(const PlannerState& state, console::OutputWriter& out) {
  ReportCursor cursor(out);
  cursor.ensure(64);
  cursor.monthLine(state.monthLine);
  if (state.soldCount > 0) {
    cursor.text("  sell:");
    for (std::size_t position : state.soldOrder) {
      // Items bought back later in the month are left out.
      if (!state.soldThisMonth[position]) continue;
      cursor.ensure(sizeof(PriceText) + 1);
      cursor.price(state.priceTexts[position]);
    }
    cursor.ensure(2);
    cursor.lineEnd();
  }
  cursor.ensure(8);
  cursor.text("  buy:");
  for (auto it = state.boughtOrder.rbegin(); it != state.boughtOrder.rend(); ++it) {
    cursor.ensure(sizeof(PriceText) + 1);
    cursor.price(state.priceTexts[*it]);
  }
  cursor.ensure(32);
  if (state.cash != 0) {
    cursor.text("  (");
    cursor.number(state.cash);
    cursor.text(")");
  }
  cursor.lineEnd();
}

/// Sells the lowest owned item. The sell walk goes up from position 0 and
/// sells every owned item it meets, so the next item it meets is always the
/// lowest one still owned: all owned items below it are sold, and nothing
/// below the item being paid for is bought in between. For the same reason
/// the month's sales come in ascending position order.
void sellLowestOwned(PlannerState& state) {
  std::size_t position = state.owned.lowest();
  std::int32_t price = state.prices[position];
  state.owned.erase(position);
  --state.ownedCount;
  state.soldThisMonth[position] = 1;
  ++state.soldCount;
  state.soldOrder.push_back(position);
  state.cash += price;
  state.keys.setUnowned(position, price);
}

void buy(PlannerState& state, std::size_t position) {
  std::int32_t price = state.prices[position];
  state.cash -= price;
  state.buyingPower -= price;
  state.owned.insert(position);
  ++state.ownedCount;
  state.keys.setOwned(position, price);
  if (state.soldThisMonth[position]) {
    state.soldThisMonth[position] = 0;
    --state.soldCount;
  } else {
    state.boughtThisMonth[position] = 1;
    state.boughtOrder.push_back(position);
  }
}

}  // namespace

void MonthLine::set(std::int64_t month) {
  std::memcpy(text, "Month: ", kPrefix);
  length = kPrefix + console::formatInt(month, text + kPrefix);
  std::memcpy(text + length, "\r\n", 2);
  length += 2;
}

void MonthLine::increment() {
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
  state.boughtThisMonth.assign(n, 0);
  state.soldThisMonth.assign(n, 0);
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
  state.soldOrder.clear();
  state.boughtOrder.clear();
}

bool planMonth(PlannerState& state, console::OutputWriter& out) {
  if (state.ownedCount == state.prices.size()) return false;
  for (std::size_t position : state.soldOrder) state.soldThisMonth[position] = 0;
  for (std::size_t position : state.boughtOrder) state.boughtThisMonth[position] = 0;
  state.soldOrder.clear();
  state.boughtOrder.clear();
  state.soldCount = 0;
  state.cash = state.income;

  // The scan from the top down stops only at the items it buys: between two
  // purchases nothing changes, so each next purchase is the highest unowned
  // item below the last one whose key the cash covers. No unowned item above
  // the last purchase qualifies either: it was passed over with a key above
  // the cash, and a sale or purchase below it moves its key and the cash by
  // the same amount. So the search needs no lower limit.
  for (;;) {
    KeyTree::Found found = state.keys.highestAtMost(state.cash);
    if (found.position == KeyTree::npos) break;
    std::int32_t price = state.prices[found.position];
    state.buyingPower = state.cash + (price - found.key);
    // The buying power covers the price, so while the cash does not, an
    // owned item below is left to sell.
    while (price > state.cash) sellLowestOwned(state);
    buy(state, found.position);
  }

  writeMonthReport(state, out);
  ++state.month;
  state.monthLine.increment();
  return true;
}

void runPlanner(console::LineReader& in, console::OutputWriter& out) {
  PlannerState state;
  readInput(state, in, out);
  startPlan(state);
  while (planMonth(state, out)) {
  }
}

}  // namespace planner

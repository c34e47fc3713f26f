#include "planner.h"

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

void writeMonthReport(const PlannerState& state, console::OutputWriter& out) {
  out.write("Month: ");
  out.writeInt(state.month);
  out.endLine();
  if (state.soldCount > 0) {
    out.write("  sell:");
    for (std::size_t position : state.soldOrder) {
      // Items bought back later in the month are left out.
      if (!state.soldThisMonth[position]) continue;
      out.put(' ');
      out.writeInt(state.prices[position]);
    }
    out.endLine();
  }
  out.write("  buy:");
  for (auto it = state.boughtOrder.rbegin(); it != state.boughtOrder.rend(); ++it) {
    out.put(' ');
    out.writeInt(state.prices[*it]);
  }
  if (state.cash != 0) {
    out.write("  (");
    out.writeInt(state.cash);
    out.put(')');
  }
  out.endLine();
}

/// Sells the lowest owned item. Being the lowest, it has no owned item below
/// it, so its key is its price.
void sellLowestOwned(PlannerState& state) {
  std::size_t position = state.owned.findNext(0);
  std::int32_t price = state.prices[position];
  state.owned.erase(position);
  --state.ownedCount;
  state.soldThisMonth[position] = true;
  ++state.soldCount;
  state.soldOrder.push_back(position);
  state.cash += price;
  state.keys.activate(position, price);
  state.keys.addAbove(position, price);
}

void buy(PlannerState& state, std::size_t position) {
  std::int32_t price = state.prices[position];
  state.cash -= price;
  state.buyingPower -= price;
  state.owned.insert(position);
  ++state.ownedCount;
  state.keys.deactivate(position);
  state.keys.addAbove(position, -std::int64_t{price});
  if (state.soldThisMonth[position]) {
    state.soldThisMonth[position] = false;
    --state.soldCount;
  } else {
    state.boughtThisMonth[position] = true;
    state.boughtOrder.push_back(position);
  }
}

}  // namespace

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
  state.boughtThisMonth.assign(n, false);
  state.soldThisMonth.assign(n, false);
  state.soldCount = 0;
  state.month = 1;
  // With nothing owned, every key is the item's price.
  state.keys.reset(state.prices);
  state.soldOrder.clear();
  state.boughtOrder.clear();
}

bool planMonth(PlannerState& state, console::OutputWriter& out) {
  if (state.ownedCount == state.prices.size()) return false;
  for (std::size_t position : state.soldOrder) state.soldThisMonth[position] = false;
  for (std::size_t position : state.boughtOrder) state.boughtThisMonth[position] = false;
  state.soldOrder.clear();
  state.boughtOrder.clear();
  state.soldCount = 0;
  state.cash = state.income;

  // The scan from the top down stops only at the items it buys: between two
  // purchases nothing changes, so each next purchase is the highest unowned
  // item below the last one whose key the cash covers.
  std::size_t scanPosition = state.prices.size();
  for (;;) {
    KeyTree::Found found = state.keys.highestAtMost(scanPosition, state.cash);
    if (found.position == KeyTree::npos) break;
    std::int32_t price = state.prices[found.position];
    state.buyingPower = state.cash + (price - found.key);
    while (price > state.cash) sellLowestOwned(state);
    buy(state, found.position);
    scanPosition = found.position;
  }

  writeMonthReport(state, out);
  ++state.month;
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

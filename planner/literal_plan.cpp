#include "literal_plan.h"

#include <utility>

#include "output_writer.h"

namespace planner {

LiteralPlan::LiteralPlan(std::int32_t monthlyIncome, std::vector<std::int32_t> itemPrices)
    : income(monthlyIncome),
      prices(std::move(itemPrices)),
      owned(prices.size(), 0),
      boughtThisMonth(prices.size(), 0),
      soldThisMonth(prices.size(), 0) {}

bool LiteralPlan::planMonth(console::OutputWriter& out) {
  std::size_t n = prices.size();
  if (ownedCount >= n) return false;
  boughtThisMonth.assign(n, 0);
  soldThisMonth.assign(n, 0);
  soldCount = 0;
  buyingPower = income;
  for (std::size_t k = 0; k < n; ++k) {
    if (owned[k]) buyingPower += prices[k];
  }
  cash = income;
  for (std::size_t i = n; i-- > 0;) {
    if (owned[i]) {
      buyingPower -= prices[i];
      continue;
    }
    if (prices[i] > buyingPower) continue;
    if (prices[i] > cash) {
      for (std::size_t j = 0; j < i; ++j) {
        if (!owned[j]) continue;
        owned[j] = 0;
        --ownedCount;
        soldThisMonth[j] = 1;
        ++soldCount;
        cash += prices[j];
        if (prices[i] <= cash) break;
      }
    }
    cash -= prices[i];
    buyingPower -= prices[i];
    owned[i] = 1;
    ++ownedCount;
    if (soldThisMonth[i]) {
      soldThisMonth[i] = 0;
      --soldCount;
    } else {
      boughtThisMonth[i] = 1;
    }
  }
  writeMonthReport(out);
  ++month;
  return true;
}

void LiteralPlan::writeMonthReport(console::OutputWriter& out) const {
  out.write("Month: ");
  out.writeInt(month);
  out.endLine();
  if (soldCount > 0) {
    out.write("  sell:");
    for (std::size_t j = 0; j < prices.size(); ++j) {
      if (!soldThisMonth[j]) continue;
      out.put(' ');
      out.writeInt(prices[j]);
    }
    out.endLine();
  }
  out.write("  buy:");
  for (std::size_t j = 0; j < prices.size(); ++j) {
    if (!boughtThisMonth[j]) continue;
    out.put(' ');
    out.writeInt(prices[j]);
  }
  if (cash != 0) {
    out.write("  (");
    out.writeInt(cash);
    out.put(')');
  }
  out.endLine();
}

}  // namespace planner

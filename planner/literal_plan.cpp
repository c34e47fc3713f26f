/*
 * Plans a month in one scan from the highest position down, buying what cash and sales of lower
 * items can pay for, lowest sold first. Ownership lasts from call to call; cash and the bought and
 * sold marks start afresh. The report waits for the end of the scan, since a later step can still
 * cancel a sale.
 */
#include "literal_plan.h"

#include <utility>

#include "output_writer.h"

namespace planner {

LiteralPlan::LiteralPlan(std::int32_t monthlyIncome, std::vector<std::int32_t> itemPrices)
    : income_(monthlyIncome),
      prices_(std::move(itemPrices)),
      owned_(prices_.size(), 0),
      boughtThisMonth_(prices_.size(), 0),
      soldThisMonth_(prices_.size(), 0) {}

bool LiteralPlan::planMonth(console::OutputWriter& out) {
  std::size_t n = prices_.size();
  if (ownedCount_ >= n) return false;
  boughtThisMonth_.assign(n, 0);
  soldThisMonth_.assign(n, 0);
  soldCount_ = 0;
  buyingPower_ = income_;
  for (std::size_t k = 0; k < n; ++k) {
    if (owned_[k]) buyingPower_ += prices_[k];
  }
  cash_ = income_;
  // At an unowned i, buyingPower_ is cash_ plus the owned prices below i. A sale leaves that sum
  // unchanged.
  for (std::size_t i = n; i-- > 0;) {
    if (owned_[i]) {
      buyingPower_ -= prices_[i];
      continue;
    }
    if (prices_[i] > buyingPower_) continue;
    if (prices_[i] > cash_) {
      // The test against buyingPower_ guarantees enough cash by the end of this loop.
      for (std::size_t j = 0; j < i; ++j) {
        if (!owned_[j]) continue;
        owned_[j] = 0;
        --ownedCount_;
        soldThisMonth_[j] = 1;
        ++soldCount_;
        cash_ += prices_[j];
        if (prices_[i] <= cash_) break;
      }
    }
    cash_ -= prices_[i];
    buyingPower_ -= prices_[i];
    owned_[i] = 1;
    ++ownedCount_;
    // Bought back after a sale in this same scan, so neither is reported. With income 4 and prices
    // 1, 3, 7, month 2 sells 1 and 3 to buy 7, then takes 1 back.
    if (soldThisMonth_[i]) {
      soldThisMonth_[i] = 0;
      --soldCount_;
    } else {
      boughtThisMonth_[i] = 1;
    }
  }
  writeMonthReport(out);
  ++month_;
  return true;
}

void LiteralPlan::writeMonthReport(console::OutputWriter& out) const {
  out.write("Month: ");
  out.writeInt(month_);
  out.endLine();
  if (soldCount_ > 0) {
    out.write("  sell:");
    for (std::size_t j = 0; j < prices_.size(); ++j) {
      if (!soldThisMonth_[j]) continue;
      out.put(' ');
      out.writeInt(prices_[j]);
    }
    out.endLine();
  }
  out.write("  buy:");
  for (std::size_t j = 0; j < prices_.size(); ++j) {
    if (!boughtThisMonth_[j]) continue;
    out.put(' ');
    out.writeInt(prices_[j]);
  }
  if (cash_ != 0) {
    out.write("  (");
    out.writeInt(cash_);
    out.put(')');
  }
  out.endLine();
}

}  // namespace planner

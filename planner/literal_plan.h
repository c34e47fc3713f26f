// The month plan done the plain way, position by position every month, as
// the rules read. It is the reference the fast plan is checked against in the
// tests and timed against in the benchmark; the program does not use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace console {
class OutputWriter;
}

namespace planner {

class LiteralPlan {
 public:
  LiteralPlan(std::int32_t monthlyIncome, std::vector<std::int32_t> itemPrices);

  /// Plans and prints one month; false, printing nothing, once all is owned.
  bool planMonth(console::OutputWriter& out);

 private:
  void writeMonthReport(console::OutputWriter& out) const;

  std::int64_t income;
  std::vector<std::int32_t> prices;
  std::vector<std::uint8_t> owned;
  std::size_t ownedCount = 0;
  std::vector<std::uint8_t> boughtThisMonth;
  std::vector<std::uint8_t> soldThisMonth;
  std::size_t soldCount = 0;
  std::int64_t cash = 0;
  std::int64_t buyingPower = 0;
  std::int64_t month = 1;
};

}  // namespace planner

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

  std::int64_t income_;
  std::vector<std::int32_t> prices_;
  std::vector<std::uint8_t> owned_;
  std::size_t ownedCount_ = 0;
  std::vector<std::uint8_t> boughtThisMonth_;
  std::vector<std::uint8_t> soldThisMonth_;
  std::size_t soldCount_ = 0;
  std::int64_t cash_ = 0;
  std::int64_t buyingPower_ = 0;
  std::int64_t month_ = 1;
};

}  // namespace planner

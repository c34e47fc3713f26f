/*
 * Checks the planner on three levels: the month loop called directly, the input reader fed through
 * a pipe, and the built program run as a process. The plan tests set income and prices themselves
 * and skip the reader, so their lists have to be ones the reader would accept. Their output is
 * compared byte for byte with that of a second, literal plan for the same figures. The random
 * tests start from fixed seeds, so a failing input comes up again on the next run.
 */
#include "planner.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "capture_output.h"
#include "error_report.h"
#include "line_reader.h"
#include "literal_plan.h"
#include "output_writer.h"
#include "run_process.h"
#include "test_pipe.h"

namespace {

using console::testing::captureOutput;
using planner::PlannerState;
using namespace std::string_literals;

// ---------------------------------------------------------------------------
// The fast month scan against the literal one.

/// Prints up to `monthLimit` months of the fast plan; sets `finished` when the
/// plan ended within them.
std::string fastPlan(std::int32_t income, const std::vector<std::int32_t>& prices, int monthLimit,
                     bool& finished) {
  // startPlan() sizes the set, the price texts and the month's lists from state.prices, so the
  // prices must be in place before it. `finished` also becomes true when the last item is bought
  // in exactly the last month allowed, and for an empty list, which prints no month.
  return captureOutput([&](console::OutputWriter& out) {
    PlannerState state;
    state.income = income;
    state.prices = prices;
    planner::startPlan(state);
    planner::planMonths(state, out, static_cast<std::uint64_t>(monthLimit));
    finished = state.ownedCount == prices.size();
  });
}

std::string literalPlan(std::int32_t income, const std::vector<std::int32_t>& prices,
                        int monthLimit) {
  return captureOutput([&](console::OutputWriter& out) {
    planner::LiteralPlan plan(income, prices);
    // The limit is tested before planMonth() runs, so no month past it is printed and both plans
    // stop at the same place.
    for (int months = 0; months < monthLimit && plan.planMonth(out); ++months) {
    }
  });
}

// Both bounds are included, and low must not exceed high. The generator is shared by reference, so
// one extra call changes every value drawn after it.
std::int64_t uniform(std::mt19937_64& random, std::int64_t low, std::int64_t high) {
  return std::uniform_int_distribution<std::int64_t>(low, high)(random);
}

/// A kind of price list: draws the next price, given the income plus the
/// prices so far and a value fixed for the whole list.
struct Family {
  const char* name;
  /// Lists of large values need a large income to grow long.
  bool largeIncome;
  // The result may lie above the total or outside 32 bits; the caller clamps it.
  std::function<std::int64_t(std::mt19937_64&, std::int64_t total, std::int64_t fixed)> draw;
};

TEST(PlannerTest, FastPlanPrintsWhatTheLiteralScanPrints) {
  // Held in 64 bits, like the totals, so that prices are compared before they are narrowed.
  constexpr std::int64_t kMin = INT32_MIN;
  constexpr std::int64_t kMax = INT32_MAX;
  const std::vector<Family> families = {
      {"small", false, [](auto& r, auto, auto) { return uniform(r, 0, 20); }},
      {"equal", false, [](auto&, auto, std::int64_t fixed) { return fixed; }},
      {"powers of two", false,
       [](auto& r, auto, auto) { return std::int64_t{1} << uniform(r, 0, 12); }},
      {"near the total", false,
       [](auto& r, std::int64_t total, auto) { return total - uniform(r, 0, 30); }},
      {"negative and positive", false, [](auto& r, auto, auto) { return uniform(r, -50, 50); }},
      {"large", true, [](auto& r, auto, auto) { return uniform(r, -(1 << 30), 1 << 30); }},
      {"large near the total", true,
       [](auto& r, std::int64_t total, auto) { return total - uniform(r, 0, 1'000'000'000); }},
  };
  std::mt19937_64 random(2024);
  // Lists near their totals can take 2^n - 1 months; both plans are compared
  // on their first months then.
  constexpr int kMonthLimit = 300;
  for (const Family& family : families) {
    for (int round = 0; round < 200; ++round) {
      // Every third list is long, the others have 0 to 14 prices. Since 3 and 4 share no factor,
      // twelve rounds in a row pair both lengths with each of the four income ranges below.
      std::size_t n = round % 3 == 0 ? uniform(random, 50, 400) : uniform(random, 0, 14);
      std::int32_t income;
      switch (family.largeIncome ? 3 : round % 4) {
        case 0:
          income = static_cast<std::int32_t>(uniform(random, 0, 10));
          break;
        case 1:
          income = static_cast<std::int32_t>(uniform(random, 1, 100));
          break;
        case 2:
          // With a negative income the first price must be negative too, as it may not exceed the
          // total.
          income = static_cast<std::int32_t>(uniform(random, -60, 60));
          break;
        default:
          income = static_cast<std::int32_t>(uniform(random, 1 << 30, kMax));
          break;
      }
      std::int64_t fixed = uniform(random, -3, 12);
      std::vector<std::int32_t> prices;
      // Follows PlannerState::inputTotal: the income plus every price accepted so far.
      std::int64_t total = income;
      // The clamp can change what a family draws. With income 5 and a fixed price of 12, the
      // "equal" list starts 5, 10 (the totals at those points) and holds 12 only from the third
      // price on.
      while (prices.size() < n) {
        // Clamped to what the input cut accepts.
        std::int64_t price = std::min({family.draw(random, total, fixed), total, kMax});
        // Once the total is below the 32-bit range no price is acceptable, and the list stays
        // shorter than n. Prices near a negative total get there quickly, as each one at least
        // doubles it: -60, -120, -240.
        if (price < kMin) break;
        prices.push_back(static_cast<std::int32_t>(std::max(price, kMin)));
        total += price;
      }
      bool finished = false;
      // `finished` is not checked here, since a plan may rightly run past the limit.
      std::string fast = fastPlan(income, prices, kMonthLimit, finished);
      std::string literal = literalPlan(income, prices, kMonthLimit);
      ASSERT_EQ(fast, literal) << family.name << ": income " << income << ", " << prices.size()
                               << " prices";
    }
  }
}

// A chunk of 64 KiB holds (65536 - 96) / 16 = 4090 prices at most, so 6,000 purchases, or 4,999
// sales and one purchase, take the path that asks for room price by price.
TEST(PlannerTest, MonthsOfThousandsOfPricesMatchTheLiteralScan) {
  // Blocks longer than the output's room for one month: a month that buys
  // 6,000 items, and one that sells 4,999 items to pay for one.
  struct Case {
    const char* name;
    std::int32_t income;
    std::vector<std::int32_t> prices;
  };
  // The last price equals income plus all the ones, 1 + 4999, the most the input cut accepts. The
  // ones are bought in months 1 to 4999, all sold in month 5000, and bought again by month 9999,
  // well within the limit of 20000.
  std::vector<std::int32_t> onesThenTheirTotal(4999, 1);
  onesThenTheirTotal.push_back(5000);
  const Case cases[] = {
      {"one month buys everything", 100000, std::vector<std::int32_t>(6000, 1)},
      {"one month sells everything", 1, onesThenTheirTotal},
  };
  for (const Case& c : cases) {
    bool finished = false;
    std::string fast = fastPlan(c.income, c.prices, 20000, finished);
    // Without this check, two plans cut off at the limit could agree before the long month was
    // reached.
    EXPECT_TRUE(finished) << c.name;
    EXPECT_EQ(fast, literalPlan(c.income, c.prices, 20000)) << c.name;
  }
}

TEST(PlannerTest, MonthLineCountsLikeDecimalNumbers) {
  // Counted up from several starts, across every change in the number of
  // digits up to seven and across the carries of the long numbers above.
  for (const std::int64_t start :
       {std::int64_t{1}, std::int64_t{999'000}, std::int64_t{9'999'999'900},
        std::int64_t{123'456'789'012'345'678}}) {
    planner::MonthLine line;
    line.set(start);
    // put() copies all 32 bytes whatever the length of the line, so the target can't be shorter.
    char text[32];
    for (std::int64_t month = start; month < start + 1'001'000; ++month) {
      const std::string expected = "Month: " + std::to_string(month) + "\r\n";
      const std::string printed(text, line.put(text));
      ASSERT_EQ(printed, expected);
      // Comes after the comparison, so that the text made by set() is checked as well.
      line.increment();
    }
  }
}

// Each price equals the income plus all prices before it, so a month can only add 1 to the sum
// owned. Month 2 sells 1 to buy 2, month 3 buys 1 again, and all twelve items are owned after 1 +
// 2 + ... + 2048 = 4095 months.
TEST(PlannerTest, PowersOfTwoCountUpLikeABinaryCounter) {
  std::vector<std::int32_t> prices;
  for (int bit = 0; bit < 12; ++bit) prices.push_back(1 << bit);
  bool finished = false;
  std::string fast = fastPlan(1, prices, 5000, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(fast, literalPlan(1, prices, 5000));
  // These two texts are written out by hand, so they would also show a mistake that both plans
  // share.
  EXPECT_NE(
      fast.find("Month: 2048\r\n  sell: 1 2 4 8 16 32 64 128 256 512 1024\r\n  buy: 2048\r\n"),
      std::string::npos);
  EXPECT_TRUE(fast.ends_with("Month: 4095\r\n  buy: 1\r\n"));
}

// ---------------------------------------------------------------------------
// Reading the input.

struct InputCase {
  const char* name;
  std::string input;
  std::int32_t income;
  // The prices left after the cut; the one that caused it is taken off again.
  std::vector<std::int32_t> prices;
  std::string output;  ///< after the banner
};

TEST(PlannerTest, ReadsIncomeAndPriceLinesAsTheyStand) {
  const std::string banner = "==Kalvendor==\r\n";
  // An empty line ends the list, so the 9 behind one is never read. In the cut report case the
  // total is 13 when 20 arrives; from there on lines are printed as text, which is why "$1" and
  // the run of y raise no error. The literals holding a NUL need the s suffix, or they would end
  // at it.
  const std::vector<InputCase> cases = {
      {"income ends the input", "10", 10, {}, ""},
      {"income then end after line end", "10\r\n", 10, {}, ""},
      {"only control bytes", "\n\r\t \v\f\0\x1f"s, 0, {}, ""},
      {"income after control bytes", "\0\x01\v\f 7\n3\n"s, 7, {3}, ""},
      {"lone CR ends the income line", "10\r3\r4\r\r9\r", 10, {3, 4}, ""},
      {"CR LF split from the token", "10\r\n\r\n3\n", 10, {}, ""},
      {"tab ends the token, line dropped", "10\tx\ty\n2\n", 10, {2}, ""},
      {"NUL ends the token", "10\0junk\n2\n"s, 10, {2}, ""},
      {"text after the income over 255 bytes",
       "10 " + std::string(1000, 'z') + "\n3\n",
       10,
       {3},
       ""},
      {"long income token", std::string(100000, '0') + "42\n1\n", 42, {1}, ""},
      {"last price without line end", "10\n1\n2", 10, {1, 2}, ""},
      {"mixed line ends", "10\n1\r\n2\r3\n\r4\n", 10, {1, 2, 3}, ""},
      {"long price line cut to 255 bytes",
       "10\n" + std::string(254, '0') + "5" + std::string(100, 'x') + "\n",
       10,
       {5},
       ""},
      {"cut report lines as read",
       "10\n3\n20\n  $1\n" + std::string(300, 'y') + "\r\n\n9\n",
       10,
       {3},
       "you can't buy:\r\n 20   $1 " + std::string(255, 'y') + "\r\n"},
      {"cut report ends with the input", "1\n2\n\tz", 1, {}, "you can't buy:\r\n 2 \tz\r\n"},
      {"totals beyond 32 bits",
       "2147483647\n2147483647\n2147483647\n2147483647\n",
       INT32_MAX,
       {INT32_MAX, INT32_MAX, INT32_MAX},
       ""},
  };
  for (const InputCase& c : cases) {
    PlannerState state;
    console::testing::TestPipe pipe(c.input);
    std::string output = captureOutput([&](console::OutputWriter& out) {
      console::LineReader in(pipe.fd(), &out);
      planner::readInput(state, in, out);
    });
    EXPECT_EQ(state.income, c.income) << c.name;
    EXPECT_EQ(state.prices, c.prices) << c.name;
    EXPECT_EQ(output, banner + c.output) << c.name;
  }
}

TEST(PlannerTest, ReportsTheLineThatIsNoNumber) {
  // A line of blanks is not empty, so it is converted and rejected instead of ending the list. The
  // literals are split after \0 and \xA0 because a following 5 would be read as part of the
  // escape. Each income is valid, as a bad one raises EInOutError instead.
  const std::pair<std::string, std::string> cases[] = {
      {"10\n3\n12 \n", "\"12 \" is an invalid integer"},
      {"10\n   \n", "\"   \" is an invalid integer"},
      {"10\n\0"
       "5\n"s,
       "\"\0"
       "5\" is an invalid integer"s},
      {"10\n\xA0"
       "5\n",
       "\"\xA0"
       "5\" is an invalid integer"},
      {"10\n" + std::string(300, '7') + "\n",
       "\"" + std::string(255, '7') + "\" is an invalid integer"},
  };
  for (const auto& [input, message] : cases) {
    PlannerState state;
    console::testing::TestPipe pipe(input);
    try {
      captureOutput([&](console::OutputWriter& out) {
        console::LineReader in(pipe.fd(), &out);
        planner::readInput(state, in, out);
      });
      // Reached only when readInput() returns; the expected error leaves through captureOutput()
      // to the handler below.
      ADD_FAILURE() << "no error for " << input;
    } catch (const console::UnhandledError& error) {
      EXPECT_STREQ(error.kind(), "EConvertError");
      EXPECT_EQ(error.message(), message);
    }
  }
}

// ---------------------------------------------------------------------------
// The program as a user runs it.

TEST(PlannerProgramTest, BadInputOfAnyKindEndsInAPlanOrAReport) {
  std::mt19937_64 random(99);
  // The line feed stands in three times, to give more short lines and more empty ones.
  const std::string alphabet = std::string("0123456789$%&+-xX abcfF\t\r\n\n\n.,") + "\0\x80\xff\v"s;
  for (int round = 0; round < 150; ++round) {
    std::string input;
    std::size_t length = uniform(random, 0, round < 100 ? 40 : 600);
    for (std::size_t i = 0; i < length; ++i)
      input += alphabet[uniform(random, 0, alphabet.size() - 1)];
    console::testing::ProcessOptions options;
    // The length of a plan can double with each price, so another seed or alphabet may draw a list
    // that needs longer than this.
    options.timeoutSeconds = 20;
    auto result = console::testing::runProcess(PLANNER_PROGRAM, {}, input, options);
    ASSERT_FALSE(result.timedOut) << input;
    ASSERT_EQ(result.signal, 0) << input;
    // 0 is a finished plan, 217 an error the program reported itself.
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 217) << input;
    // rfind() from position 0 tests the start alone. The banner is due even for a bad income,
    // because it is written before anything is read.
    ASSERT_EQ(result.standardOutput.rfind("==Kalvendor==\r\n", 0), 0u) << input;
    if (result.exitStatus == 217) {
      EXPECT_NE(result.standardOutput.find("An unhandled exception occurred at $"),
                std::string::npos);
    }
    // Input errors are reported on standard output, after the banner.
    EXPECT_EQ(result.standardError, "");
  }
}

TEST(PlannerProgramTest, AFullDiskIsAWriteError) {
  if (console::testing::fullDevice() == nullptr) GTEST_SKIP() << "no full device here";
  console::testing::ProcessOptions options;
  options.standardOutputPath = console::testing::fullDevice();
  // Valid input with every price affordable, so the failure can only come from the output.
  auto result = console::testing::runProcess(PLANNER_PROGRAM, {}, "10\n3\n5\n8\n", options);
  EXPECT_EQ(result.exitStatus, 217);
  EXPECT_EQ(result.standardError, "planner: write error: No space left on device\n");
}

#ifndef SANITIZED_BUILD
// Left out of sanitizer builds: AddressSanitizer, for one, reserves far more address space than
// the limit set here.
TEST(PlannerProgramTest, ExhaustedMemoryWhileTheListGrowsIsReported) {
  if (!console::testing::addressSpaceLimitIsEnforced())
    GTEST_SKIP() << "an address-space limit holds no program here";
  // Far more prices than 64 MiB of address space can hold.
  std::string input = "0\n";
  // A price of 0 never exceeds the total of 0, so no cut ends the list early. The prices alone
  // would take 80 MB at four bytes each, against a limit of about 67 MB.
  for (int i = 0; i < 20'000'000; ++i) input += "0\n";
  console::testing::ProcessOptions options;
  options.addressSpaceLimit = 64u << 20;
  auto result = console::testing::runProcess(PLANNER_PROGRAM, {}, input, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 217);
  // Only both ends of the output are compared, as the address between them can vary. The report
  // follows the banner directly because no month is planned before the whole list is read.
  EXPECT_TRUE(
      result.standardOutput.starts_with("==Kalvendor==\r\nAn unhandled exception occurred at $"))
      << result.standardOutput.substr(0, 200);
  EXPECT_TRUE(result.standardOutput.ends_with(" :\r\nEOutOfMemory : Out of memory\r\n"))
      << result.standardOutput.substr(0, 200);
}
#endif

}  // namespace

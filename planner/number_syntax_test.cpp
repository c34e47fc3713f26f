/*
 * Checks parsePrice(), and through it NumberParser, against tables of accepted and rejected texts.
 * A third test covers the bytes around a number, including NUL and bytes above 127.
 */
#include "number_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using planner::parsePrice;

struct Case {
  std::string text;
  std::optional<std::int32_t> value;
};

// Leading zeros neither select octal ("010" is 10) nor count towards the range, so twelve of them
// before FFFFFFFF still give -1.
TEST(NumberSyntaxTest, ReadsEveryBaseSignAndRange) {
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"+12", 12},
      {"-12", -12},
      {"010", 10},
      {"0000000000000000000000000000000000000000007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$20", 32},
      {"$ff", 255},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"%101", 5},
      {"&17", 15},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN},
      {"+$7FFFFFFF", INT32_MAX},
      {"%11111111111111111111111111111111", -1},
      {"&37777777777", -1},
      {"$000000000000FFFFFFFF", -1},
      {"0x0", 0},
      {"-0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePrice(c.text), c.value) << c.text;
}

// Range cases sit one past each limit: 2147483648 and -2147483649 in decimal, and $100000000,
// which needs a 33rd bit. The twenty nines would not fit 64 bits either.
TEST(NumberSyntaxTest, RejectsWhatIsNoWholeNumber) {
  const char* invalid[] = {
      "",
      " ",
      "\t",
      "+",
      "-",
      "$",
      "0x",
      "0X",
      "%",
      "&",
      "-$",
      "+0x",
      "2147483648",
      "-2147483649",
      "$100000000",
      "-$100000000",
      "99999999999999999999",
      "12 ",
      "12\t",
      "1.5",
      "1,000",
      "12abc",
      "abc",
      "%102",
      "&8",
      "$g",
      "0xx1",
      "00x1",
      "$0x1",
      "--1",
      "+-1",
      "$-1",
      "1-",
      "0b101",
      "x10",
  };
  for (const char* text : invalid) EXPECT_EQ(parsePrice(text), std::nullopt) << text;
}

TEST(NumberSyntaxTest, OnlyBlanksAndTabsMayStandBeforeANumber) {
  EXPECT_EQ(parsePrice("  \t 12"), 12);
  EXPECT_EQ(parsePrice("\t-$1"), -1);
  for (const char* lead : {"\v", "\f", "\xA0", "\r"}) {
    // The lead is printed as a number because these bytes are not readable in a failure message.
    EXPECT_EQ(parsePrice(std::string(lead) + "12"), std::nullopt) << int(lead[0]);
  }
  // The literal is split because "\012" would be a single octal escape, a newline. The length is
  // passed because a string built from a bare pointer would end at the NUL.
  EXPECT_EQ(parsePrice(std::string("\0"
                                   "12",
                                   3)),
            std::nullopt);
  EXPECT_EQ(parsePrice(std::string("12\0", 3)), std::nullopt);
  EXPECT_EQ(parsePrice("1\xB2"), std::nullopt);
}

}  // namespace

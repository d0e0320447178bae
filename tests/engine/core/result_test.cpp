// Result<T>: a value or a one-line error the caller must look at.

#include "engine/core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace engine {
namespace {

// Accepts only a non-empty run of decimal digits, so "-3", " 12" and "12a" all become errors. The
// check has to precede std::stoi, which throws when it finds no number and would quietly read
// "12a" as 12.
Result<int> ParseLoad(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return Error{"load \"" + text + "\" is not a number"};
  }
  return std::stoi(text);
}

TEST(ResultTest, HoldsAValueOrAnError) {
  Result<int> good = ParseLoad("12");
  ASSERT_TRUE(good.ok());
  EXPECT_TRUE(static_cast<bool>(good));
  EXPECT_EQ(good.value(), 12);

  Result<int> bad = ParseLoad("twelve");
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(static_cast<bool>(bad));
  EXPECT_EQ(bad.error(), "load \"twelve\" is not a number");
}

TEST(ResultTest, MoveOnlyValuesCanBeTakenOut) {
  Result<std::unique_ptr<std::string>> made = std::make_unique<std::string>("sock");
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(*made.value(), "sock");
  // A unique_ptr cannot be copied, so the result is moved from to let value() give up ownership.
  std::unique_ptr<std::string> taken = std::move(made).value();
  EXPECT_EQ(*taken, "sock");
}

TEST(ResultTest, ArrowReachesTheValue) {
  Result<std::string> name = std::string("drum");
  EXPECT_EQ(name->size(), 4u);
}

TEST(ResultTest, VoidResultIsSuccessUnlessGivenAnError) {
  // With no value to carry, default construction means success, and only an Error makes it fail.
  Result<void> fine;
  EXPECT_TRUE(fine.ok());
  Result<void> failed = Error{"door open"};
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "door open");
}

}  // namespace
}  // namespace engine

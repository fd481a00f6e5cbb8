// The exported build date drops the compiler's padding space of a one-digit day.
#include <gtest/gtest.h>

#include <string>

#include "build_date.h"

namespace {

struct DateCase {
    const char compiler[12];
    const char* exported;
};

TEST(BuildDate, SingleSpacedForm) {
    const DateCase cases[] = {
        {"Dec  1 2026", "Dec 1 2026"},
        {"Jan  9 2027", "Jan 9 2027"},
        {"Dec 31 2026", "Dec 31 2026"},
        {"Feb 10 2030", "Feb 10 2030"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(vrel_detail::single_spaced_date(c.compiler).data()), c.exported);
}

}  // namespace

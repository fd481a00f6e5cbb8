// The example host program runs from start to end and shows each step.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

TEST(VrelExample, RunsAndReportsBothClients) {
    ProgramResult run = run_program(EXAMPLE_PROGRAM, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("ippzk    1.0.0 stand-in"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ippsAdd_32f: 1 + 10 = 11"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("host error images:zkvrel:vrelError: Wrong value of data size."), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("Warning: Wrong value of data size."), std::string::npos) << run.err;
}

}  // namespace

// Whole programs compiled from the files under tests/programs/ and run: every
// statement kind, recursion, a large frame, inline assembler, global
// construction and destruction, the runtime's functions, and the order in which
// objects are built and destroyed, checked by what they print and the status
// they end with.
#include "compile_fixture.h"
#include "program_files.h"

namespace compiletest {
namespace {

using ProgramsTest = CompileTest;

TEST_F(ProgramsTest, EachProgramRunsWithItsOutputAndStatus) {
    std::vector<ProgramFile> programs = ProgramFiles();
    ASSERT_GE(programs.size(), 20u) << "cannot read " << ProgramsDirectory() << "/index.txt";
    for (const ProgramFile& p : programs) {
        ProgramRunResult r = CompileFileAndRun(p.source);
        EXPECT_TRUE(r.completed) << p.name << " (" << p.what << "): " << r.error;
        EXPECT_EQ(r.output, p.output) << p.name << " (" << p.what << ")";
        EXPECT_EQ(r.exitStatus, p.status) << p.name << " (" << p.what << ")";
    }
}

}  // namespace
}  // namespace compiletest

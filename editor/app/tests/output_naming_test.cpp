// The names of a job's output by output type: the folder as stored, the
// local time stamp, the type's extension; the FLV job's ".dat" work file.
#include "app/output_naming.h"

#include "project/project_tables.h"

#include <gtest/gtest.h>

TEST(OutputNames, EachTypeHasItsExtensionAndFlvAWorkFile) {
  const SYSTEMTIME t{2024, 3, 0, 7, 9, 5, 2, 0};
  struct name_case {
    int mode;
    const char* out;
    const char* work;
  };
  const name_case cases[] = {
      {OUTMODE_FLV, "/out/2024年0307090502.flv", "/out/2024年0307090502.dat"},
      {OUTMODE_SWF, "/out/2024年0307090502.swf", "/out/2024年0307090502.swf"},
      {OUTMODE_AVI, "/out/2024年0307090502.avi", "/out/2024年0307090502.avi"},
      {OUTMODE_MP4, "/out/2024年0307090502.mp4", "/out/2024年0307090502.mp4"},
      {OUTMODE_GIF, "/out/2024年0307090502.gif", "/out/2024年0307090502.gif"},
      {OUTMODE_3GP, "/out/2024年0307090502.3gp", "/out/2024年0307090502.3gp"},
      {OUTMODE_VCD, "/out/2024年0307090502.mpg", "/out/2024年0307090502.mpg"},
      {OUTMODE_MPEG2, "/out/2024年0307090502.mpg", "/out/2024年0307090502.mpg"},
  };
  for (const name_case& c : cases) {
    const auto names = output_names_for(c.mode, "/out/", t);
    ASSERT_TRUE(names) << c.mode;
    EXPECT_EQ(names->out_name, c.out);
    EXPECT_EQ(names->work_name, c.work);
  }
  // Modes 6 to 9 (and anything else) have no output type.
  for (int mode : {6, 7, 8, 9, 15, -1}) EXPECT_FALSE(output_names_for(mode, "/out/", t)) << mode;
}

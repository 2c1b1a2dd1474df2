#include "commands/model_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_model.h"

namespace zv {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/cli/";

TEST(LoadCommand, LoadedModelBecomesActiveWithStartValues) {
  ZVDATA zv;
  const LoadOutcome out = load_model_command(zv, kData + "decay.MOD");
  ASSERT_TRUE(out.loaded);
  EXPECT_EQ(out.code, ERROK);
  EXPECT_TRUE(zv.ACTMOD.DEFINED);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.MODELNAME, kData + "decay.MOD");
  EXPECT_EQ(zv.SDESCR.TEND.DIG, 10.0);
  EXPECT_FALSE(zv.GNOSIMUL);
}

TEST(LoadCommand, RefusedFileLeavesActiveModelAlone) {
  ZVDATA zv;
  ASSERT_TRUE(load_model_command(zv, kData + "oscillator.MOD").loaded);
  const std::int64_t live = zv.HEAP.live();
  const LoadOutcome out = load_model_command(zv, kData + "missing.MOD");
  EXPECT_FALSE(out.loaded);
  EXPECT_EQ(out.code, ERRNOFILE);
  EXPECT_EQ(zv.ACTMOD.NOFDGL, 2);
  EXPECT_EQ(zv.MODELNAME, "MODEL.MOD");
  EXPECT_EQ(zv.HEAP.live(), live);
  EXPECT_EQ(zv.GERROR, ERROK);
}

TEST(LoadCommand, FailingPolicyLoadsButNamesTheFault) {
  ZVDATA zv;
  const LoadOutcome out = load_model_command(zv, kData + "bad_policy.MOD");
  EXPECT_TRUE(out.loaded);
  EXPECT_TRUE(zv.GNOSIMUL);
  EXPECT_EQ(out.code, IFVARNOTFOUND);
  EXPECT_EQ(out.level, INFO);
  EXPECT_EQ(out.addinfo, "[nothere].\r\rCheck the politic-section ! Simulation disabled.");
}

TEST(LoadCommand, OutOfMemoryIsRefusedWithoutLeaks) {
  int refused = 0;
  for (int n = 1; n <= 4; ++n) {
    ZVDATA zv;
    zv.HEAP.fail_nth(n);
    const LoadOutcome out = load_model_command(zv, kData + "decay.MOD");
    if (out.loaded) continue;
    ++refused;
    EXPECT_EQ(out.code, ERRNOMEM) << n;
    EXPECT_EQ(zv.HEAP.live(), 0) << n;
  }
  // Otherwise no allocation failed and nothing above was checked.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zv

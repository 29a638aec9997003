// Pointer and wheel numbers at the input script's limits, driven through the main
// form's frame loop on the title, in the stage selection and in play: the event,
// pointer and wheel arithmetic must not overflow (the sanitizer build stops on any).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "fixtures.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "zubroll/shell/Main.h"
#include "zubroll/shell/gamestate.h"

using namespace zubroll;

TEST(ScriptLimits, ExtremePointerAndWheelOnTitleSelectionAndPlay) {
  test::TempFolder tmp;
  const std::string dir = tmp.path();
  ASSERT_TRUE(test::WriteFixtureData(dir));
  ASSERT_TRUE(platform::make_folder(dir + "ZRStage"));
  for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"}) ASSERT_TRUE(test::WriteFixtureStageSet(dir + "ZRStage/" + n));
  std::ostringstream s;
  auto extremes = [&](int from, int to) {
    for (int f = from; f < to; f += 2)
      s << f << " move " << (f % 4 ? -32768 : 32767) << " " << (f % 8 < 4 ? 32767 : -32768) << "\n"
        << f << " wheel " << (f % 4 ? 32767 : -32768) << "\n"
        << f + 1 << " down left\n"
        << f + 1 << " up left\n";
  };
  extremes(2, 20);              // the title
  s << "20 key F1 shift\n";     // the stage selection
  extremes(24, 60);
  s << "60 key Escape\n70 key F1\n";  // a run
  extremes(74, 120);
  platform::set_program_folder(dir);
  ASSERT_TRUE(test::WriteFile(dir + "in.txt", s.str()));
  std::vector<std::string> a = {"zubroll", "--headless", "--input", dir + "in.txt"};
  std::vector<const char*> argv;
  for (auto& x : a) argv.push_back(x.c_str());
  platform::Options o;
  std::string err;
  ASSERT_TRUE(platform::parse_options(int(argv.size()), argv.data(), o, err)) << err;
  ASSERT_TRUE(platform::init(o, err)) << err;
  ASSERT_TRUE(platform::display_open({"zubroll", 512, 400, false, 1, false}, err)) << err;
  ResetGameGlobals();
  auto form = std::make_unique<TMainZubForm>();
  form->FormCreate({"-W"});
  ASSERT_FALSE(form->StartFailed);
  bool selection = false, play = false;
  for (int i = 0; i < 125 && !form->Closed; ++i) {
    form->RunOneLoopPass();
    selection = selection || GameState == 21;
    play = play || (GameState >= 2 && GameState <= 4);
  }
  EXPECT_TRUE(selection);
  EXPECT_TRUE(play);
  if (!form->Closed) form->FormClose();
  form.reset();
  platform::display_close();
  platform::shutdown();
}

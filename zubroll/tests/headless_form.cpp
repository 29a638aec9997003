/*
 * Builds a program folder from the fixtures and runs the real main form headless. The constructor
 * writes the input script, starts the platform and display from the parsed options, resets the
 * game's globals and the demo player, then creates the form. The destructor undoes these steps in
 * reverse order. Frames, Until and RunUntil drive the form one loop pass at a time and stop once
 * it has closed.
 */
#include "headless_form.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/image_io.h"
#include "platform/msgbox.h"
#include "zubroll/play/Autoplay.h"

namespace zubroll::test {

// A failed ASSERT returns only from this helper, so the calling test keeps running unless it
// checks for the failure.
void PrepareProgramFolder(const std::string& dir, bool music) {
  ASSERT_TRUE(WriteFixtureData(dir));
  ASSERT_TRUE(platform::make_folder(dir + "ZRStage"));
  for (const char* n : {"EASY.EGS", "NORMAL.EGS", "HARD.EGS"})
    ASSERT_TRUE(WriteFixtureStageSet(dir + "ZRStage/" + n));
  if (music) {
    ASSERT_TRUE(platform::make_folder(dir + "ZRSound"));
    std::vector<uint8_t> pcm(22050, 128);
    ASSERT_TRUE(platform::write_file_atomic(dir + "ZRSound/ZRBGM1.WAV",
                                            platform::make_wav({22050, 1, 8}, pcm.data(), pcm.size())));
  }
}

HeadlessForm::HeadlessForm(const std::string& dir, const std::string& script,
                           const std::vector<std::string>& options, const std::vector<std::string>& args) {
  platform::set_program_folder(dir);
  EXPECT_TRUE(WriteFile(dir + "in.txt", script));
  std::vector<std::string> a = {"zubroll", "--headless", "--input", dir + "in.txt"};
  a.insert(a.end(), options.begin(), options.end());
  std::vector<const char*> argv;
  // argv points into the strings of a, so a must outlive the parse.
  for (auto& s : a) argv.push_back(s.c_str());
  platform::Options o;
  std::string err;
  // EXPECT is used instead of ASSERT because gtest's ASSERT cannot return from a constructor.
  EXPECT_TRUE(platform::parse_options(int(argv.size()), argv.data(), o, err)) << err;
  EXPECT_TRUE(platform::init(o, err)) << err;
  EXPECT_TRUE(platform::display_open({"zubroll", 512, 400, false, 1, false}, err)) << err;
  platform::clear_answers();
  ResetGameGlobals();
  AutoplayReset();
  form = std::make_unique<TMainZubForm>();
  form->FormCreate(args);
}

HeadlessForm::~HeadlessForm() {
  // Tests may already have called FormClose themselves, and this check keeps it from running
  // twice.
  if (form && !form->Closed) form->FormClose();
  form.reset();
  ResetGameGlobals();
  // Switched off because scenarios turn the demo player on, and the next test must start without
  // it.
  AutoplayEnabled = false;
  platform::clear_answers();
  platform::display_close();
  platform::shutdown();
}

void HeadlessForm::Frames(int n) {
  for (int i = 0; i < n && !form->Closed; ++i) form->RunOneLoopPass();
}

int HeadlessForm::Until(const std::function<bool()>& done, int limit) {
  // Counting from 1 makes the result the number of passes taken; done holding after the third pass
  // returns 3.
  for (int i = 1; i <= limit && !form->Closed; ++i) {
    form->RunOneLoopPass();
    if (done()) return i;
  }
  return -1;
}

bool HeadlessForm::RunUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !form->Closed; ++i) {
    if (done()) return true;
    form->RunOneLoopPass();
  }
  // The final check covers a pass at the limit that made done hold; with a limit of 0, only done
  // is evaluated.
  return done();
}

}  // namespace zubroll::test

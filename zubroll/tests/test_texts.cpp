/*
 * Checks how the UI texts are loaded from Zrdata.res in a given folder: each loader falls back to
 * built-in texts when the file or a key is absent, and a value found in the file replaces only its
 * own field. The INI reader is also tested on its own for case-insensitive lookup,
 * first-duplicate-wins, a value length cap, trimmed spaces and a leading byte-order mark. The last
 * test checks that the shipped Zrdata.res holds the listed keys, with menu captions equal to their
 * built-ins.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "zubroll/shell/texts.h"

using namespace zubroll;
using zubroll::test::TempFolder;

TEST(Texts, WithoutTheFileEveryTextIsBuiltIn) {
  // The temporary folder starts empty, so no Zrdata.res exists and every field must come from the
  // built-in texts.
  TempFolder dir;
  const TStartTexts t = LoadStartTexts(dir.path());
  EXPECT_EQ(t.AppTitle, "Zubroll DX for Windows");
  EXPECT_EQ(t.PauseTitleText, "[Pause]");
  EXPECT_EQ(t.RankTexts[4], "5th");
  ASSERT_EQ(t.MenuCaptions.size(), kMenuCaptionKeys.size());
  for (size_t i = 0; i < t.MenuCaptions.size(); ++i) EXPECT_EQ(t.MenuCaptions[i].second, kMenuCaptionKeys[i].builtin);
  // The index picks the level named in the question: 1 gives the Normal message and 0 the Easy
  // one.
  EXPECT_EQ(LoadEraseTexts(dir.path(), 1).Question,
            "Are you sure You want to erase High Scores of  \"Normal Level\"?");
  EXPECT_EQ(LoadEraseTexts(dir.path(), 0).Caption, "ERASE HIGHSCORE");
  EXPECT_EQ(LoadHiFormTexts(dir.path()).Omedeto, "You've earned a high score!");
  EXPECT_EQ(LoadVolFormTexts(dir.path()).DilgCaption, "Sound Setting");
  EXPECT_EQ(LoadReplayBrowserTexts(dir.path()).Filter, "Replay File (*.RPY)|*.RPY");
}

TEST(Texts, OnlyTheGivenKeyChanges) {
  TempFolder dir;
  // Only the first menu caption is given in the file; the other captions and unrelated texts such
  // as AppTitle must stay built in.
  ASSERT_TRUE(test::WriteFile(dir.path() + "Zrdata.res", "[FILEMENU]\nMenuCaption=&Fichier\n"));
  const TStartTexts t = LoadStartTexts(dir.path());
  EXPECT_EQ(t.MenuCaptions[0].first, "FileMenu");
  EXPECT_EQ(t.MenuCaptions[0].second, "&Fichier");
  for (size_t i = 1; i < t.MenuCaptions.size(); ++i) EXPECT_EQ(t.MenuCaptions[i].second, kMenuCaptionKeys[i].builtin);
  EXPECT_EQ(t.AppTitle, "Zubroll DX for Windows");
}

TEST(Texts, CaptionRulesErrorEmptyAndDefaults) {
  TempFolder dir;
  // The file mixes CRLF and LF line ends and includes a comment line and spaces around "=", so the
  // parser must accept all of these.
  ASSERT_TRUE(test::WriteFile(dir.path() + "Zrdata.res",
                              "; comment\n[misc]\r\nappname = ERROR\r\nTITLEBARPAUSE=\r\nPREVIEWNOSTAGE=\r\n"
                              "[HSCRHEADER]\n1st=Top\n2nd=\n[HISCRDILG]\nHiMessag01Font=Arial\nEASYLEVEL=\n"
                              "[ERASEHSC]\nDilgCaption=\"Quoted\"\nHardMessage=Sure?\n"));
  const TStartTexts t = LoadStartTexts(dir.path());
  EXPECT_EQ(t.AppTitle, "Zubroll DX for Windows");  // "ERROR" keeps the built-in text
  EXPECT_EQ(t.PauseTitleText, "");                  // an empty caption replaces it
  EXPECT_EQ(t.RankTexts[0], "Top");
  EXPECT_EQ(t.RankTexts[1], "");
  EXPECT_EQ(t.RankTexts[2], "3rd");
  const THiFormTexts h = LoadHiFormTexts(dir.path());
  EXPECT_EQ(h.OmedetoFont, "Arial");
  EXPECT_EQ(h.Omedeto, "You've earned a high score!");  // the font key changes only the font
  // An empty EASYLEVEL value clears the easy name, while NORMAL, absent from the file, stays built
  // in.
  EXPECT_EQ(h.LevelNames[0], "");
  EXPECT_EQ(h.LevelNames[1], "NORMAL");
  // The empty PREVIEWNOSTAGE key in [misc] gives an empty text here too.
  EXPECT_EQ(LoadReplayBrowserTexts(dir.path()).NoStage, "");
  const TEraseTexts e = LoadEraseTexts(dir.path(), 2);
  // Double quotes around a value are removed.
  EXPECT_EQ(e.Caption, "Quoted");
  // Index 2 reads HardMessage.
  EXPECT_EQ(e.Question, "Sure?");
  EXPECT_EQ(LoadEraseTexts(dir.path(), 0).Question,
            "Are you sure You want to erase High Scores of \"Easy Level\"?");
}

TEST(Texts, IniReaderLimitsAndFirstKeyWins) {
  TIniFile ini;
  // Section A holds k twice, a 2000-character value and a line without "="; section B pads key and
  // value with spaces.
  ini.Parse("[A]\nk=first\nk=second\nlong=" + std::string(2000, 'x') + "\nnoequals\n[B]\nk = b \n");
  // Section and key match regardless of case, and the first k wins over the later one.
  EXPECT_EQ(ini.ReadString("a", "K", "d"), "first");
  // Values longer than the cap keep only 1023 characters.
  EXPECT_EQ(ini.ReadString("A", "long", "").size(), 1023u);
  // Spaces around the key and the value are trimmed.
  EXPECT_EQ(ini.ReadString("B", "k", ""), "b");
  // A missing section returns the given default.
  EXPECT_EQ(ini.ReadString("C", "k", "def"), "def");
  ini.Parse("\xEF\xBB\xBF[MISC]\nAPPNAME=Marked\n");  // a byte-order mark before the first section
  EXPECT_EQ(ini.ReadString("MISC", "APPNAME", ""), "Marked");
}

TEST(Texts, ShippedExampleHoldsEveryKey) {
  TIniFile ini;
  // ZUBROLL_SOURCE_DIR is joined with the file name at compile time by string literal
  // concatenation.
  ASSERT_TRUE(ini.Load(ZUBROLL_SOURCE_DIR "/Zrdata.res"));
  std::string v;
  for (const auto& k : kMenuCaptionKeys) {
    // This overload reports whether the key exists and writes its value into v.
    ASSERT_TRUE(ini.ReadString(k.section, k.key, v)) << k.section << " " << k.key;
    EXPECT_EQ(v, k.builtin);
  }
  for (const char* key : {"APPNAME", "TITLEBARPAUSE", "PREVIEWFILTER", "PREVIEWCAPTION", "PREVIEWTITLE", "PREVIEWNOSTAGE",
                          "REPLAYERRORCAPTION", "REPLAYDAMAGED"})
    EXPECT_TRUE(ini.ReadString("MISC", key, v)) << key;
  EXPECT_EQ(ini.ReadString("ERASEHSC", "NormalMessage", ""),
            "Are you sure You want to erase High Scores of  \"Normal Level\"?");
  for (const char* key : {"DilgCaption", "DilgCaptionFont", "HiMessag01", "HiMessag01Font", "HiMessag02",
                          "HiMessag02Font", "HiMessag03", "HiMessag03Font", "HiMessag04", "HiMessag04Font",
                          "EASYLEVEL", "NORMALLEVEL", "HARDLEVEL", "1st", "5th"})
    EXPECT_TRUE(ini.ReadString("HISCRDILG", key, v)) << key;
  for (const char* key : {"DilgCaption", "DilgCaptionFont", "Caption01", "Caption01Font", "Caption02", "Caption02Font"})
    EXPECT_TRUE(ini.ReadString("SOUNDDILG", key, v)) << key;
  // The third rank header in the shipped file equals its built-in text.
  EXPECT_EQ(ini.ReadString("HSCRHEADER", "3rd", ""), "3rd");
}

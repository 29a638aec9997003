// Menu model, and the forms' headless answers (no window: every dialog takes
// its answer from the queue or its default).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/forms/file_dialog.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/menubar.h"
#include "platform/forms/message_box.h"
#include "platform/msgbox.h"

using namespace platform;
using namespace platform::forms;

namespace {

// A menu shaped like the egg game's: nested submenus, separators, a hidden
// item with a shortcut, disabled entries.
struct GameMenu : ::testing::Test {
  Menu menu;
  std::vector<std::string> ran;

  void SetUp() override {
    // The answer queue outlives a single test, so it is emptied first; an answer left over from an
    // earlier test would otherwise answer a dialog here.
    clear_answers();
    MenuItem& file = menu.add("FileMenu", "&File");
    MenuItem& start = file.add("GameStart", "&New Game");
    item(start, "EasyItem", "&Easy", {Key::F1});
    item(start, "NormalItem", "&Normal", {Key::F2});
    item(file, "ContinuItem", "&Continue", {Key::F4});
    // This separator gets a name only so that a click on "N1" can show that a separator is never a
    // command; the other separators stay unnamed, which is why find("") must still return null.
    file.add_separator().name = "N1";
    MenuItem& sel = file.add("SelectStart", "&Select Stage");
    // Shortcut fields go key, shift, ctrl, alt, as the text cases below show ({Key::B, false,
    // true} reads "Ctrl+B"). So this is Shift+F1: it shares F1 with EasyItem, and only the
    // modifier tells them apart.
    item(sel, "EasySelItem", "&Easy", {Key::F1, true});
    item(file, "PauseItem", "&Pause");
    item(file, "ExitItem", "E&xit");
    MenuItem& opt = menu.add("OptionMenu", "&Option");
    // item returns the new entry by reference, so a flag such as checked or visible can be set on
    // the same line.
    item(opt, "SFXOptionItem", "&Sound Effects").checked = true;
    MenuItem& adv = opt.add("N6", "&Advanced Option");
    // Hidden, yet it carries Ctrl+B; the shortcut test uses it to show that hiding an item leaves
    // its shortcut working.
    item(adv, "Btitem", "???", {Key::B, false, true}).visible = false;
    item(adv, "NoWaitItem", "&No Wait");
    // Both submenus hold an item that is itself enabled and visible, so the click and shortcut
    // tests can show that the parent's state alone blocks it.
    MenuItem& hidden_sub = opt.add("HiddenSub", "Hidden");
    hidden_sub.visible = false;
    item(hidden_sub, "InHidden", "In hidden");
    MenuItem& off_sub = opt.add("OffSub", "Off");
    off_sub.enabled = false;
    // F9 sits on an enabled item inside the disabled submenu; pressing it must do nothing.
    item(off_sub, "InOff", "In off", {Key::F9});
    item(opt, "OffItem", "Off item", {Key::F7}).enabled = false;
  }
  // Adds a child to parent and wires its click to record the item's name in ran. The name is
  // captured by value because the argument may be a temporary that is gone once SetUp returns.
  // Capturing this is fine because the menu is a member of the same fixture.
  MenuItem& item(MenuItem& parent, const std::string& name, const std::string& caption, Shortcut sc = {}) {
    MenuItem& it = parent.add(name, caption, sc);
    it.on_click = [this, name] { ran.push_back(name); };
    return it;
  }
};

TEST_F(GameMenu, FindsItemsAtAnyDepth) {
  ASSERT_NE(menu.find("EasyItem"), nullptr);
  EXPECT_EQ(menu.find("EasyItem")->caption, "&Easy");
  EXPECT_EQ(menu.find("Btitem")->shortcut.key, Key::B);
  // find hands back the very object the root owns, not a copy, so a change made through it changes
  // the menu.
  EXPECT_EQ(menu.find("FileMenu"), menu.root.items[0].get());
  EXPECT_EQ(menu.find("NoSuchItem"), nullptr);
  EXPECT_EQ(menu.find(""), nullptr);  // unnamed separators are not found by ""
}

TEST_F(GameMenu, ClickHonoursKindEnabledAndVisible) {
  // Each case checks that can_click and click agree, and that the handler ran exactly once when
  // they say yes and never when they say no.
  struct Case { const char* name; bool runs; } cases[] = {
      {"EasyItem", true},      // nested two deep, enabled
      {"ExitItem", true},
      {"Btitem", false},       // hidden item: not clickable (its shortcut still works)
      {"InHidden", false},     // inside a hidden submenu
      {"InOff", false},        // inside a disabled submenu
      {"OffItem", false},      // disabled item
      {"GameStart", false},    // a submenu is not a command
      {"N1", false},           // a separator
      {"Nothing", false},      // unknown
  };
  for (const Case& c : cases) {
    // ran is cleared on each pass, so the size check counts only this case's click.
    ran.clear();
    EXPECT_EQ(menu.can_click(c.name), c.runs) << c.name;
    EXPECT_EQ(menu.click(c.name), c.runs) << c.name;
    EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.name;
    if (c.runs) {
      EXPECT_EQ(ran[0], c.name);
    }
  }
}

TEST_F(GameMenu, ShortcutsMatchModifiersAndKeepWorkingWhenHidden) {
  // A null runs means the key must not be taken and no handler may run.
  struct Case { Shortcut sc; const char* runs; } cases[] = {
      {{Key::F1}, "EasyItem"},
      {{Key::F1, true}, "EasySelItem"},        // Shift+F1 is another item
      {{Key::B, false, true}, "Btitem"},       // hidden item keeps Ctrl+B
      {{Key::B}, nullptr},                     // plain B is no shortcut
      {{Key::F7}, nullptr},                    // disabled item
      {{Key::F9}, nullptr},                    // enabled item in a disabled submenu
      {{Key::F1, false, false, true}, nullptr},  // Alt+F1
      {{Key::None}, nullptr},
  };
  for (const Case& c : cases) {
    ran.clear();
    // handle_shortcut reports whether some item took the key, so hit must be true exactly when a
    // name is expected.
    const bool hit = menu.handle_shortcut(c.sc.key, c.sc.shift, c.sc.ctrl, c.sc.alt);
    // text() labels the failing case in readable form, for example "Shift+F1".
    EXPECT_EQ(hit, c.runs != nullptr) << c.sc.text();
    if (c.runs) {
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_EQ(ran[0], c.runs);
    } else {
      EXPECT_TRUE(ran.empty()) << c.sc.text();
    }
  }
  // Disabling the parent menu blocks its items' shortcuts, as during play.
  menu.find("GameStart")->enabled = false;
  // F1 belonged to EasyItem under GameStart; Shift+F1's item lives under SelectStart and stays
  // reachable. shortcut_item also returns null, so even the lookup, not only the run, respects the
  // parent's state.
  EXPECT_FALSE(menu.handle_shortcut(Key::F1, false, false, false));
  EXPECT_EQ(menu.shortcut_item(Key::F1, false, false, false), nullptr);
}

TEST_F(GameMenu, MenuBarRoutesCommandsAndShortcutKeys) {
  // MenuBar is used only through static calls, so the attached menu is global state until the
  // detach at the end of the test.
  MenuBar::attach(menu);
  Event ev;
  ev.type = EventType::MenuCommand;
  // A MenuCommand event names its item in text.
  ev.text = "PauseItem";
  EXPECT_TRUE(MenuBar::handle_event(ev));
  ev.text = "OffItem";                      // disabled: used up, not run
  // The disabled item's command is still taken (true), so it never reaches the game; yet it runs
  // nothing, as the final ran check shows.
  EXPECT_TRUE(MenuBar::handle_event(ev));
  Event key;
  key.type = EventType::KeyDown;
  key.key = Key::F4;
  // F4 is ContinuItem's shortcut, so the key is taken and the item runs.
  EXPECT_TRUE(MenuBar::handle_event(key));
  key.repeat = true;                        // auto-repeat does not run it again
  EXPECT_FALSE(MenuBar::handle_event(key));
  key.repeat = false;
  key.key = Key::P;
  EXPECT_FALSE(MenuBar::handle_event(key));  // the game's own key
  // With routing off, matching keys pass through to the game untouched.
  MenuBar::set_route_shortcuts(false);
  key.key = Key::F4;
  EXPECT_FALSE(MenuBar::handle_event(key));
  MenuBar::set_route_shortcuts(true);
  // ran now holds exactly the routed command and the F4 shortcut, in that order. The disabled
  // item, the repeat, the game's own key and the unrouted F4 added nothing.
  EXPECT_EQ(MenuBar::dispatch(), 0);        // nothing clicked on a bar headless
  EXPECT_EQ(ran, (std::vector<std::string>{"PauseItem", "ContinuItem"}));
  MenuBar::detach();
  // After detach the same command event is no longer taken.
  EXPECT_FALSE(MenuBar::handle_event(ev));
}

TEST(MenuCaption, PlainCaptionAndAccelerator) {
  // plain is the caption without its markers, accel the lower-case accelerator or 0, and index its
  // position in plain. Example: "Fish && &Chips" becomes "Fish & Chips", and 'C' lands at index 7.
  // In "A&&&B", "&&" gives a literal '&' and the next '&' marks B, at index 2. A lone '&' at the
  // end is dropped and marks nothing.
  struct Case { const char* caption; const char* plain; char accel; int index; } cases[] = {
      {"&File", "File", 'f', 0},
      {"E&xit", "Exit", 'x', 1},
      {"BG&M", "BGM", 'm', 2},
      {"Open &Replay File...", "Open Replay File...", 'r', 5},
      {"Don't use MMTimer", "Don't use MMTimer", 0, -1},
      {"???", "???", 0, -1},
      {"&&Save", "&Save", 0, -1},
      {"Fish && &Chips", "Fish & Chips", 'c', 7},
      {"A&&&B", "A&B", 'b', 2},
      {"Trailing&", "Trailing", 0, -1},
      {"", "", 0, -1},
  };
  for (const Case& c : cases) {
    // A free-standing MenuItem is enough: caption parsing depends only on the caption string.
    MenuItem it;
    it.caption = c.caption;
    EXPECT_EQ(it.plain_caption(), c.plain) << c.caption;
    EXPECT_EQ(it.accelerator(), c.accel) << c.caption;
    EXPECT_EQ(it.accelerator_index(), c.index) << c.caption;
  }
  MenuItem sep;
  // A caption of "-" alone is what makes an item a separator.
  sep.caption = "-";
  EXPECT_TRUE(sep.is_separator());
}

TEST(MenuShortcut, Text) {
  // Modifiers come in the order Shift, Ctrl, Alt, each followed by "+". Some keys use short names:
  // Return shows as "Enter", Delete as "Del" and Num5 as "5". Key::None gives an empty string.
  struct Case { Shortcut sc; const char* text; } cases[] = {
      {{Key::F1}, "F1"},
      {{Key::F1, true}, "Shift+F1"},
      {{Key::B, false, true}, "Ctrl+B"},
      {{Key::F10}, "F10"},
      {{Key::A, true, true}, "Shift+Ctrl+A"},
      {{Key::Return, false, false, true}, "Alt+Enter"},
      {{Key::Delete}, "Del"},
      {{Key::Num5, false, true}, "Ctrl+5"},
      {{Key::None}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sc.text(), c.text);
}

// ---- Forms ---------------------------------------------------------------

// The name-entry dialog's shape: an edit box of at most 16 characters and an
// OK button enabled only while the name is not empty.
struct NameForm : ::testing::Test {
  Form form{"Congratulations!", 232, 122};
  // name and ok point at controls owned by form; they are valid only after SetUp has added them.
  Edit* name = nullptr;
  Button* ok = nullptr;
  // Counts on_change calls, so a test can show that one edit is reported once.
  int changes = 0;
  void SetUp() override {
    clear_answers();
    form.add<StaticText>("Omedeto", 16, 8, 199, 20).caption = "You've earned a high score!";
    name = &form.add<Edit>("HiName", 12, 92, 133, 21);
    name->max_length = 16;
    ok = &form.add<Button>("OkBtn", 152, 92, 73, 21);
    ok->caption = "OK";
    ok->is_default = true;
    // Clicking OK closes the modal loop with Ok, and no handler is needed for that.
    ok->modal_result = ModalResult::Ok;
    // OK starts disabled. on_change turns it on only once the text is non-empty, so an "ok" answer
    // on an empty name cannot close the form with Ok.
    ok->enabled = false;
    name->on_change = [this] {
      ++changes;
      ok->enabled = !name->text().empty();
    };
  }
};

TEST_F(NameForm, AnsweredTextIsCutToTheLengthLimitThenOk) {
  // Text that names no control goes into the edit box. The 26 letters are cut to max_length 16,
  // giving A through P, and the form then closes with Ok.
  push_answer("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(form.show_modal(), ModalResult::Ok);
  EXPECT_EQ(name->text(), "ABCDEFGHIJKLMNOP");
  // The whole answer arrives as one text change, so the handler ran once.
  EXPECT_EQ(changes, 1);
  // Once show_modal returns, the form is no longer showing.
  EXPECT_FALSE(form.showing());
}

TEST_F(NameForm, LengthLimitCountsCharactersNotBytes) {
  // The three leading characters plus 13 letters make 16 characters, though they take more than 16
  // bytes.
  push_answer("\xC3\x84\xC3\x96\xC3\x9C" "abcdefghijklmnopq");  // ÄÖÜ + 17 letters
  EXPECT_EQ(form.show_modal(), ModalResult::Ok);
  EXPECT_EQ(utf8_length(name->text()), 16u);
  EXPECT_EQ(name->text(), "\xC3\x84\xC3\x96\xC3\x9C" "abcdefghijklm");
}

TEST_F(NameForm, NoAnswerIsCancelAndOkOnAnEmptyNameCannotBePressed) {
  // With nothing queued, the form closes as Cancel and the text stays empty.
  EXPECT_EQ(form.show_modal(), ModalResult::Cancel);
  EXPECT_EQ(name->text(), "");
  push_answer("ok");  // the OK button is disabled while the name is empty
  // The same form is shown a second time. Its "ok" hits a disabled button, so the result is still
  // Cancel.
  EXPECT_EQ(form.show_modal(), ModalResult::Cancel);
}

TEST_F(NameForm, SetTextAppliesTheLimitAndReportsChangesOnce) {
  // set_text applies max_length before comparing with the current text: 20 digits become 16.
  name->set_text("12345678901234567890");
  EXPECT_EQ(name->text(), "1234567890123456");
  // Cut to 16, the second text equals the current one, so on_change does not fire again.
  name->set_text("12345678901234567890");  // same text after the cut: no change
  EXPECT_EQ(changes, 1);
  // The single reported change ran the handler, which enabled OK.
  EXPECT_TRUE(ok->enabled);
}

// The volume dialog's shape: two track bars, OK (default) and Cancel.
struct VolumeForm : ::testing::Test {
  Form form{"Sound Setting", 225, 136};
  TrackBar* sfx = nullptr;
  TrackBar* bgm = nullptr;
  std::vector<std::string> log;
  void SetUp() override {
    clear_answers();
    sfx = &form.add<TrackBar>("SFXBar", 72, 8, 150, 45);
    bgm = &form.add<TrackBar>("BGMBar", 72, 56, 150, 45);
    for (TrackBar* t : {sfx, bgm}) {
      // The range and the start position are set before on_change is installed, so SetUp leaves
      // the log empty.
      t->set_range(-9, 0);
      t->set_position(-3);
      // t is captured by value (a pointer), so each bar's handler updates its own selection, from
      // min to the new position, and logs "name=position".
      t->on_change = [this, t] {
        t->set_selection(t->min(), t->position());
        log.push_back(t->name + "=" + std::to_string(t->position()));
      };
    }
    auto& ok = form.add<Button>("OkBtn", 144, 108, 75, 25);
    ok.caption = "OK";
    ok.is_default = true;
    // OK has no modal_result; its handler closes the form with Ok itself, after logging.
    ok.on_click = [this] {
      log.push_back("ok");
      form.close(ModalResult::Ok);
    };
    auto& cancel = form.add<Button>("CancelBtn", 56, 108, 75, 25);
    cancel.caption = "Cancel";
    // cancel marks this button as the one run when the dialog is dismissed: on the "cancel"
    // answer, on no answer, and on Escape in the windowed test.
    cancel.cancel = true;
    cancel.modal_result = ModalResult::Cancel;
    cancel.on_click = [this] { log.push_back("cancel"); };
  }
};

TEST_F(VolumeForm, NamedValuesMoveTheBarsThenOk) {
  // Each "name=value" pair sets that bar, in order, and the default OK button then ends the
  // dialog. -20 is clamped to -9, which is why the log reads "BGMBar=-9".
  push_answer("SFXBar=-5;BGMBar=-20");
  EXPECT_EQ(form.show_modal(), ModalResult::Ok);
  EXPECT_EQ(sfx->position(), -5);
  EXPECT_EQ(bgm->position(), -9);  // clamped to the range
  // The handler set the selection from min (-9) to the clamped position (-9).
  EXPECT_EQ(bgm->sel_start(), -9);
  EXPECT_EQ(bgm->sel_end(), -9);
  EXPECT_EQ(log, (std::vector<std::string>{"SFXBar=-5", "BGMBar=-9", "ok"}));
}

TEST_F(VolumeForm, CancelAndNoAnswerRunTheCancelButton) {
  // Both paths, the explicit "cancel" and an empty queue, must run the cancel handler exactly once
  // and return Cancel.
  for (bool answered : {true, false}) {
    log.clear();
    if (answered) push_answer("cancel");
    EXPECT_EQ(form.show_modal(), ModalResult::Cancel);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  }
}

TEST_F(VolumeForm, TextThatNamesNoControlIsNotUnderstood) {
  push_answer("Volume=3");  // no such control, and no edit box to take it
  // Both answers are taken in one show_modal: the first is ignored, and "ok" then closes the form.
  push_answer("ok");
  EXPECT_EQ(form.show_modal(), ModalResult::Ok);
  EXPECT_EQ(sfx->position(), -3);
}

TEST(TrackBarModel, RangePositionSelectionAndGeometry) {
  TrackBar t;
  t.left = 72;
  t.width = 150;
  int changes = 0;
  t.on_change = [&] { ++changes; };
  // The bounds are swapped into order. The default position 0 already lies inside -9..0.
  t.set_range(0, -9);  // reversed: put in order
  EXPECT_EQ(t.min(), -9);
  EXPECT_EQ(t.max(), 0);
  EXPECT_EQ(t.position(), 0);
  t.set_position(5);  // clamped to 0: unchanged, no event
  EXPECT_EQ(changes, 0);
  t.set_position(-4);
  // Setting the same position twice reports only one change.
  t.set_position(-4);
  EXPECT_EQ(changes, 1);
  // Both ends are clamped into the range and ordered: (0, -20) becomes -9..0.
  t.set_selection(0, -20);
  EXPECT_EQ(t.sel_start(), -9);
  EXPECT_EQ(t.sel_end(), 0);
  // Every position's tick maps back to it; the ends sit inside the control.
  for (int p = -9; p <= 0; ++p) EXPECT_EQ(t.position_at(t.x_of(p)), p);
  EXPECT_GT(t.x_of(-9), t.left);
  EXPECT_LT(t.x_of(0), t.left + t.width);
  EXPECT_LT(t.x_of(-9), t.x_of(-8));
  // An x left of the track clamps to min, and a far-right x clamps to max.
  EXPECT_EQ(t.position_at(0), -9);
  EXPECT_EQ(t.position_at(10000), 0);
  TrackBar flat;  // an empty range never divides by zero
  flat.width = 100;
  flat.set_range(3, 3);
  EXPECT_EQ(flat.position_at(50), 3);
  // A position outside the one-value range maps to the same x as the value itself.
  EXPECT_EQ(flat.x_of(3), flat.x_of(7));
}

TEST(ButtonModel, ModalResultFirstThenHandlerMayChangeIt) {
  Form f("Test", 100, 100);
  auto& b = f.add<Button>("B", 0, 0, 75, 23);
  // click writes the button's modal_result to the form first. The handler therefore sees Yes, and
  // its close(No) replaces it.
  b.modal_result = ModalResult::Yes;
  b.on_click = [&] { EXPECT_EQ(f.modal_result, ModalResult::Yes); f.close(ModalResult::No); };
  EXPECT_TRUE(b.click());
  EXPECT_EQ(f.modal_result, ModalResult::No);
  b.enabled = false;
  f.modal_result = ModalResult::None;
  // A disabled button's click returns false and leaves the form's result untouched.
  EXPECT_FALSE(b.click());
  EXPECT_EQ(f.modal_result, ModalResult::None);
}

TEST(MessageBoxHeadless, DefaultsAndAnswers) {
  // Without an answer, each button set falls back to its default: Ok, No or Cancel. An answer that
  // names no button, such as "maybe", also gives the default.
  struct Case { MsgButtons buttons; const char* answer; MsgResult want; } cases[] = {
      {MsgButtons::Ok, nullptr, MsgResult::Ok},
      {MsgButtons::YesNo, nullptr, MsgResult::No},
      {MsgButtons::YesNo, "yes", MsgResult::Yes},
      {MsgButtons::YesNo, "maybe", MsgResult::No},
      {MsgButtons::OkCancel, nullptr, MsgResult::Cancel},
      {MsgButtons::OkCancel, "ok", MsgResult::Ok},
  };
  for (const Case& c : cases) {
    // Cleared per case, so an answer the box did not use cannot leak into the next case.
    clear_answers();
    if (c.answer) push_answer(c.answer);
    EXPECT_EQ(show_message_box("ERASE HIGHSCORE", "Are you sure?", c.buttons, MsgIcon::Warning), c.want)
        << (c.answer ? c.answer : "(none)");
  }
  // Installed as the platform's handler, platform::message_box answers the same way.
  install_message_box();
  clear_answers();
  push_answer("yes");
  EXPECT_EQ(message_box("Q", "Sure?", MsgButtons::YesNo, MsgIcon::Question), MsgResult::Yes);
  EXPECT_EQ(message_box("Q", "Sure?", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
  // Removing the handler keeps later tests from reaching the forms through message_box.
  set_message_box_handler(nullptr);
}

// ---- File dialogs ----------------------------------------------------------

TEST(FileFilter, ParseAndMatch) {
  // A filter string alternates a description and its patterns, separated by '|'.
  auto one = parse_filter("Stage File (*.EGG)|*.EGG");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].description, "Stage File (*.EGG)");
  EXPECT_EQ(one[0].patterns, (std::vector<std::string>{"*.EGG"}));
  // "; " splits patterns, with the spaces dropped. The trailing "Dangling" has no pattern part and
  // is discarded, which leaves two filters.
  auto two = parse_filter("Pictures|*.bmp; *.png|All|*.*|Dangling");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].patterns, (std::vector<std::string>{"*.bmp", "*.png"}));
  EXPECT_EQ(parse_filter("").size(), 1u);  // no filter lists every file
  EXPECT_TRUE(match_filter("anything", parse_filter("")[0]));

  // Matching ignores case ("edit.egg" against "*.EGG") and must cover the whole name ("x.RPY.bak"
  // fails). '?' is exactly one character, so "bc.egg" fails "?bc.*", and "*.*" still matches
  // "README", which has no dot.
  struct Case { const char* name; const char* pattern; bool match; } cases[] = {
      {"EDIT.EGG", "*.EGG", true},     {"edit.egg", "*.EGG", true},  {"NORMAL.EGS", "*.EGG", false},
      {"NORMAL03.RPY", "*.RPY", true}, {"x.RPY.bak", "*.RPY", false}, {"README", "*.*", true},
      {"abc.egg", "?bc.*", true},      {"bc.egg", "?bc.*", false},    {"a.egg", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(match_pattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileFilter, DefaultExtension) {
  // The extension is added only when the name has none, and an existing one is kept even if it
  // differs. A dot in a directory part does not count. A leading dot in ext is not doubled. An
  // empty ext or an empty name leaves the name as it is.
  struct Case { const char* name; const char* ext; const char* out; } cases[] = {
      {"MyStage", "EGG", "MyStage.EGG"}, {"MyStage.egg", "EGG", "MyStage.egg"}, {"notes.txt", "EGG", "notes.txt"},
      {"dir.d/name", "EGG", "dir.d/name.EGG"}, {"name", ".RPY", "name.RPY"}, {"name", "", "name"}, {"", "EGG", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_default_ext(c.name, c.ext), c.out) << c.name;
}

struct StageFolder : ::testing::Test {
  std::string dir;
  FileDialog dlg;
  void SetUp() override {
    clear_answers();
    // mkdtemp fills in the X's in tmpl in place and creates a fresh directory. The trailing '/'
    // lets file names be appended directly.
    char tmpl[] = "/tmp/forms-test-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    // A lower-case stage file and a file with no extension, for the case-insensitive and
    // no-extension lookups.
    std::ofstream(dir + "edit.egg") << "x";
    std::ofstream(dir + "NOTES") << "x";
    dlg.filter = "Stage File (*.EGG)|*.EGG";
    dlg.default_ext = "EGG";
    dlg.initial_dir = dir;
    // Routes the save dialog's overwrite question through the same answer queue.
    install_message_box();
  }
  void TearDown() override {
    set_message_box_handler(nullptr);
    // Resets the global handler and removes the temporary directory with everything in it.
    std::system(("rm -rf '" + dir + "'").c_str());
  }
};

TEST_F(StageFolder, SaveAddsTheDefaultExtension) {
  dlg.kind = FileDialogKind::Save;
  dlg.title = "Save Stage File";
  // A bare name is taken relative to initial_dir and gets default_ext.
  push_answer("MyStage");
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.file_name, dir + "MyStage.EGG");
}

TEST_F(StageFolder, OpenFindsNamesIgnoringCaseAndRefusesMissingFiles) {
  dlg.title = "Select Stage File";
  // "EDIT" plus EGG matches edit.egg without regard to case. file_name gets the spelling found on
  // disk.
  push_answer("EDIT");
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.file_name, dir + "edit.egg");
  push_answer("NOTES");  // no NOTES.EGG, but a file without extension of that name
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.file_name, dir + "NOTES");
  dlg.file_name = "unchanged";
  push_answer("missing");
  // A refused name returns false and leaves file_name as it was.
  EXPECT_FALSE(dlg.execute());
  EXPECT_EQ(dlg.file_name, "unchanged");
  push_answer(dir + "edit.egg");  // absolute paths are taken as they are
  EXPECT_TRUE(dlg.execute());
}

TEST_F(StageFolder, SaveOverAnExistingFileAsksAndNoIsTheDefault) {
  dlg.kind = FileDialogKind::Save;
  // edit.egg exists, so saving asks first. With no answer queued, the question gives No and
  // execute returns false.
  push_answer("edit");
  EXPECT_FALSE(dlg.execute());  // the question gets no answer: No
  push_answer("edit");
  // The answers are taken in order: the name first, then "yes" to the overwrite question.
  push_answer("yes");
  ASSERT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.file_name, dir + "edit.egg");
  // With the prompt off, an existing file is replaced without asking.
  dlg.overwrite_prompt = false;
  push_answer("edit");
  EXPECT_TRUE(dlg.execute());
}

TEST_F(StageFolder, CancelAndNoAnswerAndBadNames) {
  // A cancel, a wildcard pattern, a path into a folder that does not exist, and "." each make
  // execute return false.
  const char* refused[] = {"cancel", "*.EGG", "nofolder/x", "."};
  for (const char* a : refused) {
    push_answer(a);
    EXPECT_FALSE(dlg.execute()) << a;
  }
  EXPECT_FALSE(dlg.execute());  // nothing queued
  dlg.file_name = "edit.egg";
  // file_name is preset as a bare name, and "ok" resolves it against initial_dir.
  push_answer("ok");            // "ok" takes the proposed name
  EXPECT_TRUE(dlg.execute());
  EXPECT_EQ(dlg.file_name, dir + "edit.egg");
}

TEST_F(StageFolder, PreviewRunsForTheChosenFile) {
  std::vector<std::string> seen;
  dlg.preview.caption = "[ Stage Preview ]";
  // The callback gets the chosen path, a picture to fill and the caption text to set. It checks
  // that the picture arrives as 128 by 128 RGB.
  dlg.preview.on_selection_change = [&](const std::string& path, PreviewPicture& pic, std::string& text) {
    seen.push_back(path);
    EXPECT_EQ(pic.width, 128);
    EXPECT_EQ(pic.rgb.size(), 128u * 128u);
    text = "EDIT.EGG";
  };
  push_answer("edit.egg");
  ASSERT_TRUE(dlg.execute());
  // The preview ran once, with the chosen file's full path.
  EXPECT_EQ(seen, (std::vector<std::string>{dir + "edit.egg"}));
}

TEST(PreviewPictureModel, IndexedAndRgbBecomeRgb) {
  PreviewPicture p;
  p.width = 2;
  p.height = 2;
  // Every pixel gets index 1. The palette is filled afterwards, so to_rgb looks colours up at
  // conversion time, and pixel 3 is then moved to index 2.
  p.fill_indexed(1);
  p.palette[1] = 0x123456;
  p.pixels[3] = 2;
  p.palette[2] = 0xFF000000u | 0xABCDEF;  // the top byte is dropped
  EXPECT_EQ(p.to_rgb(), (std::vector<uint32_t>{0x123456, 0x123456, 0x123456, 0xABCDEF}));
  p.fill_rgb(0x00FF00);
  // The RGB buffer now covers only 3 of the 4 pixels.
  p.rgb.resize(3);  // short buffers show white where pixels are missing
  EXPECT_EQ(p.to_rgb(), (std::vector<uint32_t>{0x00FF00, 0x00FF00, 0x00FF00, 0xFFFFFF}));
}

}  // namespace

// ---- With a window (SDL's dummy video driver and software renderer) -------

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/display.h"
#include "platform/display_sdl.h"
#include "platform/events.h"
#include "platform/host.h"

namespace {

// Builds a key event addressed to the display's window and pushes it onto SDL's queue. Modifiers
// travel in keysym.mod.
void push_key(SDL_Keycode sym, SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.key.keysym.mod = mod;
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = sc;
  e.key.windowID = SDL_GetWindowID(display_sdl_window());
  SDL_PushEvent(&e);
}

void push_text(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts text to the event's fixed buffer and always ends it with a null.
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  e.text.windowID = SDL_GetWindowID(display_sdl_window());
  SDL_PushEvent(&e);
}

// Moves the pointer (SDL's own state, which the forms read) and presses or
// releases the left button there.
void push_mouse(int x, int y, int down_up) {
  SDL_WarpMouseInWindow(display_sdl_window(), x, y);
  // down_up 0 only moves the pointer; a positive value presses and a negative one releases.
  if (down_up == 0) return;
  SDL_Event e{};
  e.type = down_up > 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down_up > 0 ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = 1;
  e.button.windowID = SDL_GetWindowID(display_sdl_window());
  SDL_PushEvent(&e);
}

struct Windowed : ::testing::Test {
  // A 320x200 indexed frame with every pixel set to palette index 7.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(320) * 200, 7);
  // Only entry 7 is set, in SetUp, so any pixel of the game frame reads back as 0x102030.
  uint32_t palette[256] = {};
  std::thread helper, watchdog;
  // Tells both threads to stop; TearDown sets it before joining them.
  std::atomic<bool> stop{false};

  void SetUp() override {
    clear_answers();
    Options o;
    // Scale 1 maps window pixels one to one onto frame pixels, which the pixel_at checks rely on.
    o.scale = 1;
    std::string err;
    // A machine without a usable video driver skips these tests instead of failing them.
    if (!init(o, err)) GTEST_SKIP() << err;
    if (!display_open({"forms test", 320, 200, false, 1, false}, err) || !display_sdl_renderer()) {
      // init succeeded, so it is undone before skipping.
      shutdown();
      GTEST_SKIP() << err;
    }
    palette[7] = 0x102030;
    // A dialog that never closes fails its test instead of hanging it: the
    // close request ends every modal loop.
    watchdog = std::thread([this] {
      // Waits 20 seconds in 10 ms steps, ending early on stop, then pushes a quit request every
      // 100 ms until stop.
      for (int t = 0; t < 20000 && !stop; t += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      while (!stop) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  void TearDown() override {
    // stop goes first so that a thread still sleeping leaves its loop and the joins return.
    stop = true;
    if (helper.joinable()) helper.join();
    if (watchdog.joinable()) watchdog.join();
    // MenuBar state is static and outlives the test, so the attachment, the modal-menus flag and
    // the message box handler are restored for the next test.
    MenuBar::detach();
    MenuBar::set_modal_menus(true);
    set_message_box_handler(nullptr);
    shutdown();
  }
  // One game frame: events, the bar's clicks, present.
  void frame(std::vector<Event>* seen = nullptr) {
    begin_frame();
    for (Event ev; poll_event(ev);) {
      // Events the bar takes never reach the game; seen records only the rest.
      if (MenuBar::handle_event(ev)) continue;
      if (seen) seen->push_back(ev);
    }
    // Bar commands run here, after events are polled and before the frame is presented.
    MenuBar::dispatch();
    display_present_indexed(pixels.data(), 320, 200, 320, palette);
    end_frame();
  }
  // Pushes events from another thread after `ms`, while a dialog's loop runs.
  void later(int ms, std::function<void()> fn) {
    // later assigns to helper, and assigning to a std::thread that is still joinable terminates
    // the program. A test that calls later twice joins helper in between.
    helper = std::thread([this, ms, fn] {
      // Sleeps in 10 ms steps so that stop cuts the wait short and fn is then skipped.
      for (int t = 0; t < ms && !stop; t += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!stop) fn();
    });
  }
  uint32_t pixel_at(int x, int y) {
    uint32_t px = 0;
    SDL_Rect r{x, y, 1, 1};
    // Reads one pixel as RGB888, with a pitch of 4 bytes. The mask drops the unused top byte.
    SDL_RenderReadPixels(display_sdl_renderer(), &r, SDL_PIXELFORMAT_RGB888, &px, 4);
    return px & 0xFFFFFF;
  }
};

TEST_F(Windowed, MenuBarTakesItsHeightAboveTheFrameAndClicksRunAfterTheFrame) {
  Menu menu;
  std::vector<std::string> ran;
  MenuItem& file = menu.add("FileMenu", "&File");
  file.add("NewItem", "&New").on_click = [&] { ran.push_back("NewItem"); };
  file.add("OffItem", "&Off").enabled = false;
  // With modal menus off, an open menu is handled across ordinary frames, so this test can keep
  // calling frame() while it is open.
  MenuBar::set_modal_menus(false);
  MenuBar::attach(menu);
  int w = 0, h = 0;
  SDL_GetWindowSize(display_sdl_window(), &w, &h);
  EXPECT_EQ(w, 320);
  // Attaching grows the window by the bar's 20 pixels, and the game frame starts below the bar.
  EXPECT_EQ(h, 200 + MenuBar::height());
  EXPECT_EQ(MenuBar::height(), 20);
  EXPECT_EQ(display_frame_rect().y, 20);
  frame();
  EXPECT_EQ(pixel_at(200, 5), 0xD4D0C8u);   // the bar's face colour
  EXPECT_EQ(pixel_at(200, 100), 0x102030u);  // the frame below it

  // Press on "File": the game does not see the press; the menu opens.
  std::vector<Event> seen;
  // The pointer is moved first, then pressed and released in separate frames. The extra frame
  // gives the menu time to open. (16, 10) lies on "File" inside the 20-pixel bar.
  push_mouse(16, 10, 0);
  frame(&seen);
  push_mouse(16, 10, 1);
  frame(&seen);
  push_mouse(16, 10, -1);
  frame(&seen);
  frame(&seen);
  ASSERT_TRUE(MenuBar::menu_open());
  // The bar took the press, so no MouseDown reached the game.
  for (const Event& e : seen) EXPECT_NE(e.type, EventType::MouseDown);
  // Click "New" (first row under the bar): it runs from dispatch, not in drawing.
  push_mouse(30, 30, 0);
  frame();
  push_mouse(30, 30, 1);
  frame();
  push_mouse(30, 30, -1);
  // Up to three frames are allowed for the click to run, stopping as soon as it has.
  for (int i = 0; i < 3 && ran.empty(); ++i) frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"NewItem"}));
  EXPECT_FALSE(MenuBar::menu_open());

  MenuBar::detach();
  SDL_GetWindowSize(display_sdl_window(), &w, &h);
  // Detaching shrinks the window back to the frame's height.
  EXPECT_EQ(h, 200);
}

TEST_F(Windowed, FullScreenShowsTheFrameWithoutTheBarAndKeepsTheShortcuts) {
  Menu menu;
  std::vector<std::string> ran;
  MenuItem& file = menu.add("FileMenu", "&File");
  file.add("NewItem", "&New", Shortcut{Key::F1}).on_click = [&] { ran.push_back("NewItem"); };
  MenuBar::set_modal_menus(false);
  MenuBar::attach(menu);
  frame();
  EXPECT_EQ(pixel_at(200, 5), 0xD4D0C8u);  // the bar in the window
  // In full screen the frame may sit offset inside the screen, so reads are taken relative to
  // display_frame_rect.
  display_set_mode(320, 200, true);
  frame();
  EXPECT_EQ(MenuBar::height(), 0);
  const SDL_Rect fr = display_frame_rect();
  EXPECT_EQ(pixel_at(fr.x + 200, fr.y + 5), 0x102030u);  // the frame's own top rows
  // Points at the screen edge and across the top rows must not show the bar's colour.
  for (int x : {0, fr.x + 10, fr.x + fr.w - 1})
    for (int y : {0, 5, 19}) EXPECT_NE(pixel_at(x, y), 0xD4D0C8u) << x << "," << y;
  // The shortcut still runs its command.
  push_key(SDLK_F1, SDL_SCANCODE_F1, true);
  for (int i = 0; i < 3 && ran.empty(); ++i) frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"NewItem"}));
  // Back in a window, the bar returns with its 20 pixels.
  display_set_mode(320, 200, false);
  frame();
  EXPECT_EQ(MenuBar::height(), 20);
  EXPECT_EQ(pixel_at(200, 5), 0xD4D0C8u);
  MenuBar::detach();
}

TEST_F(Windowed, OpenMenuHoldsTheGameUntilItCloses) {
  Menu menu;
  bool ran = false;
  menu.add("FileMenu", "&File").add("NewItem", "&New").on_click = [&] { ran = true; };
  // Menus are modal here, the default that TearDown restores.
  MenuBar::attach(menu);
  frame();
  push_key(SDLK_f, SDL_SCANCODE_F, true);  // no Alt: the game's key
  frame();
  EXPECT_FALSE(MenuBar::menu_open());
  push_key(SDLK_f, SDL_SCANCODE_F, true, KMOD_LALT);  // Alt+F opens "&File"
  frame();
  ASSERT_TRUE(MenuBar::menu_open());
  // The next frame's dispatch runs the menu's loop; "n" picks "&New".
  later(200, [] { push_key(SDLK_n, SDL_SCANCODE_N, true); });
  frame();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(MenuBar::menu_open());
}

TEST_F(Windowed, ArrowKeysAndEnterPickMenuItems) {
  Menu menu;
  std::vector<std::string> ran;
  MenuItem& file = menu.add("FileMenu", "&File");
  for (const char* n : {"NewItem", "OffItem", "ExitItem"})
    file.add(n, n).on_click = [&ran, n] { ran.push_back(n); };
  menu.find("OffItem")->enabled = false;
  MenuBar::attach(menu);
  frame();
  // Each case opens the menu with Alt+F, which highlights the first item. Down moves onto the
  // disabled OffItem, not past it, so Down, Down reaches ExitItem. Up from the first item wraps to
  // the last. Escape closes the menu without running anything.
  struct Case { std::vector<SDL_Keycode> keys; const char* runs; } cases[] = {
      {{SDLK_RETURN}, "NewItem"},                      // Alt+F highlights the first item
      {{SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, "ExitItem"},  // through the disabled one
      {{SDLK_UP, SDLK_RETURN}, "ExitItem"},            // wraps to the last
      {{SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE}, nullptr},  // Enter on a disabled item does nothing
  };
  for (const Case& c : cases) {
    ran.clear();
    push_key(SDLK_f, SDL_SCANCODE_F, true, KMOD_LALT);
    frame();
    ASSERT_TRUE(MenuBar::menu_open());
    // All of the case's keys are queued before the frame that runs the menu loop.
    for (SDL_Keycode k : c.keys) push_key(k, SDL_GetScancodeFromKey(k), true);
    frame();  // the menu's loop takes one key a frame until the menu closes
    EXPECT_FALSE(MenuBar::menu_open());
    if (c.runs) EXPECT_EQ(ran, (std::vector<std::string>{c.runs}));
    else EXPECT_TRUE(ran.empty());
  }
}

TEST_F(Windowed, FormTakesTypingUpToItsLimitAndEnterClicksTheDefaultButton) {
  Form f("Congratulations!", 232, 122);
  auto& name = f.add<Edit>("HiName", 12, 92, 133, 21);
  name.max_length = 16;
  auto& ok = f.add<Button>("OkBtn", 152, 92, 73, 21);
  ok.caption = "OK";
  ok.is_default = true;
  ok.enabled = false;
  ok.modal_result = ModalResult::Ok;
  int changes = 0;
  name.on_change = [&] {
    ++changes;
    ok.enabled = !name.text().empty();
  };
  int passes = 0;
  // on_idle runs on each pass of the modal loop. It types at pass 3 and presses Enter at pass 6.
  // After 300 passes it closes the form, with No if no result is set, so a stuck dialog fails the
  // Ok check rather than hanging.
  f.on_idle = [&] {
    ++passes;
    // 22 letters are typed into a box limited to 16.
    if (passes == 3) push_text("ABCDEFGHIJKLMNOPQRSTUV");
    if (passes == 6) push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    if (passes > 300) f.close(ModalResult::None == f.modal_result ? ModalResult::No : f.modal_result);
  };
  EXPECT_EQ(f.show_modal(), ModalResult::Ok);
  EXPECT_EQ(name.text(), "ABCDEFGHIJKLMNOP");
  // At least one change, since typing may be reported as one change or several.
  EXPECT_GE(changes, 1);
}

TEST_F(Windowed, TabMovesTheFocusAndSpaceClicksTheFocusedButton) {
  Form f("Tabs", 232, 122);
  auto& name = f.add<Edit>("HiName", 12, 92, 133, 21);
  auto& ok = f.add<Button>("OkBtn", 152, 92, 73, 21);
  ok.caption = "OK";
  ok.modal_result = ModalResult::Ok;
  auto& other = f.add<Button>("Other", 152, 60, 73, 21);
  other.caption = "Other";
  other.modal_result = ModalResult::No;
  // Focus follows the order the controls were added and wraps at both ends. Starting from nullptr
  // gives the first control.
  EXPECT_EQ(f.next_focus(&name, false), &ok);
  EXPECT_EQ(f.next_focus(&name, true), &other);  // wraps backwards
  EXPECT_EQ(f.next_focus(nullptr, false), &name);
  int passes = 0;
  f.on_idle = [&] {
    ++passes;
    // The typing reaches the edit box, which holds the focus as the form opens.
    if (passes == 3) push_text("Zub");
    if (passes == 5) push_key(SDLK_TAB, SDL_SCANCODE_TAB, true);   // to OK
    if (passes == 7) push_key(SDLK_TAB, SDL_SCANCODE_TAB, false);
    if (passes == 8) push_text("x");                               // no edit box has the keys now
    // Space clicks the focused OK, whose modal_result ends the dialog with Ok.
    if (passes == 10) push_key(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    if (passes > 300) f.close(ModalResult::Cancel);
  };
  EXPECT_EQ(f.show_modal(), ModalResult::Ok);
  // The "x" typed after Tab never reached the edit box.
  EXPECT_EQ(name.text(), "Zub");
  EXPECT_EQ(f.focused(), &ok);
}

TEST_F(Windowed, EscapeClicksTheCancelButtonAndTrackBarKeysMoveTheThumb) {
  Form f("Sound Setting", 225, 136);
  auto& bar = f.add<TrackBar>("SFXBar", 72, 8, 150, 45);
  bar.set_range(-9, 0);
  bar.set_position(-3);
  int changes = 0;
  bar.on_change = [&] { ++changes; };
  auto& cancel = f.add<Button>("CancelBtn", 56, 108, 75, 25);
  cancel.caption = "Cancel";
  cancel.cancel = true;
  cancel.modal_result = ModalResult::Cancel;
  bool cancelled = false;
  cancel.on_click = [&] { cancelled = true; };
  // The bar takes the focus, so End goes to it.
  f.focus(&bar);
  int passes = 0;
  f.on_idle = [&] {
    ++passes;
    // End jumps straight to the maximum, 0.
    if (passes == 3) push_key(SDLK_END, SDL_SCANCODE_END, true);
    if (passes == 5) push_key(SDLK_END, SDL_SCANCODE_END, false);
    if (passes == 8) push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    if (passes > 300) f.close(ModalResult::No);
  };
  EXPECT_EQ(f.show_modal(), ModalResult::Cancel);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(bar.position(), 0);
  // One change only: -3 to 0 in a single step, and the key-up moved nothing.
  EXPECT_EQ(changes, 1);
}

TEST_F(Windowed, FocusLostDuringADialogReachesTheGameAfterwards) {
  auto focus_event = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(display_sdl_window());
    SDL_PushEvent(&e);
  };
  // This frame polls the gained event, so the game sees the focus before the dialog opens.
  focus_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  frame();
  ASSERT_TRUE(has_focus());
  Form f("Focus", 100, 60);
  int passes = 0;
  f.on_idle = [&] {
    // The focus loss arrives while the dialog's loop owns the events. The dialog must keep it for
    // the game, which then gets it exactly once on its next frame.
    if (++passes == 3) focus_event(SDL_WINDOWEVENT_FOCUS_LOST);
    if (passes == 6) f.close(ModalResult::Ok);
  };
  EXPECT_EQ(f.show_modal(), ModalResult::Ok);
  std::vector<Event> seen;
  frame(&seen);
  int lost = 0;
  for (const Event& e : seen) lost += e.type == EventType::FocusLost;
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(has_focus());
}

TEST_F(Windowed, MessageBoxDefaultsAndLetters) {
  install_message_box();
  // Enter on a YesNo box picks its default, No.
  later(300, [] { push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true); });
  EXPECT_EQ(message_box("ERASE HIGHSCORE", "Sure?", MsgButtons::YesNo, MsgIcon::Warning), MsgResult::No);
  // helper must be joined before later can assign it again.
  helper.join();
  // The letter 'y' picks Yes.
  later(300, [] { push_key(SDLK_y, SDL_SCANCODE_Y, true); });
  EXPECT_EQ(message_box("ERASE HIGHSCORE", "Sure?", MsgButtons::YesNo, MsgIcon::Warning), MsgResult::Yes);
  helper.join();
  // Escape on an OkCancel box gives Cancel. This helper is joined by TearDown.
  later(300, [] { push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true); });
  EXPECT_EQ(message_box("Q", "Go on?", MsgButtons::OkCancel, MsgIcon::Question), MsgResult::Cancel);
}

// In the file list only the selected row is navy, with white text; the row under
// the pointer keeps black text on a pale tint. Read from the presented window when the
// keyboard moves the selection while the pointer rests on the row below it.
TEST_F(Windowed, FileListRowsKeepTheirTextReadableSelectedOrHovered) {
  char tmpl[] = "/tmp/forms-rows-XXXXXX";
  const std::string dir = std::string(mkdtemp(tmpl)) + "/";
  for (const char* n : {"A.RPY", "B.RPY", "C.RPY", "D.RPY"}) std::ofstream(dir + n) << "x";
  FileDialog d;
  d.filter = "Replay File (*.RPY)|*.RPY";
  d.initial_dir = dir;
  d.preview.caption = "[ Stage Preview ]";
  // Brightness of a 0xRRGGBB colour using the usual 299/587/114 per-thousand weights, from 0 to
  // 255.
  auto luma = [](uint32_t c) { return (299 * int(c >> 16 & 255) + 587 * int(c >> 8 & 255) + 114 * int(c & 255)) / 1000; };
  // Text pixels of a row standing out from its background (read at the row's right end).
  auto contrast = [&](int top) {
    // The background is read near the row's right end, 8 pixels below its top. Pixels in x 30..79
    // and rows top+2..top+14 count when their brightness differs from it by 100 or more; black
    // text on white, for example, differs by 255.
    const uint32_t bg = pixel_at(290, top + 8);
    int strong = 0;
    for (int y = top + 2; y < top + 15; ++y)
      for (int x = 30; x < 80; ++x) strong += std::abs(luma(pixel_at(x, y)) - luma(bg)) >= 100;
    return std::make_pair(bg, strong);
  };
  bool checked = false;
  d.preview.on_selection_change = [&](const std::string& path, PreviewPicture& pic, std::string& text) {
    pic.fill_rgb(0xFFFFFF);
    text = "None";
    // Only B.RPY's selection is checked; other calls just fill the preview.
    if (path != dir + "B.RPY") return;
    // The selected row: navy at x 290.
    int top = -1;
    // Finds the first navy pixel in column 290, below the title area.
    for (int y = 30; y < 200 && top < 0; ++y)
      if (pixel_at(290, y) == 0x0A246Au) top = y;
    ASSERT_GE(top, 0);
    // The frame read is the one drawn before this selection change: the navy row may
    // still be A.RPY. The hovered row is the one under the pointer.
    const int pointer_y = 20 + 40 + 3 * 17 + 8;
    // Aligns the pointer's y to the row grid that starts at top. If A.RPY at 77 is still navy,
    // (119 - 77) / 17 = 2 and 77 + 34 = 111.
    const int hovered_top = top + 17 * ((pointer_y - top) / 17);
    // The hovered row must differ from the selected one, or the contrast checks would read the
    // same row twice.
    ASSERT_NE(hovered_top, top);
    const auto selected = contrast(top);
    const auto hovered = contrast(hovered_top);
    EXPECT_GT(selected.second, 20);
    EXPECT_NE(hovered.first, 0x0A246Au);  // the hovered row is not painted as selected
    EXPECT_NE(hovered.first, 0xFFFFFFu);  // but it is marked
    EXPECT_GT(hovered.second, 20);
    checked = true;
  };
  later(300, [] {
    // Rows start 40 pixels below the dialog's client top (title bar about 20): ".." first.
    push_mouse(150, 20 + 40 + 17 + 8, 1);  // A.RPY: selected, the list has the keys
    push_mouse(150, 20 + 40 + 17 + 8, -1);
    SDL_Delay(200);
    // The pointer moves without a press, so the row is only hovered.
    push_mouse(150, 20 + 40 + 3 * 17 + 8, 0);  // the pointer rests on C.RPY
    SDL_Delay(200);
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);  // B.RPY selected
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
    SDL_Delay(300);
    push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
  });
  // Escape cancels, so execute returns false; the row checks ran inside the callback.
  EXPECT_FALSE(d.execute());
  EXPECT_TRUE(checked);
  // Removes the temporary directory, which this test made itself.
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(Windowed, FileDialogTakesATypedNameAndShowsThePreview) {
  char tmpl[] = "/tmp/forms-gui-XXXXXX";
  const std::string dir = std::string(mkdtemp(tmpl)) + "/";
  std::ofstream(dir + "edit.egg") << "x";
  FileDialog d;
  d.filter = "Stage File (*.EGG)|*.EGG";
  d.default_ext = "EGG";
  d.initial_dir = dir;
  std::vector<std::string> previews;
  d.preview.caption = "[ Stage Preview ]";
  d.preview.on_selection_change = [&](const std::string& path, PreviewPicture& pic, std::string& text) {
    previews.push_back(path);
    pic.fill_rgb(0x00FF00);
    text = path.empty() ? "None" : "stage";
  };
  later(300, [] {
    // The typed text goes into the name field, and Enter then accepts it. "EDIT" resolves to
    // edit.egg as in the headless open test.
    push_text("EDIT");
    SDL_Delay(150);
    push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  });
  EXPECT_TRUE(d.execute());
  EXPECT_EQ(d.file_name, dir + "edit.egg");
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews[0], "");  // nothing selected when it opens
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

// The option menu and its screens.
#include "kreelor/game/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kreelor/engine/dataload.h"
#include "kreelor/engine/directx.h"
#include "kreelor/engine/input.h"
#include "kreelor/engine/mouse.h"
#include "kreelor/engine/music.h"
#include "kreelor/engine/print.h"
#include "kreelor/engine/sound.h"
#include "kreelor/engine/task.h"
#include "kreelor/game/graphics.h"
#include "kreelor/game/setup.h"

namespace kreelor {

void (*resetgamehook)() = nullptr;
int32_t helpoffset = 0;
int32_t menuscreen = 0;

namespace {

// What every screen keeps while it is open.
struct screen_t {
  bool built = false;
  int32_t savedstart = 0;  // startwindow before the screen
  int32_t first = 0;       // its first window
  int selection = 0;       // keyboard selection, relative to the first navigable window
  bool hides = false;      // the screen below (the menu) is hidden while this one is open
};

screen_t menustate, controlstate, soundstate, helpstate, creditstate, topstate, namestate;
char* helpblock = nullptr;

// Output off on the windows of the screen below, or back on: a setup screen
// stands alone over the game, not over the menu's text around it.
void hidebelow(const screen_t& s, bool hide) {
  for (int i = std::max(0, s.savedstart); i < s.first && i < nowindows; ++i)
    wintype[i] = hide ? wintype[i] | WINNOOUTPUT : wintype[i] & ~WINNOOUTPUT;
}

// A screen over another screen (hides = true) takes that one's place on both pages.
void openscreen(screen_t& s, bool hides = false) {
  s.savedstart = startwindow;
  startwindow = nowindows;
  s.first = nowindows;
  s.selection = 0;
  s.built = true;
  s.hides = hides;
  if (hides) {
    hidebelow(s, true);
    redrawwindows();
  }
}

void closescreen(screen_t& s) {
  removewindows(s.first);
  if (s.hides) hidebelow(s, false);
  startwindow = s.savedstart;
  s.built = false;
  redrawwindows();
}

// A kind 15 text centred on x = 320.
void largetext(int32_t type, const char* text, int32_t y, int32_t key) {
  addwindow(type);
  settext(text);
  setsizetext(1);
  settransparent();
  setposition(320 - winxsize[currentwindow] / 2, y);
  setkey(key);
  setwindowon(currentwindow);
}

void boxwindow(int32_t type, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key) {
  addwindow(type);
  settext(text);
  setposition(x, y);
  setsize(w, h);
  setkey(key);
  setwindowon(currentwindow);
}

constexpr int32_t MENUTEXT = WINLARGE | WINHOVERLIT | WINHOVER;     // 0x180f
constexpr int32_t MENUBUTTON = WINBUTTON | WINHOVERLIT | WINHOVER;  // 0x1804
constexpr int32_t MENUSLIDER = WINSLIDER | WINLEFT | WINHOVERLIT | WINHOVER;  // 0x1c0c
constexpr int32_t CLICK = KEYCLICK, CLICKESCAPE = KEYCLICK | KEYESCAPE, HOLD = KEYHOLD;

void blip() { addsound(0, 0, 22050, 255); }

}  // namespace

int32_t levelstep(int32_t level, int direction) {
  if (direction > 0 && level < 256) return std::min(level + 8, 256);
  if (direction < 0 && level > 128) return std::max(level - 8, 128);
  return level;
}

int32_t levelclick(int32_t pointerx, int32_t sliderx) {
  return std::clamp(((pointerx - (sliderx + 192)) >> 1) + 128, 128, 256);
}

int keyselect(int first, int selection, int count) {
  const int last = count > 0 ? std::min(count, nowindows - first) - 1 : nowindows - 1 - first;
  if (last < 0) return selection;
  // The window under the pointer is the one lit and the one Enter takes: the
  // arrows move on from it.
  if (windowabove >= first && windowabove <= first + last) selection = windowabove - first;
  int s = selection;
  if (bouncekey(KEYUP)) s = s > 0 ? s - 1 : last;
  if (bouncekey(KEYDOWN) || bouncekey(KEYTAB)) s = s < last ? s + 1 : 0;
  if (s != selection) {
    setmouse(first + s);
    blip();
  }
  return s;
}

// ---- The menu ------------------------------------------------------------------------

void menu() {
  screen_t& s = menustate;
  if (!s.built) {
    suspendtasks();
    // The 3D view drawn again without what the game prints over it (the
    // banners, "DOCKING"), which would stand frozen among the menu's entries.
    if (mainwindow >= 0 && mainwindow < nowindows) setwindowon(mainwindow);
    redrawwindows();
    openscreen(s);
    // Without the game flow there is no new game to start: the entry is dimmed.
    largetext(resetgamehook ? MENUTEXT : WINLARGE, "START NEW GAME", 105, CLICK);
    if (!resetgamehook) setlightoff(currentwindow);
    largetext(MENUTEXT, "CONTINUE GAME", 141, CLICKESCAPE);
    largetext(MENUTEXT, "CONTROL SETUP", 177, CLICK);
    largetext(MENUTEXT, "SOUND SETUP", 213, CLICK);
    largetext(MENUTEXT, "INSTRUCTIONS", 249, CLICK);
    largetext(MENUTEXT, "CREDITS", 285, CLICK);
    largetext(MENUTEXT, "EXIT GAME", 321, CLICK);
    // Below the seven and outside the arrows' round, so that their order stays.
    addwindow(WINBUTTON | WINHOVERLIT | WINHOVER);
    settext("HIGH SCORES (H)");
    setsizetext(2);
    settransparent();
    setposition(320 - winxsize[currentwindow] / 2, 365);
    setkey(CLICK);
    setwindowon(currentwindow);
    // The pointer, and so the entry Enter takes, starts on "CONTINUE GAME"
    // during a game, so that Escape then Enter never throws a game away; with
    // no game to continue it starts on "START NEW GAME".
    s.selection = gameover && resetgamehook ? 0 : 1;
    setmouse(s.first + s.selection);
  }
  menuscreen = 1;
  padmenu = 1;
  mouseon();
  s.selection = keyselect(s.first, s.selection, 7);
  const int w = s.first;
  if (checkwindow(w) && resetgamehook) {
    closescreen(s);
    menuscreen = 0;
    resetgamehook();
    mouseoff();
    return endtask();
  }
  if (checkwindow(w + 1)) {
    closescreen(s);
    menuscreen = 0;
    mouseoff();
    return endtask();
  }
  if (checkwindow(w + 2)) return taskcall(controlsetup);
  if (checkwindow(w + 3)) return taskcall(soundsetup);
  if (checkwindow(w + 4)) return taskcall(instructions);
  if (checkwindow(w + 5)) return taskcall(credits);
  if (checkwindow(w + 7) || bouncekey(KEYH) || (padbounce & PADY)) return taskcall(toptenscreen);
  if (checkwindow(w + 6)) {
    savehiscore();
    taskset(exitgame);
  }
}

// ---- Controller ------------------------------------------------------------------------

void controlsetup() {
  screen_t& s = controlstate;
  if (!s.built) {
    openscreen(s, true);
    boxwindow(WINBUTTON, "Select Controller", 160, 150, 320, 30, 0);
    boxwindow(MENUBUTTON, "Keyboard", 160, 180, 320, 30, CLICK);
    boxwindow(MENUBUTTON, "Mouse", 160, 210, 320, 30, CLICK);
    boxwindow(MENUBUTTON, "Joystick", 160, 240, 320, 30, CLICK);
    boxwindow(MENUBUTTON, "OK", 160, 270, 160, 30, CLICK);
    boxwindow(MENUBUTTON, "Cancel", 320, 270, 160, 30, CLICKESCAPE);
  }
  menuscreen = 2;
  padmenu = 1;
  const int w = s.first;
  s.selection = keyselect(w + 1, s.selection);
  for (int c = 0; c < 3; ++c)
    if (checkwindow(w + 1 + c)) controltype = c;
  for (int c = 0; c < 3; ++c) {
    if (controltype == c)
      setlighton(w + 1 + c);
    else
      setlightoff(w + 1 + c);
  }
  if (checkwindow(w + 4)) {
    savesettings();
    closescreen(s);
    return taskreturn();
  }
  if (checkwindow(w + 5)) {  // the choice stays in force, the file stays as it was
    closescreen(s);
    return taskreturn();
  }
}

// ---- Sound levels -------------------------------------------------------------------------

void soundsetup() {
  screen_t& s = soundstate;
  if (!s.built) {
    openscreen(s, true);
    boxwindow(WINBUTTON, "Sound Setup", 88, 170, 464, 30, 0);
    boxwindow(MENUSLIDER, "Music level:", 88, 200, 464, 30, CLICK);
    boxwindow(MENUSLIDER, "Effects level:", 88, 230, 464, 30, CLICK);
    boxwindow(MENUBUTTON, "OK", 88, 260, 232, 30, CLICK);
    boxwindow(MENUBUTTON, "Cancel", 320, 260, 232, 30, CLICKESCAPE);
  }
  menuscreen = 3;
  padmenu = 1;
  const int w = s.first, music = w + 1, effects = w + 2;
  s.selection = keyselect(music, s.selection);
  const int dir = (bouncekey(KEYRIGHT) ? 1 : 0) - (bouncekey(KEYLEFT) ? 1 : 0);
  if (dir && windowabove == music) {
    const int32_t v = levelstep(musicvolume, dir);
    if (v != musicvolume) {
      musicvolume = v;
      blip();
      setmusicvolume();
    }
  }
  if (dir && windowabove == effects) {
    const int32_t v = levelstep(effectsvolume, dir);
    if (v != effectsvolume) {
      effectsvolume = v;
      blip();  // heard at the new level
    }
  }
  if (checkwindow(music)) {
    musicvolume = levelclick(mousexp, winxpos[music]);
    blip();
    setmusicvolume();
  }
  if (checkwindow(effects)) {
    effectsvolume = levelclick(mousexp, winxpos[effects]);
    blip();
  }
  storevalue(music, musicvolume);
  storevalue(effects, effectsvolume);
  if (checkwindow(w + 4)) {  // the new levels stay in force, the file stays as it was
    closescreen(s);
    return taskreturn();
  }
  if (checkwindow(w + 3)) {
    savesettings();
    closescreen(s);
    return taskreturn();
  }
}

// ---- Instructions ---------------------------------------------------------------------------

void instructions() {
  screen_t& s = helpstate;
  if (!s.built) {
    helpblock = loadhelp("kreel.txt");
    if (!helpblock) return;  // the fatal box is up and the program is closing
    openscreen(s, true);
    boxwindow(WINSCROLL, helpblock, 30, 82, 548, 320, 0);
    setscale(548 - 30, 320);  // the line width the text is justified to
    setoffset(0, helpoffset);
    boxwindow(WINBUTTON, "Kreelor Instructions", 30, 50, 580, 32, 0);
    boxwindow(MENUBUTTON, "Return", 30, 402, 580, 32, CLICKESCAPE);
    boxwindow(MENUBUTTON, "<", 578, 82, 32, 160, HOLD);
    boxwindow(MENUBUTTON, ">", 578, 242, 32, 160, HOLD);
    setwindowon(s.first);
  }
  menuscreen = 4;
  padmenu = 1;
  const int w = s.first;
  s.selection = keyselect(w + 2, s.selection);
  const int32_t before = helpoffset;
  if (checkwindow(w + 3) && helpoffset < 20) helpoffset += deltatime / 2;  // towards the beginning
  if (checkwindow(w + 4) && helpoffset > -3800) helpoffset -= deltatime / 2;
  if (helpoffset != before) {
    winyoff[w] = helpoffset;
    setwindowon(w);
  }
  if (checkwindow(w + 2)) {
    closescreen(s);
    freehelp(helpblock);
    helpblock = nullptr;
    return taskreturn();
  }
}

// ---- Credits -------------------------------------------------------------------------------------

void credits() {
  screen_t& s = creditstate;
  if (!s.built) {
    openscreen(s, true);
    boxwindow(WINPANEL, "", 30, 107, 580, 270, 0);
    boxwindow(WINBUTTON, "Kreelor Credits", 30, 75, 580, 32, 0);
    boxwindow(MENUBUTTON, "Return", 30, 377, 580, 32, CLICKESCAPE);
    const int panel = s.first;
    setwindowon(panel);
    setcurrent(panel);
    lockwindow(panel);
    if (screen1) {
      static const char* const roles[3][2] = {
          {"Sound FX:", "Mira Castellan"}, {"Graphics:", "Oskar Lindqvist"}, {"Programming:", "Dev Raman"}};
      setcharset(0);
      for (int r = 0; r < 3; ++r) {
        printshadow(40, 15 + 25 * r, roles[r][0]);
        printshadow(325, 15 + 25 * r, roles[r][1]);
      }
      auto centred = [](int set, int32_t y, const char* text) {
        setcharset(set);
        printshadow((580 - getxlen(text)) / 2, y, text);
      };
      centred(0, 105, "Kreelor");
      centred(0, 130, "A three-dimensional space shooter");
      centred(0, 155, "drawn by its own software renderer");
      centred(3, 185, "Copyright (c) 2026 The Kreelor Project");
      centred(0, 215, "Free to copy and share");
    }
    unlockwindow(panel);
  }
  menuscreen = 5;
  padmenu = 1;
  const int w = s.first;
  s.selection = keyselect(w + 2, s.selection);
  if (checkwindow(w + 2)) {
    closescreen(s);
    return taskreturn();
  }
}

// ---- The top ten ---------------------------------------------------------------------------------

static int newplace = -1;  // the entry just made, marked on the table

static void drawtopten(int panel) {
  setcurrent(panel);
  lockwindow(panel);
  if (screen1) {
    setcharset(0);
    if (toptencount == 0) {
      const char* none = "No scores yet";
      printshadow((580 - getxlen(none)) / 2, 110, none);
    }
    char line[48];
    for (int i = 0; i < toptencount; ++i) {
      const int32_t y = 12 + 25 * i;
      std::snprintf(line, sizeof line, "%s%d.", i == newplace ? "> " : "", i + 1);
      printshadow(110 - getxlen(line), y, line);
      printshadow(130, y, topten[i].name);
      std::snprintf(line, sizeof line, "%d", (int)topten[i].score);
      printshadow(470 - getxlen(line), y, line);
    }
  }
  unlockwindow(panel);
}

void toptenscreen() {
  screen_t& s = topstate;
  if (!s.built) {
    openscreen(s, menustate.built);  // from the menu it takes the menu's place
    boxwindow(WINPANEL, "", 30, 107, 580, 270, 0);
    boxwindow(WINBUTTON, "High Scores", 30, 75, 580, 32, 0);
    boxwindow(MENUBUTTON, "Return", 30, 377, 580, 32, CLICKESCAPE);
    setwindowon(s.first);
    drawtopten(s.first);
  }
  menuscreen = 6;
  padmenu = 1;
  const int w = s.first;
  s.selection = keyselect(w + 2, s.selection);
  if (checkwindow(w + 2)) {
    closescreen(s);
    newplace = -1;
    return taskreturn();
  }
}

// ---- Name entry ------------------------------------------------------------------------------------

static char entryname[NAMELENGTH + 1];
static int32_t entryscore = 0;

static char shownname[NAMELENGTH + 2], scoreline[64];  // the windows keep the text's address

static void showentry(int field) {
  std::snprintf(shownname, sizeof shownname, "%s%s", entryname,
                std::strlen(entryname) < (size_t)NAMELENGTH ? "_" : "");
  setcurrent(field);
  settext(shownname);
  setwindowon(field);
}

// After the entry: the table with the new name marked, then play goes on.
static void nameentrydone() {
  static bool shown = false;
  if (!shown) {
    shown = true;
    return taskcall(toptenscreen);
  }
  shown = false;
  menuscreen = 0;
  mouseoff();
  endtask();
}

// The letters a gamepad's d-pad steps through, up and down.
static const char PADLETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-";

// The entry stands over the attract view without stopping it (what is still in
// flight when the game ends plays out). Escape opens the menu over it as ever;
// a game started from there keeps the score under the name typed so far.
static void commitname() {
  size_t n = std::strlen(entryname);
  while (n && entryname[n - 1] == ' ') entryname[--n] = 0;  // spaces at the ends are no part of a name
  const char* name = entryname;
  while (*name == ' ') ++name;
  loadtopten();  // another copy of the game may have saved the table since
  newplace = toptenadd(entryscore, name);
  savetopten();
}

void nameentry() {
  screen_t& s = namestate;
  if (!s.built) {
    openscreen(s);
    entryscore = score;
    std::memset(entryname, 0, sizeof entryname);
    typedtext[0] = 0;
    std::snprintf(scoreline, sizeof scoreline, "Score %d makes place %d of the top ten", (int)entryscore,
                  toptenplace(entryscore) + 1);
    boxwindow(WINBUTTON, "NEW HIGH SCORE", 120, 130, 400, 32, 0);
    setlighton(currentwindow);
    boxwindow(WINBUTTON, scoreline, 120, 162, 400, 30, 0);
    boxwindow(WINBUTTON, "Type your name, then Enter", 120, 192, 400, 30, 0);
    boxwindow(WINBUTTON, "", 120, 222, 400, 36, 0);
    boxwindow(MENUBUTTON, "OK", 120, 258, 400, 30, CLICK);
    showentry(s.first + 3);
    mouseon();
  }
  menuscreen = 7;
  padmenu = 0;  // the pad's buttons are read here as they are
  const int w = s.first, field = w + 3;
  if (gameover == 0) {  // a new game began from the menu
    commitname();
    closescreen(s);
    menuscreen = 0;
    return endtask();
  }
  bool changed = false;
  size_t n = std::strlen(entryname);
  for (const char* t = typedtext; *t; ++t) {
    if (*t == '\b') {
      if (n) entryname[--n] = 0, changed = true;
    } else if (n < (size_t)NAMELENGTH) {
      entryname[n++] = *t, entryname[n] = 0, changed = true;
    }
  }
  typedtext[0] = 0;
  // Gamepad: up and down step the last letter, right adds one, left or B takes one back.
  if ((padbounce & (PADUP | PADDOWN)) && n == 0) {
    entryname[n++] = 'A', entryname[n] = 0, changed = true;  // the first letter to step from
  } else if (padbounce & (PADUP | PADDOWN)) {
    const char* at = std::strchr(PADLETTERS, entryname[n - 1]);
    const int count = (int)sizeof PADLETTERS - 1;
    int k = at ? (int)(at - PADLETTERS) : 0;
    k = (k + ((padbounce & PADDOWN) ? 1 : count - 1)) % count;
    entryname[n - 1] = PADLETTERS[k];
    changed = true;
  }
  if ((padbounce & PADRIGHT) && n < (size_t)NAMELENGTH) entryname[n++] = 'A', entryname[n] = 0, changed = true;
  if ((padbounce & (PADLEFT | PADB)) && n) entryname[--n] = 0, changed = true;
  if (changed) showentry(field);
  if (bouncekey(KEYRETURN) || (padbounce & PADA) || checkwindow(w + 4)) {
    commitname();
    closescreen(s);
    taskswitch(nameentrydone);
  }
}

}  // namespace kreelor

// The GUI window layer: the window table, the kinds of window and how each
// draws itself, highlighting and blinking, the click and key rules of
// buttons, and the dashboard around the 3D view.
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXWINDOWS = 256;

extern int32_t wintype[MAXWINDOWS];
extern int32_t winxpos[MAXWINDOWS], winypos[MAXWINDOWS];
extern int32_t winxsize[MAXWINDOWS], winysize[MAXWINDOWS];
extern int32_t winxoff[MAXWINDOWS], winyoff[MAXWINDOWS];
extern int32_t winxscale[MAXWINDOWS], winyscale[MAXWINDOWS];
extern const char* wintext[MAXWINDOWS];
extern int32_t wingraph[MAXWINDOWS];
extern int32_t winvalue[MAXWINDOWS];
extern int32_t winkey[MAXWINDOWS];
extern int32_t winpress[MAXWINDOWS];
extern int32_t wintimer[MAXWINDOWS];
extern int32_t wintime[MAXWINDOWS];
extern int32_t winwidth[MAXWINDOWS];
extern int32_t winbackground[MAXWINDOWS];
extern int32_t wincolor[MAXWINDOWS], winborder[MAXWINDOWS];
extern int32_t winframes[MAXWINDOWS], winxdest[MAXWINDOWS], winydest[MAXWINDOWS];

extern int32_t nowindows, currentwindow, startwindow, windowabove, defaultback;
extern int32_t mainbright;  // brightness of kind-27 pictures (intro fades), 65536 full

// Kinds (low 5 bits of wintype).
constexpr int32_t WINVIEW = 1;
constexpr int32_t WINPICTURE = 2;
constexpr int32_t WINSCREEN = 3;
constexpr int32_t WINBUTTON = 4;
constexpr int32_t WINVALUE = 5;
constexpr int32_t WINSCROLL = 7;
constexpr int32_t WINPANEL = 8;
constexpr int32_t WINSLIDER = 12;
constexpr int32_t WINICONS = 13;
constexpr int32_t WINLARGE = 15;
constexpr int32_t WINGAUGE = 21;
constexpr int32_t WINSPARK = 22;
constexpr int32_t WINSCALED = 27;
// Flags of wintype.
constexpr int32_t WINSEND1 = 0x20;
constexpr int32_t WINSEND2 = 0x40;
constexpr int32_t WINLIT = 0x80;
constexpr int32_t WINFLASH = 0x100;
constexpr int32_t WINKEYED = 0x200;
constexpr int32_t WINLEFT = 0x400;
constexpr int32_t WINHOVERLIT = 0x800;
constexpr int32_t WINHOVER = 0x1000;
constexpr int32_t WINNOOUTPUT = 0x2000;
constexpr int32_t WINSYSMEM = 0x10000;
// Click rules of winkey (mode << 8).
constexpr int32_t KEYDEFAULT = 0x200;
constexpr int32_t KEYCLICK = 0x400;
constexpr int32_t KEYHOLD = 0x800;

// Dashboard windows (set by setmainscreen and setup).
extern int32_t backwindow, mainwindow, liveswindow, shieldwindow, missilewindow, sparkwindow;
// The intro's windows: the title picture behind, and the 3D view of the desktop panel.
extern int32_t gamewindow, fullwindow;
extern int32_t backgraph;  // background picture offset of the level (picture 23 + backgraph)

void initwindows();  // clears the window table (no surfaces are released)

// Creation and setters on currentwindow.
int addwindow(int32_t type);
void setposition(int32_t x, int32_t y);
void setsize(int32_t w, int32_t h);
void setscale(int32_t x, int32_t y);
void setoffset(int32_t x, int32_t y);
void settext(const char* text);
void setsizetext(int charset);
void setgraphic(int32_t picture);
void setkey(int32_t key);
void settransparent();
void setoutputoff();
void setoutputon();
void setbackwindow(int32_t window);
void setdefaultback(int32_t r, int32_t g, int32_t b);
void setcurrent(int window);

void setvalue(int window, int32_t value);
void storevalue(int window, int32_t value);
void setlighton(int window);
void setlightoff(int window);
void setflashon(int window);
void setflashoff(int window);
void setwindowon(int n);   // mark for the next two frames and redraw now
void setwindowoff(int n);  // clear bit 0x20 if set, else bit 0x40
void windowson();
void windowsoff();
void updatewindow(int n);  // the content of window n by its kind

int checkwindow(int window);  // 1 when activated this frame
void checkmouse();            // hover window and hover lighting, once per frame
void setmouse(int window);
void movewindow(int window);  // one step of the slide-in of the content

// Drawing routines of the kinds (on the locked window surface).
void button(int window);
void puttext(int window);
void putbar(int window);
void putvalue(int window);
void putlarge(int window);
void graphic(int window);
void multigraph(int window);
void graphlength(int window);
void scrolltext(int window);
void printshadow(int32_t x, int32_t y, const char* text);
void lightning(int window);

// A colour (0..255 each, times 280/256 capped at 255) as a display pixel.
uint32_t remapcolor(int32_t r, int32_t g, int32_t b);

// The dashboard: labels, values, lives, shield gauge, smart bombs and the 3D view.
void setmainscreen();

}  // namespace kreelor

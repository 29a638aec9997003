// The object table and the software 3D pipeline that draws it.
//
// Numbers: 1.14 fixed point (16384 = 1.0) for axes, directions and normals;
// 65536 angle units to a turn; world coordinates signed 32-bit, x right, y
// down, z forward; model coordinates signed 16-bit; view-space points carry
// 5 extra fractional bits (32 units per world unit).
#pragma once
#include <cstdint>

namespace kreelor {

constexpr int MAXOBJECTS = 1024;
constexpr int MAXPOINTS = 32768;
constexpr int MAXPOLYGONS = 16384;
constexpr int MAXLIGHTS = 16;
constexpr int MAXCLIPPOINTS = 16;
constexpr int LASTBUCKET = 61999;  // 0xF22F: the probe's end, never filled by a key

// ---- Object table -----------------------------------------------------------------
#define KOBJ(name) extern int32_t name[MAXOBJECTS];
KOBJ(objmodel) KOBJ(objwindow)
KOBJ(objxpos) KOBJ(objypos) KOBJ(objzpos) KOBJ(objxps) KOBJ(objyps) KOBJ(objzps)
KOBJ(objxold) KOBJ(objyold) KOBJ(objzold) KOBJ(objxdes) KOBJ(objydes) KOBJ(objzdes)
KOBJ(objxposs) KOBJ(objyposs) KOBJ(objzposs) KOBJ(objxangs) KOBJ(objyangs) KOBJ(objzangs)
KOBJ(objxfor) KOBJ(objyfor) KOBJ(objzfor) KOBJ(objxtor) KOBJ(objytor) KOBJ(objztor)
KOBJ(objxxp) KOBJ(objxyp) KOBJ(objxzp) KOBJ(objyxp) KOBJ(objyyp) KOBJ(objyzp) KOBJ(objzxp) KOBJ(objzyp) KOBJ(objzzp)
KOBJ(objoxxp) KOBJ(objoxyp) KOBJ(objoxzp) KOBJ(objoyxp) KOBJ(objoyyp) KOBJ(objoyzp) KOBJ(objozxp) KOBJ(objozyp) KOBJ(objozzp)
KOBJ(objxscale) KOBJ(objyscale) KOBJ(objzscale) KOBJ(objxorig) KOBJ(objyorig) KOBJ(objzorig)
KOBJ(objradius) KOBJ(objminx) KOBJ(objminy) KOBJ(objminz) KOBJ(objmaxx) KOBJ(objmaxy) KOBJ(objmaxz)
KOBJ(objxcms) KOBJ(objycms) KOBJ(objzcms) KOBJ(objmass) KOBJ(objixxp) KOBJ(objiyyp) KOBJ(objizzp)
KOBJ(objflags) KOBJ(objcollide) KOBJ(objaiflags) KOBJ(parent) KOBJ(objroot) KOBJ(objmaster)
KOBJ(objattack) KOBJ(objclosest) KOBJ(objtimer) KOBJ(objtime) KOBJ(objcount) KOBJ(objvalue)
KOBJ(objmotion) KOBJ(objenergy) KOBJ(objmaxenergy) KOBJ(objpower) KOBJ(objperform)
KOBJ(objmincol) KOBJ(objmaxcol) KOBJ(objoffset) KOBJ(objnormals) KOBJ(objvisable) KOBJ(objorder)
#undef KOBJ
extern int32_t objxbox[MAXOBJECTS * 8], objybox[MAXOBJECTS * 8], objzbox[MAXOBJECTS * 8];
using objroutine = void (*)(int32_t obj);
extern objroutine objcontrol[MAXOBJECTS];

extern int32_t noobjects, currentobject, enemycount;
// The game's own references that deletion repairs: the player's ship and its target.
extern int32_t playerobject, target;
// The player ship's model; the next one (carrier and docking station) and
// model 11 take their texture pairs at a finer texel size.
extern int32_t playermodel;

// Flag bits of objflags.
enum : int32_t {
  OBJNOCOLLIDE = 0x8, OBJNEW = 0x10, OBJOFFSCREEN = 0x80, OBJDOUBLE = 0x100, OBJPRIORITY = 0x200,
  OBJDAMPEN = 0x800, OBJMOVED = 0x1000, OBJDELETE = 0x2000, OBJTIMERDELETE = 0x4000, OBJPICKUP = 0x8000,
  OBJTIMEREXPLODE = 0x10000,
};
enum : int32_t { COLENEMY = 0x100, COLNONE = 0x800, COLNORESPONSE = 0x1000 };

void addobject(int32_t model, int32_t x, int32_t y, int32_t z);
void setparent(int32_t p);
void setmaster(int32_t m);
void setattack(int32_t t);
void setcontrol(objroutine routine);
void settimer(int32_t t);
void setperform(int32_t p);
void setenergy(int32_t e);
void setpower(int32_t p);
void setspeed(int32_t x, int32_t y, int32_t z);
void setangular(int32_t x, int32_t y, int32_t z);
void setangle(int32_t ax, int32_t ay, int32_t az);
void setrange(int32_t min, int32_t max);
void setattackmode(int32_t m);
void setdoublesided();
void setpriority();
void setdampening();
void settimerdelete();
void setpickup();
void settimerexplode();
void setenemy();
void setnocollisions();
void setnoresponse();
void setdeletecollide();
void setplayercollide();
void setexplodecollide();
void setsmallexpcollide();
void setshattersmall();
void setbigexplode();
void setpickupcollide();
void setdeleteobject(int32_t obj);
void stopobject(int32_t obj);
void translateobject(int32_t obj);
void pointupdate(int32_t obj);
void deleteobject(int32_t obj);
void getroot(int32_t obj);
void getobjbox(int32_t obj);
void getmass(int32_t obj);
void getobjorder();
void clearobjects();
void clearenemies();
void checkobjects();
void checkmodels();
// Length of a vector (the physics' rule: fsqrt of the sum of squares, 64-bit).
int32_t getlength(int32_t x, int32_t y, int32_t z);

// ---- View ----------------------------------------------------------------------------
extern int32_t viewxp, viewyp, viewzp;               // view point (the camera code's)
extern int32_t cameraxpos, cameraypos, camerazpos;  // camera relative to the view point
extern int32_t viewxxp, viewxyp, viewxzp, viewyxp, viewyyp, viewyzp, viewzxp, viewzyp, viewzzp;
extern int32_t xcentre, ycentre;       // half the current window
extern int32_t scrxratio, scryratio;   // projection ratios of the current window (1.14)
extern int32_t minview, maxview;

// ---- Tables --------------------------------------------------------------------------
extern int16_t sintable[65536], costable[65536];
extern int32_t deltatable[1024];
void initobjects();
void initsqrt();
int32_t fsqrt(uint32_t n);

// ---- Lights --------------------------------------------------------------------------
extern int32_t nolights, ambient;
extern int32_t dxlight[MAXLIGHTS], dylight[MAXLIGHTS], dzlight[MAXLIGHTS], intensity[MAXLIGHTS];
void addlight(int32_t x, int32_t y, int32_t z, int32_t level);

// ---- Per frame -----------------------------------------------------------------------
extern int32_t nopoints, nonorms, nopolygons;
extern int32_t polyx[MAXPOINTS], polyy[MAXPOINTS], polyz[MAXPOINTS];
extern int32_t polymx[MAXPOINTS], polymy[MAXPOINTS], polymz[MAXPOINTS];
extern int16_t polyscrx[MAXPOINTS], polyscry[MAXPOINTS];
extern int16_t polyl[MAXPOINTS];
extern int16_t normx[MAXPOINTS], normy[MAXPOINTS], normz[MAXPOINTS];

extern const uint16_t* polydef[MAXPOLYGONS];
extern int32_t polypnts[MAXPOLYGONS], polyoff[MAXPOLYGONS], normaloff[MAXPOLYGONS], polypos[MAXPOLYGONS];
extern uint16_t facetype[MAXPOLYGONS], polycol[MAXPOLYGONS];
extern int32_t textdef[MAXPOLYGONS], refldef[MAXPOLYGONS];
extern int32_t textpairs[MAXPOLYGONS];  // texture pairs behind textdef
extern uint8_t visable[MAXPOLYGONS];
extern int32_t polyc[MAXPOLYGONS];

constexpr int MAXTEXTVECTORS = MAXPOLYGONS * 8;
extern int32_t textvectors[MAXTEXTVECTORS * 2];  // u, v pairs
extern int32_t notextvectors;

extern uint16_t zorder[65536];
extern int32_t minimumz, maximumz;
extern int32_t drawpoly, sparkflag;

// Face type bits.
enum : int32_t { FACEMETHOD = 0xF, FACEHALF = 0x20, FACEMODEL = 0x80, FACEDOUBLE = 0x100 };

void render(int32_t window);
void rotateobject(int32_t i);
void rotatechild(int32_t i);
void perspective();
void setpolys(int32_t window);
void polyonscreen(int32_t p);
void sortitems();
void fillpolys();
void getlight(int32_t p);
int32_t getdir(int32_t p);
void setlinear(int32_t p, int32_t s);
void setscreen(int32_t p);
void setreflect(int32_t p);
int getextent();
// Screen coordinate of view coordinate c at depth z (held within 16 bits).
int16_t project(int32_t c, int32_t z, int32_t centre);

}  // namespace kreelor

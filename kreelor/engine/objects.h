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
// One entry per object, 0..noobjects-1; addobject gives every field its start
// value and deleteobject moves the last entry into the gap. Per field: what it
// holds, in which unit and frame, and who writes it besides addobject and the
// deletion's copy. "View-relative" is world axes with the view point
// (viewxp, viewyp, viewzp) as origin; a "child" is an object with a parent.
// Words: obj = object, pos = position, ps = position seen from the view point,
// poss = its speed, angs = spin, for/tor = force/torque, xxp..zzp = axes,
// des = destination, cms = centre of mass, i..p = inertia.
#define KOBJ(name) extern int32_t name[MAXOBJECTS];
KOBJ(objmodel)      // model number (dataload's model table); set once by addobject
KOBJ(objwindow)     // window it is drawn in (-1 none); set by its creator (control, models, setup, startup)
KOBJ(objxpos)       // x position, world units: world frame for a root, the parent's frame for a child;
KOBJ(objypos)       //   y, z alike; moved by moveobject (physics), placed by control (ship, carrier, docking)
KOBJ(objzpos)       //   and models (wreckage)
KOBJ(objxps)        // x position, world units, view-relative (the root's objxpos less the view point,
KOBJ(objyps)        //   origin and scale applied); y, z alike; physics (viewposition, moveobject) keeps
KOBJ(objzps)        //   it in step with objxpos; control's xof/yof/zof read it
KOBJ(objxold)       // x where a steering enemy last chose its destination, view-relative; control
KOBJ(objyold)       // unused (0)
KOBJ(objzold)       // z alike; control
KOBJ(objxdes)       // x of an enemy's destination, view-relative; control, setup (formations' lines)
KOBJ(objydes)       // unused (0)
KOBJ(objzdes)       // z alike; control
KOBJ(objxposs)      // x velocity, 1/16384 world unit per tick (times objperform / 256 for a root),
KOBJ(objyposs)      //   world frame (the parent's for a child); y, z alike; setspeed, physics
KOBJ(objzposs)      //   (impulses, force, collisions, clamp to MAXVELOCITY), control, models, startup
KOBJ(objxangs)      // spin about its own x axis, per tick, as getvectors turns the axes (physics);
KOBJ(objyangs)      //   y, z alike; setangular, physics (impulses, torque, drag), control, models,
KOBJ(objzangs)      //   startup
KOBJ(objxfor)       // x force for the next step, world frame; summed and cleared by physics
KOBJ(objyfor)       // y alike
KOBJ(objzfor)       // z alike
KOBJ(objxtor)       // torque about its own x axis for the next step; physics (cleared after each step),
KOBJ(objytor)       //   control (levelobject); y, z alike
KOBJ(objztor)       //
KOBJ(objxxp) KOBJ(objxyp) KOBJ(objxzp)  // its x axis in world coordinates, 1.14 unit vector
KOBJ(objyxp) KOBJ(objyyp) KOBJ(objyzp)  // its y axis alike
KOBJ(objzxp) KOBJ(objzyp) KOBJ(objzzp)  // its z axis (forward) alike; setangle, translateobject, physics
                                        //   (getvectors, levelling; a child's from its parent), control, models
KOBJ(objoxxp) KOBJ(objoxyp) KOBJ(objoxzp)  // a child's x axis in its parent's frame, 1.14
KOBJ(objoyxp) KOBJ(objoyyp) KOBJ(objoyzp)  // y axis alike
KOBJ(objozxp) KOBJ(objozyp) KOBJ(objozzp)  // z axis alike; turned by physics (getvectors) for children only
KOBJ(objxscale)     // scale of the model along its x axis, 1.14 (16384 = 1); only addobject (16384)
KOBJ(objyscale)     // y alike
KOBJ(objzscale)     // z alike
KOBJ(objxorig)      // x of the model point it turns about, model units; only addobject (0)
KOBJ(objyorig)      // y alike
KOBJ(objzorig)      // z alike
KOBJ(objradius)     // largest distance of a model point from the model origin, model units; getobjbox
KOBJ(objminx)       // collision box: the model's extents on x, shrunk by 1/16 at each end, model
KOBJ(objminy)       //   units; getobjbox (objxbox.. hold its eight corners)
KOBJ(objminz)       //
KOBJ(objmaxx)       //
KOBJ(objmaxy)       //
KOBJ(objmaxz)       //
KOBJ(objxcms)       // centre of mass, model units; getmass
KOBJ(objycms)       //
KOBJ(objzcms)       //
KOBJ(objmass)       // mass (surface weight >> 12, at least 10); getmass, setplayer (a quarter for the ship)
KOBJ(objixxp)       // moment of inertia about its own x axis (at least 10); getmass
KOBJ(objiyyp)       // y alike
KOBJ(objizzp)       // z alike
KOBJ(objflags)      // OBJ* bits below; the set* routines, checkobjects, physics (moved, lasers spent), models
KOBJ(objcollide)    // contact rule (low byte: 1 delete .. 6 big explosion) and COL* bits; the set*collide
                    //   routines, control (enemy bit), models (wreckage)
KOBJ(objaiflags)    // behaviour state bits of its control routine; setattackmode, control, setup (formations)
KOBJ(parent)        // object it rides on (-1 none); setparent
KOBJ(objroot)       // top of its parent chain (-1 for a root); getroot
KOBJ(objmaster)     // object that made it and that it never hits (-1 none); setmaster
KOBJ(objattack)     // object it aims at (-1 none); setattack, control, setup (setplayer)
KOBJ(objclosest)    // nearest collision partner found this frame (-1 none); physics
KOBJ(objtimer)      // ticks until the timed delete or explosion (0 none); settimer, checkobjects, models
KOBJ(objtime)       // ticks since creation; control (each frame before the control routines)
KOBJ(objcount)      // a control routine's countdown or counter, ticks; control
KOBJ(objvalue)      // a control routine's second counter; control
KOBJ(objmotion)     // the player ship's z velocity for station keeping (copied to objzposs); control
KOBJ(objenergy)     // shield left; setenergy, control (damage, docking), models
KOBJ(objmaxenergy)  // shield at creation; setenergy
KOBJ(objpower)      // damage dealt on contact; setpower, control, models, startup
KOBJ(objperform)    // thrust and step scale, 256 = 1.0; setperform, control
KOBJ(objmincol)     // gap of a wall or bay: x offsets from its position that pass (0, 0 none); setrange
KOBJ(objmaxcol)     //
KOBJ(objoffset)     // index of its first point in this frame's point list; the renderer (pointupdate, rotate)
KOBJ(objnormals)    // index of its first normal in this frame's normal list; the renderer
KOBJ(objvisable)    // 1 when drawn this frame (and so can collide); the renderer
KOBJ(objorder)      // not per object: the physics' processing order, object numbers; getobjorder
#undef KOBJ
// The collision box's eight corners (objminx..objmaxz), model units, 8 per object; getobjbox.
extern int32_t objxbox[MAXOBJECTS * 8], objybox[MAXOBJECTS * 8], objzbox[MAXOBJECTS * 8];
using objroutine = void (*)(int32_t obj);
// Control routine run each frame by control (null: none); setcontrol and the routines themselves.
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

struct spancontext;  // what a filler works from (outline.h)

void render(int32_t window);
void rotateobject(int32_t i);
void rotatechild(int32_t i);
void perspective();
void setpolys(int32_t window);
void polyonscreen(int32_t p);
void sortitems();
void fillpolys();
int32_t getlight(int32_t p);  // the polygon's mean light (solidlight)
int32_t getdir(int32_t p);
void setlinear(int32_t p, int32_t s);
void setscreen(int32_t p);
void setreflect(int32_t p);
int getextent(spancontext& c);
// Screen coordinate of view coordinate c at depth z (held within 16 bits).
int16_t project(int32_t c, int32_t z, int32_t centre);

}  // namespace kreelor

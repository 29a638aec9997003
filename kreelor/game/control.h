// Behaviour of the game's objects: enemies, the player ship and its guns,
// lasers, pickups, what a contact does and what a destroyed object leaves.
#pragma once
#include <cstdint>

namespace kreelor {

// Torque that turns obj back upright (no pitch, no roll); k scales it by 2^k.
void levelobject(int32_t obj, int32_t k);
// The same about the own y axis: a torque that turns obj back to face along z
// (the player ship after a knock sideways).
void headobject(int32_t obj, int32_t k);

// ---- Ships, weapons and contacts -------------------------------------------------

// Shot counter of the player's guns (its parity picks the gun at low power),
// 1 in the frame the fire control is released, the keyboard steering ramp,
// and the kill counter a destroyed enemy lowers while a game runs.
extern int32_t activegun, firestatus, keysteer, enemykills;

// Enemy of type 1..24, or the docking station (type playermodel + 2), at the
// view point + (x, y, z); it stays currentobject. Nothing while no ship flies.
void addfighter(int32_t type, int32_t x, int32_t y, int32_t z);
// Gun 1 (left) or 2 (right) attached to currentobject at (x, y, z).
void addturret(int32_t type, int32_t x, int32_t y, int32_t z, int32_t variant);
// Pickup kind 1 (shield), 2 (smart bomb) or 3 (weapon) at a point of currentobject.
void addpickup(int32_t kind, int32_t x, int32_t y, int32_t z);
// Enemy laser kind 1..4 from a point of currentobject; direction 0 forward,
// 1 backward, 2 left, 3 right.
void addlaser(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t direction);
// Player laser kind 1 or 2 from a point of currentobject (origin 0) or of its root (origin 1).
void addplayerlaser(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t origin);

// The contact rule for obj after touching other (the physics' reaction hook).
void objectreaction(int32_t obj, int32_t other);
// obj's energy has run out: what happens depends on its collision kind.
void wasteobject(int32_t obj);

// Navigation of the swarming enemies.
int32_t checkcollisions(int32_t obj);
int checkpassed(int32_t obj);
void getdestination(int32_t obj);
void navigate(int32_t obj);
void firestraight(int32_t obj);

// Behaviour routines (objcontrol).
void swarmattack(int32_t obj);
void guidedmissile(int32_t obj);
void fragmentmissile(int32_t obj);
void accelerate(int32_t obj);
void leftright(int32_t obj);
void leftrightfast(int32_t obj);
void spinfast(int32_t obj);
void waitaccelerate(int32_t obj);
void waitattack(int32_t obj);
void spinattack(int32_t obj);
void spinaccelerate(int32_t obj);
void spinonly(int32_t obj);
void flybyattack(int32_t obj);
void flybyspin(int32_t obj);
void moveattack(int32_t obj);
void moveleftright(int32_t obj);
void leftrightattack(int32_t obj);
void brickwall(int32_t obj);
void nothing(int32_t obj);
void pickup(int32_t obj);
void playercontrol(int32_t obj);
void gunfire1(int32_t obj);
void gunfire2(int32_t obj);

// ---- Game state: lives, the fire button, the carrier, docking, the smart bomb ----------
// Scan codes of the fire and smart bomb keys, and the controller choices.
enum : int { KEYLCONTROL = 0x1D, KEYSPACE = 0x39 };
enum : int32_t { CONTROLKEYBOARD = 0, CONTROLMOUSE = 1, CONTROLJOYSTICK = 2 };
// The first task of every frame: takes the next ship from the reserve (or
// ends the game), reads the fire button, then runs every object's behaviour.
void control();
// The window closes: a running game's score is saved as the high score when it is one.
void closegame();
// Behaviour of the carrier that brings a new ship.
void addplayer(int32_t obj);
// Behaviour of the docking station while it comes in, and once the ship is docked.
void docking(int32_t obj);
void dockingdone(int32_t obj);
// The smart bomb's expanding glows, once per frame while it runs.
void bombcontrol();

}  // namespace kreelor

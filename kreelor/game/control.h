// Behaviour helpers of the game's objects.
#pragma once
#include <cstdint>

namespace kreelor {

// Torque that turns obj back upright (no pitch, no roll); k scales it by 2^k.
void levelobject(int32_t obj, int32_t k);

// ---- Game state: lives, the fire button, the carrier, docking, the smart bomb ----------
// Scan codes of the fire and smart bomb keys, and the controller choices.
enum : int { KEYLCONTROL = 0x1D, KEYSPACE = 0x39 };
enum : int32_t { CONTROLKEYBOARD = 0, CONTROLMOUSE = 1, CONTROLJOYSTICK = 2 };
// The first task of every frame: takes the next ship from the reserve (or
// ends the game), reads the fire button, then runs every object's behaviour.
void control();
// Behaviour of the carrier that brings a new ship.
void addplayer(int32_t obj);
// Behaviour of the docking station while it comes in, and once the ship is docked.
void docking(int32_t obj);
void dockingdone(int32_t obj);
// The smart bomb's expanding glows, once per frame while it runs.
void bombcontrol();

}  // namespace kreelor

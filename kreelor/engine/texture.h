// Texture fillers: lit texels with a palette row per light level, and the
// electric spark image added into one channel.
#pragma once

#include "kreelor/engine/outline.h"

namespace kreelor {

void texturewrapped(spancontext& c);       // palette row from the interpolated light
void texturewrappedsolid(spancontext& c);  // palette row from the polygon's mean light; 4 times the repeat
void electricspark(spancontext& c);        // spark image pixels added into sparkmask's channel

// The lit span loops use 8-pixel vector steps where the processor has them and
// they are the faster (measured at the first lit span); both ways give the same
// pixels. Returns whether they were on; turning them on where the processor
// lacks them keeps the plain loop.
bool vectorspans(bool on);
bool vectorspansavailable();

}  // namespace kreelor

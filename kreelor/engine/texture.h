// Texture fillers: lit texels with a palette row per light level, and the
// electric spark image added into one channel.
#pragma once

namespace kreelor {

void texturewrapped();       // palette row from the interpolated light
void texturewrappedsolid();  // palette row from the polygon's mean light; 4 times the repeat
void electricspark();        // spark image pixels added into sparkmask's channel

}  // namespace kreelor

/*
 * Shows a guide image following the paddle's X at Y 388, visible only in states ordered before
 * gsTitle.
 */
#include "zubroll/play/Guide.h"

#include <algorithm>

namespace zubroll {

TGuideSprite::TGuideSprite(TSpriteEngine* e) : TPlayActor(e) {
  UseImage("Guide");
  SetZ(1);
  Collisioned = false;
  IgnoreGroup = 10;
  Y = 388;
}

void TGuideSprite::DoMove(int) {
  const int px = Ops ? Ops->PaddleX() : 0;
  // The paddle X is clamped to 0..331, then shifted by 8.
  X = std::min(std::max(px, 0), 331) + 8;
  Y = 388;
  Visible = GameState < gsTitle;
}

}  // namespace zubroll

// STUB: to be replaced by the sprite implementation.
#include "sprite/CSprite.h"
bool CSprite::ready() const { return false; }
int CSprite::init(CSpriteBase* base, SDL_Surface* screen) { mSpriteBase = base; mScreen = screen; return 0; }
void CSprite::draw() {}
void CSprite::clearBG() {}
void CSprite::updateBG() {}
void CSprite::setFrame(int) {}
int CSprite::getFrame() { return 0; }
float CSprite::getSpeed() { return 0; }
void CSprite::toggleAnim() {}
void CSprite::startAnim() {}
void CSprite::stopAnim() {}
void CSprite::rewind() {}
void CSprite::xset(float) {}
void CSprite::yset(float) {}
short Sprite_Collide(CSprite&, CSprite&) { return 0; }

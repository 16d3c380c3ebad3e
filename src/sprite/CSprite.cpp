// Sprites: drawing by frame, stepping by time, saving and restoring the
// background under themselves; and the overlap test.
#include "sprite/CSprite.h"

Uint32 (*SpriteTicks)() = SDL_GetTicks;

// A position in whole pixels: truncated toward zero, kept inside the
// range of a blit coordinate.
static Sint16 ToPixel(float v)
{
    if (!(v > -32768.0f)) // also NaN
        return -32768;
    if (v > 32767.0f)
        return 32767;
    return (Sint16)v;
}

bool CSprite::ready() const
{
    return mSpriteBase && mSpriteBase->mBuilt && mSpriteBase->mNumframes > 0 && mSpriteBase->mAnim
        && mSpriteBase->mAnim[0].image;
}

int CSprite::init(CSpriteBase* base, SDL_Surface* screen)
{
    mSpriteBase = base;
    if (ready()) {
        if (base->mNumframes > 1)
            mAnimating = 1;
        if (mBackreplacement)
            SDL_FreeSurface(mBackreplacement);
        mBackreplacement = SDL_GetVideoSurface() ? SDL_DisplayFormat(base->mAnim[0].image) : NULL;
        // Without the frame's colour key, background pixels of the key
        // colour come back too.
        if (mBackreplacement)
            SDL_SetColorKey(mBackreplacement, 0, 0);
    }
    mScreen = screen;
    return 0;
}

void CSprite::draw()
{
    if (!ready() || !mScreen)
        return;
    CSpriteBase* set = mSpriteBase;
    if (mFrame < 0 || mFrame >= set->mNumframes)
        mFrame = 0;
    if (mAnimating == 1) {
        // The next deadline counts from the step itself, so a slow frame
        // rate stretches the animation instead of skipping frames.
        float deadline = (float)mLastupdate + (float)set->mAnim[mFrame].pause * mSpeed;
        if ((float)SpriteTicks() > deadline) {
            mFrame++;
            if (mFrame > set->mNumframes - 1)
                mFrame = 0;
            mLastupdate = (Sint32)SpriteTicks();
        }
    }
    if (mDrawn == 0)
        mDrawn = 1;
    SDL_Rect dest;
    dest.x = ToPixel(mX);
    dest.y = ToPixel(mY);
    SDL_BlitSurface(set->mAnim[mFrame].image, NULL, mScreen, &dest);
}

void CSprite::clearBG()
{
    if (mDrawn != 1 || !mBackreplacement || !mScreen)
        return;
    SDL_Rect dest;
    dest.x = ToPixel(mOldX);
    dest.y = ToPixel(mOldY);
    SDL_BlitSurface(mBackreplacement, NULL, mScreen, &dest);
}

void CSprite::updateBG()
{
    mOldX = mX;
    mOldY = mY;
    if (!mBackreplacement || !mScreen || !mSpriteBase)
        return;
    // SDL cuts away the part left of or above the screen and shifts the
    // copy by as much, so it lands where clearBG puts it back.
    SDL_Rect src;
    src.x = ToPixel(mX);
    src.y = ToPixel(mY);
    src.w = (Uint16)mSpriteBase->mW;
    src.h = (Uint16)mSpriteBase->mH;
    SDL_Rect dest;
    dest.x = 0;
    dest.y = 0;
    SDL_BlitSurface(mScreen, &src, mBackreplacement, &dest);
}

void CSprite::setFrame(int nr)
{
    int last = ready() ? mSpriteBase->mNumframes - 1 : 0;
    if (nr > last)
        nr = last;
    if (nr < 0)
        nr = 0;
    mFrame = nr;
}

int CSprite::getFrame() { return mFrame; }

float CSprite::getSpeed() { return mSpeed; }

void CSprite::toggleAnim() { mAnimating = mAnimating == 1 ? 0 : 1; }

void CSprite::startAnim() { mAnimating = 1; }

void CSprite::stopAnim() { mAnimating = 0; }

void CSprite::rewind()
{
    mFrame = 0;
    mLastupdate = (Sint32)SpriteTicks();
}

void CSprite::xset(float nr) { mX = nr; }

void CSprite::yset(float nr) { mY = nr; }

short Sprite_Collide(CSprite& object1, CSprite& object2)
{
    // A sprite with nothing to show has no box.
    if (object1.getw() == 0 || object1.geth() == 0 || object2.getw() == 0 || object2.geth() == 0)
        return 0;

    double left1 = object1.getx() + 0.1 * object1.getw();
    double right1 = object1.getx() + 0.9 * object1.getw();
    double top1 = object1.gety() + 0.1 * object1.geth();
    double bottom1 = object1.gety() + 0.9 * object1.geth();
    double left2 = object2.getx() + 0.1 * object2.getw();
    double right2 = object2.getx() + 0.9 * object2.getw();
    double top2 = object2.gety() + 0.1 * object2.geth();
    double bottom2 = object2.gety() + 0.9 * object2.geth();

    // Strict tests: boxes whose edges meet collide.
    if (bottom1 < top2)
        return 0;
    if (top1 > bottom2)
        return 0;
    if (right1 < left2)
        return 0;
    if (left1 > right2)
        return 0;
    return 1;
}

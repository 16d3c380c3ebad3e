// A sprite: one animated figure that saves and restores the screen area
// under itself, and the overlap test of two sprites.
#pragma once
#include <SDL.h>

#include "sprite/CSpriteBase.h"

class CSprite {
public:
    CSprite() {}
    ~CSprite() {}

    int init(CSpriteBase* base, SDL_Surface* screen);
    // A new display surface (a new video mode); the saved background stays.
    void setScreen(SDL_Surface* screen) { mScreen = screen; }
    void draw();
    void clearBG();
    void updateBG();

    void setFrame(int nr);
    int getFrame();
    void setSpeed(float nr) { mSpeed = nr; }
    float getSpeed();
    void toggleAnim();
    void startAnim();
    void stopAnim();
    void rewind();

    void xadd(float nr) { mX += nr; }
    void yadd(float nr) { mY += nr; }
    void xset(float nr);
    void yset(float nr);
    void set(float xx, float yy)
    {
        mX = xx;
        mY = yy;
    }

    // What showing and moving the sprite change: for a checksum of the
    // game's state.
    struct State {
        int frame;
        float x, y, oldX, oldY;
        int animating, drawn;
        float speed;
        Sint32 lastupdate;
    };
    State state() const
    {
        return {mFrame, mX, mY, mOldX, mOldY, mAnimating, mDrawn, mSpeed, mLastupdate};
    }

    float getx() { return mX; }
    float gety() { return mY; }
    // Frame 0's size; 0 when the frame set holds no frame.
    int getw() { return ready() ? mSpriteBase->mAnim[0].image->w : 0; }
    int geth() { return ready() ? mSpriteBase->mAnim[0].image->h : 0; }

private:
    // The frame set has at least frame 0 to show.
    bool ready() const;

    // Zero to start with, so that a sprite made anywhere behaves like the
    // game's global ones.
    int mFrame = 0;
    float mX = 0, mY = 0;
    float mOldX = 0, mOldY = 0;
    int mAnimating = 0;
    int mDrawn = 0;
    float mSpeed = 0;
    Sint32 mLastupdate = 0;
    CSpriteBase* mSpriteBase = nullptr;
    SDL_Surface* mBackreplacement = nullptr;
    SDL_Surface* mScreen = nullptr;
};

// The clock the sprites animate by, in ms: SDL's ticks, unless the game
// gives them its own (a replay's).
extern Uint32 (*SpriteTicks)();

// 1 when the collision boxes (each sprite's frame-0 box inset by a tenth of
// its size) overlap or touch.
short Sprite_Collide(CSprite& object1, CSprite& object2);

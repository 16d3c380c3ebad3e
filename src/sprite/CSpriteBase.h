// A frame set: one animation loaded from a directory holding an "info"
// file and the frame bitmaps.
#pragma once
#include <SDL.h>

struct CSpriteFrame {
    SDL_Surface* image; // in the display format, colour-keyed if asked
    int pause;          // ms the frame stays, at sprite speed 1.0
};

// Plain record, zeroed to start with. Nothing frees a frame set.
class CSpriteBase {
public:
    // Loads the set from dir (no trailing slash). 0 on success, -1 on
    // failure; after a failure mNumframes counts only the frames loaded.
    int init(const char* dir);

    CSpriteFrame* mAnim = nullptr; // mNumframes frames
    int mBuilt = 0;                // 1 once the frame table is allocated
    int mNumframes = 0;            // frames that hold an image
    int mW = 0;                    // size of the first frame loaded
    int mH = 0;
};

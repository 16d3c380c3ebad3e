// The frame-set loader: reads "info" from the set's directory and loads
// the frame bitmaps it names, in the display format.
#include "sprite/CSpriteBase.h"

#include <cstdio>
#include <cstdlib>

// The line read, a path and a frame's file name each fit in this many
// bytes, NUL included.
static const int kBufLen = 255;

// A game's animation has a handful of frames. A count far beyond that is a
// broken header, not a request for gigabytes of frame table.
static const int kMaxFrames = 4096;

// Builds "dir/name" into path. A path that does not fit is reported and
// refused rather than cut short, so a truncated name is never opened.
static bool BuildPath(char* path, const char* dir, const char* name)
{
    int len = snprintf(path, kBufLen, "%s/%s", dir, name);
    if (len >= 0 && len < kBufLen)
        return true;
    printf("ERROR opening file %s/%s\n\n", dir, name);
    return false;
}

// A load that stops early keeps the frames that hold an image, and only
// those count, so nothing ever reads a frame that was never loaded.
static int Stop(CSpriteBase* set, FILE* info, int loaded, int result)
{
    fclose(info);
    set->mNumframes = loaded;
    return loaded > 0 ? result : -1;
}

int CSpriteBase::init(const char* dir)
{
    char buffer[kBufLen];
    char path[kBufLen];
    char name[kBufLen];
    int pause = 0, r = 0, g = 0, b = 0;

    if (!BuildPath(path, dir, "info"))
        return -1;
    FILE* info = fopen(path, "r");
    if (!info) {
        printf("ERROR opening file %s\n\n", path);
        return -1;
    }

    // Without a usable count there is nothing to allocate; the set stays
    // unbuilt, so sprites bound to it show nothing.
    int count = 0;
    if (!fgets(buffer, sizeof buffer, info) || sscanf(buffer, "FILES: %d", &count) != 1 || count < 1
        || count > kMaxFrames) {
        fclose(info);
        return -1;
    }
    CSpriteFrame* frames = (CSpriteFrame*)calloc(count, sizeof(CSpriteFrame));
    if (!frames) {
        fclose(info);
        return -1;
    }
    mAnim = frames;
    mNumframes = count;
    mBuilt = 1;

    int loaded = 0;
    while (loaded < mNumframes && fgets(buffer, sizeof buffer, info)) {
        char c = buffer[0];
        if (c == '#' || c == '\r' || c == '\n' || c == '\0')
            continue;
        // Fields a line leaves out keep the previous line's values.
        // A line of blanks only looks empty in an editor: skip it too.
        if (sscanf(buffer, "%254s %d %d %d %d", name, &pause, &r, &g, &b) < 1)
            continue;

        if (!BuildPath(path, dir, name))
            return Stop(this, info, loaded, -1);
        SDL_RWops* file = SDL_RWFromFile(path, "rb");
        SDL_Surface* bitmap = file ? SDL_LoadBMP_RW(file, 1) : NULL;
        if (!bitmap)
            return Stop(this, info, loaded, -1);

        if (r >= 0)
            SDL_SetColorKey(
                bitmap, SDL_SRCCOLORKEY, SDL_MapRGB(bitmap->format, r & 0xff, g & 0xff, b & 0xff));
        // Without a video mode there is no display format, and
        // SDL_DisplayFormat would not survive being asked.
        SDL_Surface* image = SDL_GetVideoSurface() ? SDL_DisplayFormat(bitmap) : NULL;
        SDL_FreeSurface(bitmap);
        if (!image)
            return Stop(this, info, loaded, -1);

        mAnim[loaded].image = image;
        mAnim[loaded].pause = pause;
        if (mW == 0)
            mW = image->w;
        if (mH == 0)
            mH = image->h;
        loaded++;
    }
    // An "info" that ends early leaves a shorter set, still usable.
    return Stop(this, info, loaded, 0);
}

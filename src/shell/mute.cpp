// M: the music and every sound channel silent, and back.
#include "shell/game.h"
#include "shell/shell.h"

// Volume, not pause: the tune and the sounds go on unheard, so that M again
// brings them back where they would be.
void ToggleMute()
{
    muted = !muted;
    int volume = muted ? 0 : MIX_MAX_VOLUME;
    Mix_Volume(-1, volume);
    Mix_VolumeMusic(volume);
}

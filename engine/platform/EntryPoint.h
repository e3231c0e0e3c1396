#pragma once
// The program's entry point on every platform. On Android, SDL's activity loads the game as the
// library "main" and calls SDL_main on its own thread; SDL_main.h renames main() to that there.
// On the desktop this header changes nothing. Include it in the file that defines main().
#if defined(__ANDROID__)
#include <SDL_main.h>
#endif

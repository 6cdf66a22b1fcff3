#include "platform/Application.h"

// SDL 1.2 on this platform has no start-up library of its own, so the process
// entry hands the command line straight to SDL_main.
int main(int argc, char** argv)
{
    return SDL_main(argc, argv);
}

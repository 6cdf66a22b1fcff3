#include "game/Simulation.h"
#include "app/Application.h"
#include "engine/SimulationRegistry.h"

// SDL 1.2 on this platform has no start-up library of its own, so the process
// entry hands the command line straight to SDL_main. The game's simulation
// types are registered here, in the executable, so that the engine library
// never depends on the game.
int main(int argc, char** argv)
{
    SimulationRegistry::registerType<Simulation>("Simulation");
    return SDL_main(argc, argv);
}

/*
 * Routes each event by its kind to the sound player, the message slot, the camera, the flames or
 * the display, keeping no state of its own.
 */
#include "game/RacePresentation.h"

#include "effects/FireParticlesystem.h"
#include "engine/Scene.h"
#include "game/HUD.h"
#include "game/RaceGlobals.h"
#include "platform/MessageSlot.h"
#include "platform/SoundPlayer.h"

void RacePresentation::take(const RaceEvent& event)
{
    switch (event.kind) {
    case RaceEvent::Kind::kSound:
        SoundPlayer::play(event.text);
        return;
    case RaceEvent::Kind::kMessage:
        postMessage(event.text);
        return;
    case RaceEvent::Kind::kFieldOfView:
        lookWith(event.value);
        return;
    case RaceEvent::Kind::kFlameSize:
        sizeFlames(event.value);
        return;
    case RaceEvent::Kind::kLapStarted:
    // Both kinds carry a round and a placing, and the display is given just those two, not which
    // kind it was.
    case RaceEvent::Kind::kRaceFinished:
        showLapChange(event);
        return;
    }
}

// The ship reports its view every tick; the projection is rebuilt only when
// the view changed.
void RacePresentation::lookWith(float fovDegrees)
{
    if (scene->camera()->fov() == fovDegrees)
        return;
    scene->camera()->setFov(fovDegrees);
    scene->camera()->updateProjection();
}

void RacePresentation::sizeFlames(float size)
{
    if (fire)
        fire->setSize(size);
    // Tested apart from the first flame, because a single-engine ship has no second one.
    if (fire2)
        fire2->setSize(size);
}

void RacePresentation::showLapChange(const RaceEvent& event)
{
    // Null before the race builds its display and again after the reset; a lap change raised then
    // is not shown.
    if (hud)
        hud->lapChanged(event.round, event.placing);
}

#pragma once

#include "engine/Octree.h"
#include "game/RaceLayout.h"

#include <array>
#include <cstdint>
#include <string>

// A computer-driven ship. It neither steers nor collides: each tick it moves a
// float index along its own enemy path of `currentTrack`, slower in curves,
// and sits on the interpolated path position facing one index ahead, banked
// into the curve. A weapon hit makes it spin once about its vertical axis
// while its progress dips to a standstill and recovers over one second.
// Its update needs `currentTrack` to be set (the world assembly does so).
class Enemyship : public Octree {
public:
    // Path indices per tick taken off every step, by `trackNum`: the ships
    // are slowest on the third track.
    static constexpr std::array<float, 3> trackSpeed = {float(RaceLayout::kEnemyTrackSpeed[0]),
                                                        float(RaceLayout::kEnemyTrackSpeed[1]),
                                                        float(RaceLayout::kEnemyTrackSpeed[2])};

    // Loads the ship model `name` (type "octree"); fatal when it is missing.
    explicit Enemyship(const std::string& name);
    // A ship drawn with and colliding as `hull`, already loaded: shared, not read again.
    explicit Enemyship(const CollisionMesh& hull);
    // The second ship of a model: shares the first one's mesh, copies its state.
    Enemyship(const Enemyship& other) = default;

    // One tick of driving along the enemy path; see the steps in the source.
    void updateNode() override;
    // Starts playing out a hit from the current `frame`; a hit during a hit
    // restarts it. True when the hit counts in the race's tally: the ship
    // was still racing and not already spinning.
    bool hit();
    // The same hit from a computer ship's weapon, left out of the player's
    // tally; true when it set a racing ship spinning.
    bool strike();
    // Scales the tick's whole advance, for a speed-up; 1 is none.
    float paceBoost() const { return paceBoost_; }
    void setPaceBoost(float paceBoost) { paceBoost_ = paceBoost; }

    // A hit is being played out.
    bool isHit() const { return isHit_; }
    // The `frame` of the most recent hit.
    int32_t hitFrame() const { return hitFrame_; }
    // Lap counter, compared with the player's for the race position.
    int16_t round() const { return round_; }
    void setRound(int16_t round) { round_ = round; }
    // Slot 0..7; selects the enemy path the ship drives.
    int16_t enemyIndex() const { return enemyIndex_; }
    void setEnemyIndex(int16_t enemyIndex) { enemyIndex_ = enemyIndex; }
    // Progress: float index along the enemy path, within (−1, n−1] for n usable points.
    float nearestTrackpoint() const { return nearestTrackpoint_; }
    void setNearestTrackpoint(float nearestTrackpoint) { nearestTrackpoint_ = nearestTrackpoint; }

private:
    // How the path turns at the ship's index.
    struct Curve {
        float magnitude;  // |turn| in degrees between the two segments, capped
        float bank;       // roll in degrees, signed towards the inside of the turn
    };

    uint16_t pathNumber() const { return uint16_t(enemyIndex_); }
    int32_t pathPoints() const;
    void advanceOneIndex(int32_t n);
    Curve measureCurve(int32_t n) const;
    float stepSize(float curveMagnitude) const;
    void advanceByStep(float step);
    static float paced(float step);
    float boosted(float step) const;
    void wrap(int32_t n);
    float lookAheadIndex(int32_t n) const;
    void placeOnPath(float lookAhead, float bank);
    void spinWhileHit();

    bool isHit_ = false;
    int32_t hitFrame_ = 0;
    int16_t round_ = 0;
    int16_t enemyIndex_ = 0;
    float nearestTrackpoint_ = 0.0f;
    float paceBoost_ = 1.0f;
};

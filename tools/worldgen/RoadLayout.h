#pragma once

// The cross-section of every circuit and how its textures are laid out.
// Lateral offsets are measured from the centreline towards the driver's right.
struct RoadLayout {
    // Drivable half-width: the inner faces of the walls stand this far out.
    static constexpr double kHalfWidth = 12.0;
    // The walls' thickness; the road surface runs on under them.
    static constexpr double kWallThickness = 1.2;
    static constexpr double kSurfaceHalfWidth = kHalfWidth + kWallThickness;
    // The visible wall's height above the road and depth below it.
    static constexpr double kWallHeight = 4.0;
    static constexpr double kWallFooting = 1.0;
    // The invisible collision wall spans from this far below the road to this
    // far above it: a ship hovers 3 units up, its proxy a unit or so around that.
    static constexpr double kCollisionBelow = 1.5;
    static constexpr double kCollisionAbove = 8.0;
    // The road's cross-sections stand this share of a station spacing before
    // each station, and have vertices at these lateral offsets: every racing
    // line then passes through the inside of the road's faces, well away from
    // their edges and diagonals.
    static constexpr double kSectionLead = 1.0 / 3.0;
    static constexpr double kSectionLaterals[4] = {-kSurfaceHalfWidth, -5.6, 5.6, kSurfaceHalfWidth};
    // Walls and collision walls are built on every second station.
    static constexpr int kWallStationStep = 2;

    // The computer ships' lanes, by enemy slot 0..7: spread across the road
    // 2.8 units apart, neighbouring grid slots on opposite sides.
    static constexpr double kEnemyLanes[8] = {-9.8, 9.8, -4.2, 4.2, -7.0, 7.0, -1.4, 1.4};

    // Road texture: an atlas of two halves side by side, the plain road on the
    // left (u 0..0.5) and the start line on the right (u 0.5..1). Both repeat
    // along the road (v) once every period; the start half carries the
    // chequered line at v = 0.
    static constexpr int kRoadTextureWidth = 512;
    static constexpr int kRoadTextureHeight = 512;
    static constexpr double kRoadTexturePeriod = 4.0 * kSurfaceHalfWidth;  // about square texels
    static constexpr double kAtlasHalf = 0.5;
    static constexpr double kAtlasGutter = 2.0 / kRoadTextureWidth;  // keeps the halves from bleeding
    // Stations each side of the start line that use the start half.
    static constexpr int kStartPieceStations = 12;
    // Lane markings: dashed lines at these offsets, solid edge lines at +-kEdgeLine.
    static constexpr double kLaneLines[3] = {-6.0, 0.0, 6.0};
    static constexpr double kEdgeLine = 11.2;
    static constexpr double kLineWidth = 0.35;
    static constexpr double kDashShare = 0.45;      // of the period, painted
    static constexpr double kStartLineLength = 3.0; // units along the road, chequered

    // Wall texture: the inner face on top (rows 0..kWallFaceRows) and the cap below.
    static constexpr int kWallTextureWidth = 512;
    static constexpr int kWallTextureHeight = 128;
    static constexpr double kWallFaceShare = 0.75;
    static constexpr double kWallTexturePeriod = 24.0;
};

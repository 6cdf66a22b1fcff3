// Full-screen pass over the off-screen scene: a camera motion blur and light
// scattering, added together. Texture coordinates run in pixels.
#version 110
#extension GL_ARB_texture_rectangle : enable

uniform sampler2DRect colorTexture;   // scene colour
uniform sampler2DRect depthTexture;   // scene depth, plain values in [0, 1]
uniform int numSamples;               // motion-blur samples per pixel
uniform int g_width;                  // viewport size in pixels
uniform int g_height;
// Both matrices arrive transposed, so they multiply row vectors: v * M.
uniform mat4 g_previousViewProjectionMatrix;
uniform mat4 g_ViewProjectionInverseMatrix;
// The light's clip position mapped like a screen position but not divided by
// its w: x = cx/2 + 0.5, y = 1 - (cy/2 + 0.5), z = cz (> 0 only for a light
// well in front). The divide is done here, with w recovered below.
uniform vec3 screenLightPos;
uniform float decay;                  // per-step fall-off of the scattering
uniform float weight;                 // weight of each scattering sample
uniform float exposure;               // overall scale of the scattering

// Upper bound of numSamples; loops in this GLSL need a constant bound.
const int kMaxBlurSamples = 32;
// Longest smear in pixels, so that a camera cut does not smear the picture flat.
const float kMaxBlurPixels = 64.0;
// Steps marched from each pixel towards the light.
const int kScatterSteps = 32;
// Radius of the light's glow, as a fraction of the screen height.
const float kGlowRadius = 0.2;
// Colour of the scattered light: a warm white sun.
const vec3 kLightColour = vec3(1.0, 0.95, 0.85);
// The farthest depth written (1 - 2^-22): below the cleared 1.0, so that
// background pixels still pass a "less" depth test and show their blur and
// glow, yet behind everything the camera can draw.
const float kFarthestDepth = 0.99999976;
// Below this a homogeneous w counts as zero.
const float kTinyW = 0.000001;

vec2 screenSize()
{
    return vec2(float(g_width), float(g_height));
}

// How far, in pixels, the point seen at this pixel moved on the screen since
// the previous tick: its world position is rebuilt from depth with the
// current inverse view-projection and reprojected with the previous one.
vec2 velocityAt(vec2 pixel, float depth)
{
    vec2 size = screenSize();
    vec4 ndc = vec4(pixel / size * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 world = ndc * g_ViewProjectionInverseMatrix;
    if (abs(world.w) < kTinyW)
        return vec2(0.0);
    world /= world.w;
    vec4 before = world * g_previousViewProjectionMatrix;
    if (before.w < kTinyW)
        return vec2(0.0);
    vec2 velocity = (ndc.xy - before.xy / before.w) * 0.5 * size;
    float pixels = length(velocity);
    if (pixels > kMaxBlurPixels)
        velocity *= kMaxBlurPixels / pixels;
    return velocity;
}

// The mean of numSamples colours spread evenly along the velocity, centred
// on the pixel.
vec3 motionBlur(vec2 pixel, vec2 velocity)
{
    int samples = int(clamp(float(numSamples), 1.0, float(kMaxBlurSamples)));
    float span = samples > 1 ? 1.0 / float(samples - 1) : 0.0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kMaxBlurSamples; ++i) {
        if (i >= samples)
            break;
        float t = float(i) * span - 0.5 * float(samples > 1);
        sum += texture2DRect(colorTexture, pixel + velocity * t).rgb;
    }
    return sum / float(samples);
}

// Light let through at a pixel: only open background passes it, fading out
// with the distance from the light.
float lightSource(vec2 pixel, vec2 lightPixel)
{
    if (texture2DRect(depthTexture, pixel).r < 1.0)
        return 0.0;
    float reach = kGlowRadius * screenSize().y;
    return clamp(1.0 - distance(pixel, lightPixel) / reach, 0.0, 1.0);
}

// Where the light lands, in pixels from the bottom left. The light is a point
// (x, y, z, 1), so the inverse view-projection takes its clip position back to
// w = 1; the last row of that inverse (a column here, the matrix being
// transposed) gives the clip w that the uniform left undivided.
bool lightOnScreen(out vec2 lightPixel)
{
    vec2 clipXY = vec2(2.0 * screenLightPos.x - 1.0, 1.0 - 2.0 * screenLightPos.y);
    vec4 lastRow = g_ViewProjectionInverseMatrix[3];
    if (abs(lastRow.w) < kTinyW)
        return false;
    float clipW = (1.0 - dot(lastRow.xyz, vec3(clipXY, screenLightPos.z))) / lastRow.w;
    if (clipW < kTinyW)
        return false;
    lightPixel = (clipXY / clipW * 0.5 + 0.5) * screenSize();
    return true;
}

// Marches from the pixel to the light, adding up the light let through on
// the way; each step weighs `decay` times the one before, so the stretch
// nearest the pixel counts most. A path that is open all the way adds
// exposure times weight of the light's colour.
vec3 lightScattering(vec2 pixel)
{
    if (screenLightPos.z <= 0.0)
        return vec3(0.0);
    vec2 lightPixel;
    if (!lightOnScreen(lightPixel))
        return vec3(0.0);
    vec2 stride = (lightPixel - pixel) / float(kScatterSteps);
    vec2 position = pixel;
    float illumination = 1.0;
    float sum = 0.0;
    float totalIllumination = 0.0;
    for (int i = 0; i < kScatterSteps; ++i) {
        position += stride;
        sum += lightSource(position, lightPixel) * illumination * weight;
        totalIllumination += illumination;
        illumination *= decay;
    }
    return kLightColour * (exposure * sum / totalIllumination);
}

void main()
{
    vec2 pixel = gl_TexCoord[0].xy;
    float depth = texture2DRect(depthTexture, pixel).r;
    vec3 colour = motionBlur(pixel, velocityAt(pixel, depth)) + lightScattering(pixel);
    gl_FragColor = vec4(colour, 1.0);
    // The scene's own depth, so that what is drawn after this pass is
    // hidden behind the scene's surfaces as if it had been drawn with them.
    gl_FragDepth = min(depth, kFarthestDepth);
}

// Gooch shading, fragment stage: a warm-to-cool tone from the direction of
// the light, turned cool and darker where any of the three shadow maps sees
// a caster between the surface and the light, with an optional texture,
// specular highlight and quake ripple. gooch.vert tells where the light is
// taken from and which defines there are. With VERTEX_TONES the tone comes
// from the vertices (without shadows or highlight) and only the texture and
// the ripple are added here.

#ifndef VERTEX_TONES

// The two tones (cycled by the game) and how much surface colour each takes in.
uniform vec3 WarmColor;
uniform vec3 CoolColor;
uniform vec3 SurfaceColor;
uniform float DiffuseWarm;
uniform float DiffuseCool;
#ifndef NO_SHADOWS
// The three depth maps, compared against r / q (GL_LEQUAL) by the hardware.
uniform sampler2DShadow shadowMap[3];
#endif
#endif

#ifdef TEXTURING
uniform sampler2D texUnit0;
#endif

#if !defined(NO_SPECULAR) && !defined(VERTEX_TONES)
const float kSpecularStrength = 0.5;
const float kShininess = 32.0;
#endif

#ifdef QUAKE_DISRUPTOR
// How strongly the ripple's rings brighten and darken the surface.
const float kQuakeShading = 0.45;
varying float quakeWave;
#endif

#ifdef VERTEX_TONES
varying vec3 vertexTone;
#else
// What is left of the tone in shadow, on top of turning it cool.
const float kShadowBrightness = 0.6;

varying vec3 eyeNormal;
varying vec3 eyePosition;
varying vec3 eyeLight;
#endif

#if !defined(NO_SHADOWS) && !defined(VERTEX_TONES)
// Depth, in map units, that a surface may lie behind the stored depth and
// still count as lit: keeps flat receivers that are casters too from
// shadowing themselves.
const float kShadowBias = 0.0001;

varying vec4 shadowCoord0;
varying vec4 shadowCoord1;
varying vec4 shadowCoord2;

// 1.0 where the map sees no caster in front of the point, else 0.0. Points
// outside the map's frustum sideways or behind the light are lit; points
// beyond its far plane compare as lying on it, so they are shadowed only
// where a caster was drawn.
float litFraction(sampler2DShadow map, vec4 coord)
{
    if (coord.q <= 0.0)
        return 1.0;
    vec2 st = coord.st / coord.q;
    if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0))))
        return 1.0;
    float r = min(coord.p, coord.q) - kShadowBias * coord.q;
    return step(0.5, shadow2DProj(map, vec4(coord.st, r, coord.q)).r);
}
#endif

void main()
{
#ifdef VERTEX_TONES
    vec3 color = vertexTone;
#else
    vec3 n = normalize(eyeNormal);
    vec3 l = normalize(eyeLight - eyePosition);
    float nDotL = dot(n, l);
    // A surface turned away from the light shadows itself.
#ifdef NO_SHADOWS
    float lit = step(0.0, nDotL);
#else
    // A part of a mesh wholly outside a map's reach is drawn by a program
    // with SKIP_SHADOW_MAP0 or 1 defined: that lookup would be lit anyway.
#ifdef SKIP_SHADOW_MAP0
    float lit0 = 1.0;
#else
    float lit0 = litFraction(shadowMap[0], shadowCoord0);
#endif
#ifdef SKIP_SHADOW_MAP1
    float lit1 = 1.0;
#else
    float lit1 = litFraction(shadowMap[1], shadowCoord1);
#endif
    float lit = step(0.0, nDotL) * lit0 * lit1 * litFraction(shadowMap[2], shadowCoord2);
#endif

    // Gooch: facing the light is warm, facing away is cool; shadow is cool.
    float towardLight = lit * 0.5 * (1.0 + nDotL);
    vec3 cool = min(CoolColor + DiffuseCool * SurfaceColor, 1.0);
    vec3 warm = min(WarmColor + DiffuseWarm * SurfaceColor, 1.0);
    vec3 color = mix(cool, warm, towardLight) * mix(kShadowBrightness, 1.0, lit);
#endif

#ifdef TEXTURING
    color *= texture2D(texUnit0, gl_TexCoord[0].st).rgb;
#endif
#if !defined(NO_SPECULAR) && !defined(VERTEX_TONES)
    vec3 reflected = reflect(-l, n);
    vec3 towardEye = normalize(-eyePosition);
    color += lit * kSpecularStrength * pow(max(dot(reflected, towardEye), 0.0), kShininess);
#endif
#ifdef QUAKE_DISRUPTOR
    color *= 1.0 + kQuakeShading * quakeWave;
#endif
    gl_FragColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}

// Gooch shading, vertex stage. The game puts optional lines in front of this
// source: "#define TEXTURING", "#define NO_SPECULAR", "#define QUAKE_DISRUPTOR",
// and for the cheaper pictures "#define NO_SHADOWS" (no map lookups; the
// light is LightPosition) and "#define VERTEX_TONES" (the tone is worked out
// here, per vertex, without shadows or highlight).
// Written for GLSL 1.10 (no #version line: the defines must come first).

// For shadow map i: eye-space position to homogeneous map coordinates (s, t, r, q).
uniform mat4 sm[3];
// The key light, in eye coordinates, for as long as no shadow map tells
// where the light really is.
uniform vec3 LightPosition;

#ifdef QUAKE_DISRUPTOR
// The running quake's position (x, y, z, 1) in the mesh's coordinates, which
// are world coordinates for the untransformed track meshes that carry it.
uniform vec4 qdPosition;
// Non-zero while a quake runs.
uniform int qdEnabled;

// The ripple: rings this far apart (world units) ...
const float kQuakeWavelength = 6.0;
// ... fading out to nothing at this distance ...
const float kQuakeRadius = 45.0;
// ... lifting the surface along its normal by up to this much.
const float kQuakeAmplitude = 1.5;
const float kTwoPi = 6.2831853;

varying float quakeWave;  // -1..1: where this vertex sits on the ripple, 0 outside it
#endif

#ifdef VERTEX_TONES
// The two tones and how much surface colour each takes in, as gooch.frag has them.
uniform vec3 WarmColor;
uniform vec3 CoolColor;
uniform vec3 SurfaceColor;
uniform float DiffuseWarm;
uniform float DiffuseCool;
varying vec3 vertexTone;
#else
varying vec3 eyeNormal;
varying vec3 eyePosition;
varying vec3 eyeLight;  // where the light is, in eye coordinates
#endif
#if !defined(NO_SHADOWS) && !defined(VERTEX_TONES)
varying vec4 shadowCoord0;
varying vec4 shadowCoord1;
varying vec4 shadowCoord2;
#endif

// A map's matrix sends the light's own position to s = t = q = 0: the
// intersection of three planes, found by Cramer's rule. A map that has never
// been generated has no such point (its planes are parallel).
bool lightFromMap(mat4 m, out vec3 light)
{
    // Rows s, t and q of the column-major matrix, as planes a.x + d = 0.
    vec4 s = vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    vec4 t = vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    vec4 q = vec4(m[0][3], m[1][3], m[2][3], m[3][3]);
    vec3 tq = cross(t.xyz, q.xyz);
    float determinant = dot(s.xyz, tq);
    float scale = length(s.xyz) * length(t.xyz) * length(q.xyz);
    if (abs(determinant) <= 1.0e-6 * scale)
        return false;
    light = -(s.w * tq + t.w * cross(q.xyz, s.xyz) + q.w * cross(s.xyz, t.xyz)) / determinant;
    return true;
}

// The light the shadow maps were made from (the static map, fitted once to
// whole meshes, is the steadiest), else LightPosition.
vec3 keyLight()
{
#if defined(NO_SHADOWS) || defined(VERTEX_TONES)
    return LightPosition;
#else
    vec3 light;
    if (lightFromMap(sm[2], light) || lightFromMap(sm[1], light) || lightFromMap(sm[0], light))
        return light;
    return LightPosition;
#endif
}

#ifdef VERTEX_TONES
// The warm-to-cool tone of gooch.frag, without its shadow lookups.
vec3 goochTone(vec3 n, vec3 l)
{
    float towardLight = step(0.0, dot(n, l)) * 0.5 * (1.0 + dot(n, l));
    vec3 cool = min(CoolColor + DiffuseCool * SurfaceColor, 1.0);
    vec3 warm = min(WarmColor + DiffuseWarm * SurfaceColor, 1.0);
    return mix(cool, warm, towardLight);
}
#endif

vec4 displaced(vec4 vertex)
{
#ifdef QUAKE_DISRUPTOR
    quakeWave = 0.0;
    if (qdEnabled != 0) {
        float d = distance(vertex.xyz / vertex.w, qdPosition.xyz / qdPosition.w);
        float fade = 1.0 - smoothstep(0.0, kQuakeRadius, d);
        quakeWave = sin(d * kTwoPi / kQuakeWavelength) * fade;
        vertex.xyz += normalize(gl_Normal) * (kQuakeAmplitude * quakeWave) * vertex.w;
    }
#endif
    return vertex;
}

void main()
{
    vec4 eye = gl_ModelViewMatrix * displaced(gl_Vertex);
#ifdef VERTEX_TONES
    vertexTone = goochTone(normalize(gl_NormalMatrix * gl_Normal), normalize(keyLight() - eye.xyz / eye.w));
#else
    eyePosition = eye.xyz / eye.w;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    eyeLight = keyLight();
#endif
#if !defined(NO_SHADOWS) && !defined(VERTEX_TONES)
    shadowCoord0 = sm[0] * eye;
    shadowCoord1 = sm[1] * eye;
    shadowCoord2 = sm[2] * eye;
#endif
#ifdef TEXTURING
    gl_TexCoord[0] = gl_MultiTexCoord0;
#endif
    gl_Position = gl_ProjectionMatrix * eye;
}

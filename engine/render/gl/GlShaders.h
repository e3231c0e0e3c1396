#pragma once
// Private to engine/render/gl: the shader sources of the renderer, without their #version line.
// GlProgram puts the line for the context in front: GLSL 3.30 core on desktop OpenGL 3.3, GLSL ES
// 3.00 (with high precision as the default) on OpenGL ES 3.0. The sources keep to what both share.

namespace engine::gl::shaders {

// Meshes, instanced: attributes 0..2 from the mesh, 4..7 the model matrix of each instance.
//
// Each program is one variant, picked by #define lines in front of the source, so a pixel pays
// only for what its material and the quality level use (a software rasteriser runs both sides of
// a branch):
//   MODE     0 lit, 1 unlit, 2 solid colour (the outline pass), 3 additive
//   WIND     1: vegetation sways
//   SHADOWS  0 none, 1 hard (one texel read), 2 soft (3 x 3 filtered taps)
//   DETAIL   ground detail near the camera: 0 none, 1 colour grain, 2 grain and relief,
//            3 grain, relief and snow glints
//   FOG      0 off, 1 linear, 2 exponential
inline const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uTime;
uniform float uWind;
uniform float uOutlineWidth;   // pixels
uniform vec2 uViewportSize;    // pixels
uniform vec3 uMeshCentre;      // the mesh's bounds centre, the outline grows away from it
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if SHADOWS > 0
out vec4 vShadow;
#endif

void main() {
    vec3 p = aPosition;
#if WIND
    // Vegetation sways more the higher above its root a vertex is.
    float h = max(p.y, 0.0);
    vec3 root = aModel[3].xyz;
    float phase = uTime * 1.6 + root.x * 0.37 + root.z * 0.23;
    p.x += sin(phase) * 0.03 * h * uWind;
    p.z += cos(phase * 0.8) * 0.02 * h * uWind;
#endif
    vec4 world = aModel * vec4(p, 1.0);
#if MODE != 2
    // The cofactor matrix turns normals as the inverse transpose does, up to the determinant:
    // its sign is kept (mirrored instances), its size goes with the normalisation.
    mat3 m = mat3(aModel);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float flip = dot(m[0], cof[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = normalize(cof * aNormal) * flip;
#else
    vNormal = aNormal;
#endif
    vWorld = world.xyz;
    vColor = aColor;
#if SHADOWS > 0
    vShadow = uShadowMatrix * world;
#endif
    gl_Position = uViewProjection * world;
#if MODE == 2
    vec4 centre = uViewProjection * (aModel * vec4(uMeshCentre, 1.0));
    vec2 away = (gl_Position.xy / gl_Position.w - centre.xy / centre.w) * uViewportSize * 0.5;
    float len = length(away);
    if (len > 1e-4 && centre.w > 0.0)
        gl_Position.xy += (away / len) * (2.0 * uOutlineWidth / uViewportSize) * gl_Position.w;
#endif
}
)";

inline const char* kMeshFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#if SHADOWS > 0
in vec4 vShadow;
#endif
uniform vec4 uColor;
uniform vec3 uSunDirection;    // the way the light travels
uniform vec3 uSunColor;        // colour x intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform float uShadowTexel;
#if SHADOWS == 1
uniform sampler2D uShadowDepth;    // the map's depths, read texel by texel
#elif SHADOWS == 2
uniform sampler2DShadow uShadowMap; // compared and filtered by the sampler
#endif
#if DETAIL > 0
uniform sampler2D uNoise;      // a 64 x 64 tile of random values in each channel, filtered
#endif
uniform vec3 uFogColor;
uniform vec3 uFogParams;       // start, end, density
uniform vec3 uCameraPosition;
uniform float uGroundDetail;   // strength of the ground detail
uniform float uSparkle;        // strength of the snow glints
uniform float uDetailReach;    // metres from the camera the detail fades out by
out vec4 fragColor;

#if DETAIL >= 3
float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
#endif
#if DETAIL > 0
// Value noise, 0..1, with one lattice point a metre / `scale`: the tile's texels are the lattice
// and the sampler's filter interpolates between them (one read instead of four hashes).
vec4 valueNoise(vec2 p) { return texture(uNoise, (p + 0.5) / 64.0); }
#endif

#if SHADOWS > 0
float sunVisibility(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    // Outside the map is lit: a clamped coordinate and a depth past the far plane make every tap
    // pass, with no branch around the taps.
    float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) * step(p.z, 1.0);
    p.z -= 0.0015 + 0.004 * (1.0 - ndl);
#if SHADOWS == 1
    vec2 size = vec2(textureSize(uShadowDepth, 0));
    ivec2 texel = ivec2(clamp(p.xy * size, vec2(0.0), size - 1.0));
    float seen = step(p.z, texelFetch(uShadowDepth, texel, 0).r);
#else
    float seen = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            seen += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z));
    seen /= 9.0;
#endif
    return mix(1.0, seen, inside);
}
#endif

float fogVisibility() {
#if FOG == 1
    float d = length(vWorld - uCameraPosition);
    return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
#elif FOG == 2
    float k = uFogParams.z * length(vWorld - uCameraPosition);
    return exp(-k * k);
#else
    return 1.0;
#endif
}

void main() {
#if MODE == 2
    fragColor = uColor;
#else
    vec4 base = vColor * uColor;
    vec3 colour = base.rgb;
#if MODE == 0
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float glint = 0.0;
#if DETAIL > 0
    // Near the camera the ground gets relief and grain the vertices are too far apart to carry:
    // two octaves of noise tilt the normal and vary the colour.
    float near = 1.0 - smoothstep(uDetailReach * 0.45, uDetailReach, length(vWorld - uCameraPosition));
    vec2 p = vWorld.xz;
    vec4 coarse = valueNoise(p * 0.9);
    float a = coarse.r;
    float c = valueNoise(p * 4.3).b;
    base.rgb *= 1.0 + (c + a - 1.0) * 0.16 * uGroundDetail * near;
#if DETAIL >= 2
    float b = coarse.g;
    vec2 tilt = (vec2(a, b) - 0.5) * 0.55 + (c - 0.5) * 0.25;
    n = normalize(n + vec3(tilt.x, 0.0, tilt.y) * (uGroundDetail * near));
#endif
#if DETAIL >= 3
    // A crystal in a few of the small cells catches the sun for the camera where it stands: the
    // cell and the view together pick it.
    vec2 cell = floor(p * 16.0);
    vec3 v = normalize(uCameraPosition - vWorld);
    float pick = hash12(cell + floor(v.xz * 9.0) * 17.0);
    glint = step(1.0 - 0.005 * uSparkle, pick) * near * near;
#endif
#endif
    float ndl = max(dot(n, -uSunDirection), 0.0);
    float lit = 1.0;
#if SHADOWS > 0
    lit = 1.0 - uShadowStrength * (1.0 - sunVisibility(ndl)) * step(1e-6, ndl);
#endif
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    colour = base.rgb * (ambient + uSunColor * ndl * lit) + glint * lit * vec3(0.9, 0.95, 1.0);
#endif
    float fog = fogVisibility();
#if MODE == 3
    fragColor = vec4(colour * fog, base.a);
#else
    fragColor = vec4(mix(uFogColor, colour, fog), base.a);
#endif
#endif
}
)";

inline const char* kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform float uTime;
uniform float uWind;
void main() {
    vec3 p = aPosition;
#if WIND
    float h = max(p.y, 0.0);
    vec3 root = aModel[3].xyz;
    float phase = uTime * 1.6 + root.x * 0.37 + root.z * 0.23;
    p.x += sin(phase) * 0.03 * h * uWind;
    p.z += cos(phase * 0.8) * 0.02 * h * uWind;
#endif
    gl_Position = uViewProjection * (aModel * vec4(p, 1.0));
}
)";

inline const char* kShadowFragment = R"(void main() {}
)";

// The sky: a dome of directions drawn at the far plane after the opaque meshes, so the depth test
// leaves it only the pixels nothing else covers. Its colours are worked out per vertex (the rings
// crowd round the horizon, where the gradient bends), so each sky pixel costs one interpolation.
// The sun's disc and glow are a second pass over a small quad round the sun.
inline const char* kSkyVertex = R"(layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uFogMode;
uniform vec3 uFogColor;
out vec3 vColor;
void main() {
    vec3 dir = aDirection;
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(max(dir.y, 0.0), 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.5));
    // The horizon melts into the fog, so distant ground and sky meet without a seam.
    if (uFogMode != 0) c = mix(uFogColor, c, smoothstep(0.0, 0.18, dir.y));
    vColor = c;
    // A direction is a point at infinity: w = 0 drops the camera's position; depth at the far plane.
    vec4 p = uViewProjection * vec4(dir, 0.0);
    gl_Position = p.xyww;
}
)";

inline const char* kSkyFragment = R"(in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun over the dome, added: corner directions round it, the disc and glow per pixel.
inline const char* kSunVertex = R"(layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uToSun;     // unit
uniform vec3 uRight;     // unit, across the sun
uniform vec3 uUp;        // unit, across the sun
uniform float uSpread;   // tangent of the glow's reach
out vec3 vDirection;
void main() {
    vec3 dir = uToSun + (uRight * aCorner.x + uUp * aCorner.y) * uSpread;
    vDirection = dir;
    vec4 p = uViewProjection * vec4(dir, 0.0);
    gl_Position = p.xyww;
}
)";

inline const char* kSunFragment = R"(in vec3 vDirection;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    float s = dot(normalize(vDirection), uToSun);
    fragColor = vec4(uSunColor * (smoothstep(0.9994, 0.9997, s) * 1.2 + pow(max(s, 0.0), 180.0) * 0.3), 1.0);
}
)";

// Particles: a quad per particle, instanced. Attribute 0 is the corner, 1..3 per particle.
inline const char* kParticleVertex = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aVelocity;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform float uStretch;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 centre = aPositionSize.xyz;
    float size = aPositionSize.w;
    vec3 right = uCameraRight * size;
    vec3 up = uCameraUp * size;
    float speed = length(aVelocity);
    if (uStretch > 0.0 && speed > 1e-4) {
        // A streak along the velocity, facing the camera.
        vec3 axis = aVelocity / speed;
        vec3 toCamera = normalize(uCameraPosition - centre);
        vec3 side = cross(axis, toCamera);
        float sideLength = length(side);
        if (sideLength > 1e-4) {
            right = side / sideLength * size;
            up = axis * (size + speed * uStretch);
        }
    }
    vec3 p = centre + (right * aCorner.x + up * aCorner.y) * 0.5;
    gl_Position = uViewProjection * vec4(p, 1.0);
    vCorner = aCorner;
    vColor = aColor;
}
)";

inline const char* kParticleFragment = R"(in vec2 vCorner;
in vec4 vColor;
uniform float uStretch;
out vec4 fragColor;
void main() {
    float a = uStretch > 0.0 ? 1.0 - abs(vCorner.x) : smoothstep(1.0, 0.35, length(vCorner));
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Widgets: Dear ImGui's vertex format (position, uv, packed colour).
inline const char* kWidgetVertex = R"(layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

inline const char* kWidgetFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

} // namespace engine::gl::shaders

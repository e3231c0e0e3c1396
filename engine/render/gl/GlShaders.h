#pragma once
// Private to engine/render/gl: the shader sources of the renderer, without their #version line.
// GlProgram puts the line for the context in front: GLSL 3.30 core on desktop OpenGL 3.3, GLSL ES
// 3.00 (with high precision as the default) on OpenGL ES 3.0. The sources keep to what both share.

namespace engine::gl::shaders {

// Meshes, instanced: attributes 0..2 from the mesh, 4..7 the model matrix of each instance.
inline const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uTime;
uniform float uWind;
uniform float uOutlineWidth;   // pixels; 0 outside the outline pass
uniform vec2 uViewportSize;    // pixels
uniform vec3 uMeshCentre;      // the mesh's bounds centre, the outline grows away from it
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;

void main() {
    vec3 p = aPosition;
    if (uWind > 0.0) {
        // Vegetation sways more the higher above its root a vertex is.
        float h = max(p.y, 0.0);
        vec3 root = aModel[3].xyz;
        float phase = uTime * 1.6 + root.x * 0.37 + root.z * 0.23;
        p.x += sin(phase) * 0.03 * h * uWind;
        p.z += cos(phase * 0.8) * 0.02 * h * uWind;
    }
    vec4 world = aModel * vec4(p, 1.0);
    vNormal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
    vWorld = world.xyz;
    vColor = aColor;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
    if (uOutlineWidth > 0.0) {
        vec4 centre = uViewProjection * (aModel * vec4(uMeshCentre, 1.0));
        vec2 away = (gl_Position.xy / gl_Position.w - centre.xy / centre.w) * uViewportSize * 0.5;
        float len = length(away);
        if (len > 1e-4 && centre.w > 0.0)
            gl_Position.xy += (away / len) * (2.0 * uOutlineWidth / uViewportSize) * gl_Position.w;
    }
}
)";

inline const char* kMeshFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
uniform vec4 uColor;
uniform int uMode;             // 0 lit, 1 unlit, 2 solid colour (outline), 3 additive
uniform vec3 uSunDirection;    // the way the light travels
uniform vec3 uSunColor;        // colour x intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uShadowMode;       // 0 none, 1 hard, 2 soft
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform int uReceiveShadows;
uniform int uFogMode;          // 0 off, 1 linear, 2 exponential
uniform vec3 uFogColor;
uniform vec3 uFogParams;       // start, end, density
uniform vec3 uCameraPosition;
uniform float uGroundDetail;   // 0 off; fine relief and grain near the camera
uniform float uSparkle;        // 0 off; snow glints
uniform float uDetailReach;    // metres from the camera the detail fades out by
uniform int uDetailRelief;     // 0: colour grain only (low quality); 1: relief and glints too
out vec4 fragColor;

float hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
// Smooth value noise, 0..1.
float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash12(i), b = hash12(i + vec2(1.0, 0.0));
    float c = hash12(i + vec2(0.0, 1.0)), d = hash12(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float sunVisibility(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0015 + 0.004 * (1.0 - ndl);
    if (uShadowMode == 1) return texture(uShadowMap, p);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z));
    return sum / 9.0;
}

float fogVisibility() {
    float d = length(vWorld - uCameraPosition);
    if (uFogMode == 1) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
    if (uFogMode == 2) { float k = uFogParams.z * d; return exp(-k * k); }
    return 1.0;
}

void main() {
    if (uMode == 2) { fragColor = uColor; return; }
    vec4 base = vColor * uColor;
    vec3 colour = base.rgb;
    float glint = 0.0;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        if (uGroundDetail > 0.0) {
            // Near the camera the ground gets relief and grain the vertices are too far apart to
            // carry: two octaves of noise tilt the normal and vary the colour.
            float near = 1.0 - smoothstep(uDetailReach * 0.45, uDetailReach, length(vWorld - uCameraPosition));
            if (near > 0.0) {
                vec2 p = vWorld.xz;
                float a = valueNoise(p * 0.9);
                float c = valueNoise(p * 4.3);
                base.rgb *= 1.0 + (c + a - 1.0) * 0.16 * uGroundDetail * near;
                if (uDetailRelief != 0) {
                    float b = valueNoise(p * 0.9 + 37.0);
                    vec2 tilt = (vec2(a, b) - 0.5) * 0.55 + (c - 0.5) * 0.25;
                    n = normalize(n + vec3(tilt.x, 0.0, tilt.y) * (uGroundDetail * near));
                }
                if (uSparkle > 0.0 && uDetailRelief != 0) {
                    // A crystal in a few of the small cells catches the sun for the camera where it
                    // stands: the cell and the view together pick it.
                    vec2 cell = floor(p * 16.0);
                    vec3 v = normalize(uCameraPosition - vWorld);
                    float pick = hash12(cell + floor(v.xz * 9.0) * 17.0);
                    glint = step(1.0 - 0.005 * uSparkle, pick) * near * near;
                }
            }
        }
        float ndl = max(dot(n, -uSunDirection), 0.0);
        float lit = 1.0;
        if (uShadowMode > 0 && uReceiveShadows != 0 && ndl > 0.0)
            lit = 1.0 - uShadowStrength * (1.0 - sunVisibility(ndl));
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        colour = base.rgb * (ambient + uSunColor * ndl * lit) + glint * lit * vec3(0.9, 0.95, 1.0);
    }
    float fog = fogVisibility();
    if (uMode == 3) { fragColor = vec4(colour * fog, base.a); return; }
    fragColor = vec4(mix(uFogColor, colour, fog), base.a);
}
)";

inline const char* kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
uniform float uTime;
uniform float uWind;
void main() {
    vec3 p = aPosition;
    if (uWind > 0.0) {
        float h = max(p.y, 0.0);
        vec3 root = aModel[3].xyz;
        float phase = uTime * 1.6 + root.x * 0.37 + root.z * 0.23;
        p.x += sin(phase) * 0.03 * h * uWind;
        p.z += cos(phase * 0.8) * 0.02 * h * uWind;
    }
    gl_Position = uViewProjection * (aModel * vec4(p, 1.0));
}
)";

inline const char* kShadowFragment = R"(void main() {}
)";

// A triangle that covers the viewport; the sky is worked out per pixel from the view direction.
inline const char* kSkyVertex = R"(out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uSunDisc;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.5));
    // The horizon melts into the fog, so distant ground and sky meet without a seam.
    if (uFogMode != 0) c = mix(uFogColor, c, smoothstep(0.0, 0.18, dir.y));
    if (uSunDisc != 0) {
        float s = dot(dir, -uSunDirection);
        c += uSunColor * (smoothstep(0.9994, 0.9997, s) * 1.2 + pow(max(s, 0.0), 180.0) * 0.3);
    }
    fragColor = vec4(c, 1.0);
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

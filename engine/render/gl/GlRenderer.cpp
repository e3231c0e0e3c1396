// The OpenGL 3.3 core and OpenGL ES 3.0 renderer (the same calls on both).
//
//   1. resources: mesh buffers, the instance stream, targets
//   2. creation
//   3. the frame: shadows, cameras, resolution scale
//   4. one camera: sky, opaque groups, outlines, transparent, particles
//   5. reading the framebuffer
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

// ---- 1. resources ------------------------------------------------------------------------------

namespace {

// The GL copy of one Mesh, held in Impl::meshes under the mesh's id. A vao of 0 means nothing has
// been made yet; gpuMesh() relies on that to tell a new entry from one whose data merely changed.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // The Mesh::revision() that was last uploaded. When the mesh reports another value, gpuMesh()
    // fills the same buffers again.
    uint64_t revision = 0;
    // The frame number of the last request through gpuMesh(); evict() measures a mesh's idle time
    // from it.
    uint64_t lastUsed = 0;
    // The centre of the mesh's bounds at its last upload, kept for the outline pass, which hands
    // it to the shader as uMeshCentre.
    Vec3 centre{0};
};

// Draws that share mesh, material and options, with the offset of their matrices in the stream.
// Kept between frames (with their matrix buffers) and refilled, so a frame allocates nothing.
struct Group {
    uint64_t meshId = 0, materialId = 0;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    bool receiveShadows = true;
    bool outlined = false;
    Color outline{};
    float outlineWidth = 0;
    float nearest = 0;         // metres from the camera to the nearest of its draws
    uint32_t variant = 0;      // the mesh program it draws with
    std::vector<Mat4> models;
    size_t streamOffset = 0;   // bytes
    // Compares ids rather than the stored pointers. The outlined flag is passed in because it
    // depends on the pass as well as on the item: buildGroups() works it out and forces it to
    // false for shadow casters.
    bool matches(const MeshDraw& item, bool outlinedItem) const {
        return meshId == item.mesh->id() && materialId == item.material->id() &&
               receiveShadows == item.receiveShadows && outlined == outlinedItem;
    }
};

// The features of a mesh program variant (GlShaders.h), packed into a key.
struct MeshVariant {
    int mode = 0;    // 0 lit, 1 unlit, 2 solid colour, 3 additive
    bool wind = false;
    int shadows = 0; // 0 none, 1 hard, 2 soft
    int detail = 0;  // 0 none, 1 grain, 2 relief, 3 relief and glints
    int fog = 0;     // 0 off, 1 linear, 2 exponential
    // Bit layout: mode in bits 0-1, wind in bit 2, shadows in 3-4, detail in 5-6, fog in 7-8. Lit
    // with wind, soft shadows, detail 3 and linear fog gives 0 + 4 + 16 + 96 + 128 = 244. A field
    // that grows past 3 would spill into its neighbour, so widening one means moving those above
    // it here and in of().
    uint32_t key() const {
        return uint32_t(mode) | (wind ? 4u : 0u) | uint32_t(shadows) << 3 | uint32_t(detail) << 5 | uint32_t(fog) << 7;
    }
    // The inverse of key(), needed because meshProgram() receives only the key and must get the
    // defines back from it. The shifts and masks must mirror key(): 244 >> 3 & 3 is 2, soft
    // shadows again.
    static MeshVariant of(uint32_t key) {
        return {int(key & 3u), (key & 4u) != 0, int(key >> 3 & 3u), int(key >> 5 & 3u), int(key >> 7 & 3u)};
    }
    // Writes a value for each of the five macros, zeros included, so the shader source can test
    // them with #if and need not ask whether they are defined.
    std::string defines() const {
        return "#define MODE " + std::to_string(mode) + "\n#define WIND " + std::to_string(wind ? 1 : 0) +
               "\n#define SHADOWS " + std::to_string(shadows) + "\n#define DETAIL " + std::to_string(detail) +
               "\n#define FOG " + std::to_string(fog) + "\n";
    }
};

// A colour (and depth-stencil) target of a given size.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    // Names still at 0 are skipped, and the reset to zero makes a second call harmless and makes
    // ensureScaledTarget() see that there is no target.
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteRenderbuffers(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = {};
    }
};

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
Vec4 rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// Transparent surfaces are shaded as lit ones; what sets them apart is the blend state that
// renderCamera() chooses. Mode 2, the solid colour, is not reachable from a material: the outline
// pass asks for it directly.
int modeOf(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::Lit: return 0;
    case ShaderKind::Unlit: return 1;
    case ShaderKind::Transparent: return 0;
    case ShaderKind::Additive: return 3;
    }
    return 0;
}

} // namespace

// Holds the GL objects and the scratch memory behind GlRenderer. A frame goes from render() to
// renderShadows() and then renderCamera() for each uncovered view. Both gather draws with
// buildGroups(), place the matrices in the one instance stream with uploadGroups(), and draw
// through gpuMesh(), bindInstances() and draw(). Each upload replaces the whole stream, so a pass
// must finish its draws before the next one uploads.
struct GlRenderer::Impl {
    // A mesh program variant, with the view whose frame uniforms it holds.
    struct MeshProgram {
        gl::Program program;
        bool ok = false;
        // The viewStamp at which the frame uniforms were last set. 0 means never, since
        // renderCamera() raises the stamp before the first draw and so no camera has the stamp 0.
        uint64_t view = 0;
    };
    GlRendererDesc desc;
    gl::Program shadow, shadowWind, sky, sun, particles;
    std::unordered_map<uint32_t, std::unique_ptr<MeshProgram>> meshPrograms;
    uint64_t viewStamp = 0;
    // Must be set to null whenever a program outside the mesh variants is put in use. Otherwise
    // useMesh() would take its own program to be still active and the uniforms would go to the
    // wrong one.
    gl::Program* current = nullptr; // the mesh program in use during a camera's draws
    std::unordered_map<uint64_t, GpuMesh> meshes;
    GLuint stream = 0;           // per-draw instance data
    size_t streamCapacity = 0;
    GLuint skyVao = 0, skyVbo = 0, skyIbo = 0; // the sky dome
    GLsizei skyIndexCount = 0;
    GLuint sunVao = 0;           // the sun's quad (the particles' corners)
    GLuint particleVao = 0, particleCorners = 0, particleStream = 0;
    size_t particleCapacity = 0;
    GLuint shadowFbo = 0, shadowMap = 0, dummyShadow = 0;
    GLuint noise = 0;            // the ground detail's tile of random values
    // Edge length of the shadow map in texels, 0 until the first frame with shadows.
    int shadowSize = 0;
    Target scaled;
    uint64_t frame = 0;
    // Set only for the length of render(); draw(), drawSky() and renderParticles() write through
    // it without a check, so they cannot be called outside it.
    RenderStats* stats = nullptr;
    // Scratch, kept between frames for their capacity.
    std::vector<Group> groups;
    // The vector above may be longer: entries from this index on are left over from a larger pass
    // and must not be read.
    size_t groupCount = 0;       // groups in use this pass
    std::vector<uint32_t> order; // the groups in draw order
    std::vector<Mat4> streamData;
    std::vector<float> particleData;

    ~Impl();
    bool init();
    void buildSkyDome();
    void forgetGpuObjects();
    GpuMesh* gpuMesh(const Mesh& m);
    void evict();
    void upload(const void* data, size_t bytes);
    void bindInstances(size_t offset);
    void draw(const GpuMesh& g, GLsizei instances, int triangles, bool shadowPass);
    void buildGroups(const std::vector<MeshDraw>& items, bool withOutlines);
    void uploadGroups();
    MeshProgram* meshProgram(uint32_t key);
    uint32_t variantOf(const FramePlan& plan, const Material& m, bool receiveShadows) const;
    gl::Program* useMesh(uint32_t key, const FramePlan& plan, const CameraView& view, Vec2 viewport);
    void ensureShadowMap(int size);
    void ensureScaledTarget(int w, int h);
    void renderShadows(const FramePlan& plan);
    void renderCamera(const FramePlan& plan, const CameraView& view, float scale, int targetHeight);
    void drawSky(const FramePlan& plan, const CameraView& view);
    void setFrameUniforms(gl::Program& p, const FramePlan& plan, const CameraView& view, Vec2 viewport);
    void setMaterial(gl::Program& p, const Material& m);
    void renderParticles(const FramePlan& plan, const CameraView& view);
};

// The context that made these objects must be current. GL ignores the name 0 in its delete calls,
// so this also works after an init() that stopped half way.
GlRenderer::Impl::~Impl() {
    for (auto& [id, g] : meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    GLuint buffers[] = {stream, particleCorners, particleStream, skyVbo, skyIbo};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {skyVao, sunVao, particleVao};
    glDeleteVertexArrays(3, vaos);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    GLuint textures[] = {shadowMap, dummyShadow, noise};
    glDeleteTextures(3, textures);
    scaled.release();
}

// Returns the GL side to its freshly constructed state without a single GL call, so that init()
// can run again. The scratch vectors, frame and viewStamp are plain memory and stay.
void GlRenderer::Impl::forgetGpuObjects() {
    // The names belonged to a context that is gone; deleting them now would delete whatever the
    // new context gave the same numbers to.
    meshes.clear();
    stream = skyVao = skyVbo = skyIbo = sunVao = particleVao = particleCorners = particleStream = 0;
    skyIndexCount = 0;
    streamCapacity = particleCapacity = 0;
    shadowFbo = shadowMap = dummyShadow = noise = 0;
    shadowSize = 0;
    scaled = {};
    for (gl::Program* p : {&shadow, &shadowWind, &sky, &sun, &particles}) p->forget();
    // Variants are made again as they are needed.
    for (auto& [key, v] : meshPrograms) v->program.forget();
    // The variants have forgotten their names by now, so destroying them here does not touch
    // programs of the new context.
    meshPrograms.clear();
    // It pointed into one of the variants just destroyed.
    current = nullptr;
}

bool GlRenderer::Impl::init() {
    // The plain lit variant is built at once, so a context that cannot compile the mesh shaders
    // fails here rather than at the first frame.
    if (!meshProgram(MeshVariant{}.key())->ok ||
        !shadow.build("shadow", gl::shaders::kShadowVertex, gl::shaders::kShadowFragment, "#define WIND 0\n") ||
        !shadowWind.build("shadow", gl::shaders::kShadowVertex, gl::shaders::kShadowFragment, "#define WIND 1\n") ||
        !sky.build("sky", gl::shaders::kSkyVertex, gl::shaders::kSkyFragment) ||
        !sun.build("sun", gl::shaders::kSunVertex, gl::shaders::kSunFragment) ||
        !particles.build("particles", gl::shaders::kParticleVertex, gl::shaders::kParticleFragment))
        return false;
    glGenBuffers(1, &stream);
    buildSkyDome();

    // Particles: a unit quad of two triangles, and a stream of per-particle data.
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleCorners);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleStream);
    glBindBuffer(GL_ARRAY_BUFFER, particleStream);
    // One particle is 11 floats, 44 bytes: position and size at byte 0, colour at 16, velocity at
    // 32. renderParticles() writes its rows in the same order, so the two must change together.
    const GLsizei stride = 11 * sizeof(float);
    glEnableVertexAttribArray(1);
    // The vertex array remembers the buffer's name, not its storage. renderParticles() can
    // therefore give the buffer new storage for each system without setting these pointers again.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // A divisor of 1 moves on once per instance instead of once per vertex, so the six corners of
    // a quad share one particle's data.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glGenVertexArrays(1, &sunVao);
    glBindVertexArray(sunVao);
    // The corner buffer is shared with the particles, so the sun owns only a vertex array and the
    // destructor has no separate buffer to delete for it.
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // A lit 1 x 1 shadow map for frames without shadows, so the sampler always has a texture.
    glGenTextures(1, &dummyShadow);
    glBindTexture(GL_TEXTURE_2D, dummyShadow);
    // Unsigned-int depth data: OpenGL ES takes no float data for a 24-bit depth texture.
    const GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    // The default minifying filter expects mipmaps; with a single level the texture would count as
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // The stored depth is the largest there is, so a reference depth in 0 to 1 passes the
    // less-or-equal test and the surface counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // The ground detail's noise: random bytes on a 64 x 64 lattice that wraps, the same every run.
    std::vector<uint8_t> values(64 * 64 * 4);
    uint32_t state = 0x9E3779B9u;
    for (uint8_t& v : values) {
        // A linear congruential generator that wraps at 32 bits. The byte comes from the top of
        // the state because the low bits of such a generator repeat after very short periods.
        state = state * 1664525u + 1013904223u;
        v = uint8_t(state >> 24);
    }
    glGenTextures(1, &noise);
    glBindTexture(GL_TEXTURE_2D, noise);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, values.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL keeps an error until it is read, so this covers the object creation above as a whole, and
    // also an error that was already pending when init() began.
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::Impl::buildSkyDome() {
    // Rings of elevation (degrees), close together near the horizon where the gradient and the
    // fog bend fastest, and a fan of segments round each.
    static constexpr float kRings[] = {-90, -45, -20, -8, -3, -1, 0, 1, 2.5f, 4, 6, 8.5f, 10.5f, 14, 20, 28, 40, 55, 72, 90};
    constexpr int kSegments = 48;
    constexpr int kRingCount = int(std::size(kRings));
    std::vector<Vec3> dirs;
    dirs.reserve(size_t(kRingCount * (kSegments + 1)));
    for (float elevation : kRings) {
        const float e = glm::radians(elevation);
        // One point more than there are segments: the last repeats the first at a full turn. Each
        // ring thus has 49 vertices, and the last segment can use i + 1 like the others instead of
        // wrapping round.
        for (int i = 0; i <= kSegments; ++i) {
            const float a = 6.28318531f * float(i) / kSegments;
            dirs.emplace_back(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
        }
    }
    std::vector<uint32_t> indices;
    for (int r = 0; r + 1 < kRingCount; ++r)
        for (int i = 0; i < kSegments; ++i) {
            // a and b are neighbours on one ring, c and d the points above them on the next. For
            // ring 1, segment 2: a = 1 * 49 + 2 = 51, b = 52, c = 100, d = 101. The outer rings
            // shrink to a point at the poles, so one triangle of each quad there has practically
            // no area.
            const uint32_t a = uint32_t(r * (kSegments + 1) + i), b = a + 1;
            const uint32_t c = a + uint32_t(kSegments + 1), d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glGenBuffers(1, &skyIbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dirs.size() * sizeof(Vec3)), dirs.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
    // 19 bands of 48 quads with six indices each: 5472 indices, 1824 triangles.
    skyIndexCount = GLsizei(indices.size());
}

// Finds or makes the buffers of a mesh and brings them up to date. The map's entries do not move
// when it grows, so the pointer holds until the entry is erased by evict(), dropCaches() or a
// context reset. An upload ends with no vertex array bound, so callers must bind theirs after this
// call.
GpuMesh* GlRenderer::Impl::gpuMesh(const Mesh& m) {
    // An unknown id adds an empty entry here, with vao 0, which the tests below recognise as new.
    GpuMesh& g = meshes[m.id()];
    g.lastUsed = frame;
    if (g.vao && g.revision == m.revision()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The index buffer's binding is part of the vertex array, unlike that of GL_ARRAY_BUFFER.
        // That is why the branch for an existing mesh binds only the vertex buffer again: the
        // index buffer comes back with the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Attributes 4 to 7 are the four columns of the model matrix, since one attribute holds at
        // most four floats. They are only switched on here; where they read from differs per draw
        // and is set by bindInstances().
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
    } else {
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices().size() * sizeof(MeshVertex)), m.vertices().data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices().size() * sizeof(uint32_t)), m.indices().data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = GLsizei(m.indices().size());
    g.revision = m.revision();
    g.centre = m.bounds().center;
    return &g;
}

void GlRenderer::Impl::evict() {
    // Meshes are known by id only; one that has not been drawn for a while may be gone, so its
    // buffers go (it is uploaded again if it comes back).
    for (auto it = meshes.begin(); it != meshes.end();) {
        // With a limit of 100, a mesh last used in frame 50 goes in frame 151. The subtraction is
        // unsigned and expects frame numbers that do not run backwards: a smaller frame would wrap
        // to a huge age and drop the mesh.
        if (frame - it->second.lastUsed > uint64_t(desc.meshEvictionFrames)) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Replaces the contents of the instance stream, which makes offsets from an earlier upload
// useless. Zero bytes are allowed: the storage is renewed and nothing is copied.
void GlRenderer::Impl::upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, stream);
    if (bytes > streamCapacity) {
        // Growth at least doubles, so a scene that grows slowly does not change the size every
        // frame: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
        streamCapacity = std::max(bytes, streamCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void GlRenderer::Impl::bindInstances(size_t offset) {
    glBindBuffer(GL_ARRAY_BUFFER, stream);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(offset + size_t(i) * sizeof(Vec4)));
}

// Expects the program, the mesh's vertex array and its instance pointers to be in place. Shadow
// draws are counted in drawCalls as well as in shadowDrawCalls.
void GlRenderer::Impl::draw(const GpuMesh& g, GLsizei instances, int triangles, bool shadowPass) {
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, instances);
    stats->drawCalls += 1;
    stats->triangles += triangles * instances;
    if (shadowPass) stats->shadowDrawCalls += 1;
}

// Sorts draws into groups that can each go out as one instanced call. For items A A B A the first
// makes group 0, the second matches the last group, B makes group 1, and the final A misses the
// last group but is found by the search. The search is linear, so its cost grows with the number
// of different groups, not only with the items.
void GlRenderer::Impl::buildGroups(const std::vector<MeshDraw>& items, bool withOutlines) {
    groupCount = 0;
    size_t last = 0;
    for (const MeshDraw& item : items) {
        // An outline needs both some opacity and some width; without either the draw joins the
        // plain groups and leaves the stencil alone.
        const bool outlined = withOutlines && item.outline.a > 0 && item.outlineWidth > 0;
        // The instances of one set come one after another: the last group is the usual match.
        size_t found = groupCount;
        if (last < groupCount && groups[last].matches(item, outlined)) {
            found = last;
        } else {
            for (size_t i = 0; i < groupCount; ++i)
                if (groups[i].matches(item, outlined)) {
                    found = i;
                    break;
                }
        }
        // found still at groupCount means that no group matched.
        if (found == groupCount) {
            // Adding to the vector can move the groups, so references to them are taken only after
            // this line.
            if (groupCount == groups.size()) groups.emplace_back();
            Group& g = groups[groupCount++];
            g.meshId = item.mesh->id();
            g.materialId = item.material->id();
            g.mesh = item.mesh;
            g.material = item.material;
            g.receiveShadows = item.receiveShadows;
            g.outlined = outlined;
            g.outline = item.outline;
            g.outlineWidth = item.outlineWidth;
            g.nearest = item.sortDistance;
            // Clearing keeps the capacity, which is what lets a reused group fill up without
            // allocating.
            g.models.clear();
        }
        Group& g = groups[found];
        g.nearest = std::min(g.nearest, item.sortDistance);
        g.models.push_back(item.model);
        last = found;
    }
    // Starts as creation order. renderCamera() sorts it by distance, while the shadow and outline
    // passes walk the groups directly.
    order.resize(groupCount);
    for (size_t i = 0; i < groupCount; ++i) order[i] = uint32_t(i);
}

// Lays the groups' matrices end to end in creation order and notes where each starts: groups of 3
// and 2 matrices begin at bytes 0 and 192. Sorting order afterwards leaves these offsets valid
// because the groups themselves stay put.
void GlRenderer::Impl::uploadGroups() {
    streamData.clear();
    for (size_t i = 0; i < groupCount; ++i) {
        Group& g = groups[i];
        g.streamOffset = streamData.size() * sizeof(Mat4);
        streamData.insert(streamData.end(), g.models.begin(), g.models.end());
    }
    upload(streamData.data(), streamData.size() * sizeof(Mat4));
}

GlRenderer::Impl::MeshProgram* GlRenderer::Impl::meshProgram(uint32_t key) {
    std::unique_ptr<MeshProgram>& slot = meshPrograms[key];
    if (!slot) {
        // Built on first use; one that fails stays failed (logged once) and its draws are skipped.
        slot = std::make_unique<MeshProgram>();
        slot->ok = slot->program.build("mesh", gl::shaders::kMeshVertex, gl::shaders::kMeshFragment,
                                       MeshVariant::of(key).defines());
    }
    return slot.get();
}

// Turns on only what the draw can show, since a needless feature would mean another program to
// compile and switch to. A lit material without wind that receives soft shadows, with ground
// detail but no sparkle on quality 1 and linear fog, gives 16 + 64 + 128 = 208.
uint32_t GlRenderer::Impl::variantOf(const FramePlan& plan, const Material& m, bool receiveShadows) const {
    MeshVariant v;
    v.mode = modeOf(m.shader());
    v.wind = m.wind() > 0;
    if (v.mode == 0) {
        // The same condition under which render() draws the shadow map, so a variant with shadows
        // is not picked in a frame that has not refreshed the map.
        const bool haveShadows = plan.sun.shadows != ShadowMode::None && !plan.sun.casters.empty();
        if (haveShadows && receiveShadows) v.shadows = plan.sun.shadows == ShadowMode::Soft ? 2 : 1;
        // Ground detail: colour grain only on low quality; relief (and snow glints) from medium up.
        if (m.groundDetail() > 0) v.detail = plan.qualityLevel == 0 ? 1 : m.sparkle() > 0 ? 3 : 2;
    }
    if (v.mode != 2) {
        const FogMode fog = plan.environment.fog;
        v.fog = fog == FogMode::Linear ? 1 : fog == FogMode::Exponential ? 2 : 0;
    }
    return v.key();
}

// Makes a variant the active program and sets its frame uniforms at most once per camera; a
// program keeps its uniforms while others are in use. The switch has to come first because
// glUniform calls act on the active program. Returns null for a variant that failed to build, and
// callers skip the draw.
gl::Program* GlRenderer::Impl::useMesh(uint32_t key, const FramePlan& plan, const CameraView& view, Vec2 viewport) {
    MeshProgram* p = meshProgram(key);
    if (!p->ok) return nullptr;
    if (current != &p->program) {
        p->program.use();
        current = &p->program;
    }
    if (p->view != viewStamp) {
        p->view = viewStamp;
        setFrameUniforms(p->program, plan, view, viewport);
    }
    return &p->program;
}

// ---- 2. creation -------------------------------------------------------------------------------

std::unique_ptr<GlRenderer> GlRenderer::create(GlRendererDesc desc) {
    const bool embedded = gl::isEmbeddedContext();
    // epoxy gives the version as ten times the major number plus the minor one, so 3.3 is 33 and
    // ES 3.0 is 30. A context must be current already.
    if (epoxy_gl_version() < (embedded ? 30 : 33)) {
        logError("gl: OpenGL {} is needed; the context offers {}{}.{}", embedded ? "ES 3.0" : "3.3",
                 embedded ? "ES " : "", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->desc = desc;
    // On failure impl goes out of scope here, and its destructor frees whatever init() had made,
    // while the context is still current.
    if (!impl->init()) {
        logError("gl: the renderer could not be set up");
        return nullptr;
    }
    logInfo("gl: {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

// Call with the new context current. The old names must be dropped before init() makes new ones.
// Meshes are not uploaded here: the cache is empty, so gpuMesh() does it as they are next drawn.
bool GlRenderer::resetContext() {
    m_impl->forgetGpuObjects();
    if (!m_impl->init()) {
        logError("gl: the renderer could not be made again on the new context");
        return false;
    }
    logInfo("gl: the renderer was made again on a new context");
    return true;
}

// Frees only the mesh buffers; programs, targets and the shadow map stay. The context must be
// current, and meshes that are still drawn are uploaded again by gpuMesh().
void GlRenderer::dropCaches() {
    const size_t count = m_impl->meshes.size();
    for (auto& [id, g] : m_impl->meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    m_impl->meshes.clear();
    logInfo("gl: {} mesh buffers freed", count);
}

bool GlRenderer::isEmbeddedContext() const { return gl::isEmbeddedContext(); }

int GlRenderer::cachedMeshCount() const { return static_cast<int>(m_impl->meshes.size()); }

void GlRenderer::finish() const { glFinish(); }

// ---- 3. the frame ------------------------------------------------------------------------------

void GlRenderer::Impl::ensureShadowMap(int size) {
    if (shadowMap && shadowSize == size) return;
    if (!shadowMap) {
        glGenTextures(1, &shadowMap);
        glGenFramebuffers(1, &shadowFbo);
    }
    // A change of size reuses the texture name and only gives it new storage. The filters are
    // missing from the setup below because renderShadows() sets them each time, according to the
    // shadow mode.
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum noColour = GL_NONE; // glDrawBuffer is desktop-only; glDrawBuffers is on both
    glDrawBuffers(1, &noColour);
    // There is no colour attachment, and GL 3.3 calls a framebuffer incomplete when its draw or
    // read buffer names a missing one. Both settings belong to the bound framebuffer, so the
    // window's are not affected.
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("gl: the {} x {} shadow map is incomplete; shadows will be missing", size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::ensureScaledTarget(int w, int h) {
    // Returns without binding anything, and the long way round ends on the window's framebuffer,
    // so the caller has to bind the target itself.
    if (scaled.fbo && scaled.width == w && scaled.height == h) return;
    scaled.release();
    scaled.width = w;
    scaled.height = h;
    glGenFramebuffers(1, &scaled.fbo);
    glGenRenderbuffers(1, &scaled.colour);
    glGenRenderbuffers(1, &scaled.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, scaled.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaled.depth);
    // The stencil part is needed here too, because the outlines of a scaled view are masked in
    // this target and not in the window.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scaled.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("gl: the {} x {} scaled view target is incomplete", w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::render(const FramePlan& plan, RenderStats& stats) {
    Impl& s = *m_impl;
    // Must be set before the first gpuMesh() call, which stamps meshes with it, and so before
    // evict() compares against it.
    s.frame = plan.frame;
    s.stats = &stats;
    stats.cameras = static_cast<int>(plan.cameras.size());
    for (const CameraView& v : plan.cameras) stats.items += static_cast<int>(v.opaque.size() + v.transparent.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    // glClear obeys the scissor test and the colour and depth masks, so a leftover scissor or mask
    // would leave parts of the targets uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Comes before the window is bound, because the shadow pass changes both the framebuffer and
    // the viewport.
    if (plan.sun.shadows != ShadowMode::None && !plan.sun.casters.empty()) s.renderShadows(plan);

    // The window starts black: where no camera draws, nothing shows.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, plan.screenWidth, plan.screenHeight);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const float scale = std::clamp(plan.resolutionScale, 0.25f, 1.0f);
    // Scales within a thousandth of full size draw straight to the window, which saves the extra
    // target and the blit.
    const bool offscreen = scale < 0.999f;
    int targetW = plan.screenWidth, targetH = plan.screenHeight;
    if (offscreen) {
        // At 1920 x 1080 and scale 0.5 the target is 960 x 540. The lower bound of 1 keeps a tiny
        // window from asking for an empty target.
        targetW = std::max(1, int(std::lround(plan.screenWidth * scale)));
        targetH = std::max(1, int(std::lround(plan.screenHeight * scale)));
        s.ensureScaledTarget(targetW, targetH);
        glBindFramebuffer(GL_FRAMEBUFFER, s.scaled.fbo);
        glViewport(0, 0, targetW, targetH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    for (const CameraView& view : plan.cameras)
        if (!view.covered) s.renderCamera(plan, view, offscreen ? scale : 1.0f, targetH);

    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scaled.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stretches the scaled picture over the window; depth and stencil are not needed any more.
        // The scissor test also cuts blits, so this relies on renderCamera() having turned it off
        // at its end.
        glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, plan.screenWidth, plan.screenHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        stats.drawCalls += 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, plan.screenWidth, plan.screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
    // Runs after the draws, when the meshes used in this frame have an age of 0 and cannot be
    // dropped.
    s.evict();
    s.stats = nullptr;
}

// Draws the casters' depth as seen from the sun. It leaves the map with the filter and compare
// mode of the current shadow mode, which the camera passes then sample with, and hands back
// culling and polygon offset as render() set them.
void GlRenderer::Impl::renderShadows(const FramePlan& plan) {
    ensureShadowMap(plan.sun.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    // Soft shadows let the sampler compare and filter; hard ones read single texels.
    const bool soft = plan.sun.shadows == ShadowMode::Soft;
    const GLint filter = soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Hard shadows turn the comparison off, so the shader gets plain depths to compare for itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, soft ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, more so on steep slopes. Without it,
    // rounding would make lit surfaces shadow themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    // Thin parts (leaves, cards) must cast from both faces.
    glDisable(GL_CULL_FACE);
    for (gl::Program* p : {&shadow, &shadowWind}) {
        p->use();
        p->set("uViewProjection", plan.sun.shadowViewProjection);
        p->set("uTime", float(plan.time));
    }
    buildGroups(plan.sun.casters, false);
    uploadGroups();
    // The loop above ends with shadowWind in use, so tracking starts there. Changing the order of
    // that loop means changing this line too.
    const gl::Program* using_ = &shadowWind;
    for (size_t i = 0; i < groupCount; ++i) {
        const Group& g = groups[i];
        gl::Program& p = g.material->wind() > 0 ? shadowWind : shadow;
        if (&p != using_) {
            p.use();
            using_ = &p;
        }
        GpuMesh* gm = gpuMesh(*g.mesh);
        glBindVertexArray(gm->vao);
        bindInstances(g.streamOffset);
        if (&p == &shadowWind) p.set("uWind", g.material->wind());
        draw(*gm, GLsizei(g.models.size()), g.mesh->triangleCount(), true);
    }
    glEnable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- 4. one camera -----------------------------------------------------------------------------

void GlRenderer::Impl::setFrameUniforms(gl::Program& p, const FramePlan& plan, const CameraView& view, Vec2 viewport) {
    const RenderSettingsDesc& env = plan.environment;
    p.set("uViewProjection", view.projection * view.view);
    p.set("uCameraPosition", view.position);
    p.set("uViewportSize", viewport);
    p.set("uTime", float(plan.time));
    // Without a sun the colour is black, so the direction adds no light; it still gets a proper
    // unit vector rather than zero.
    p.set("uSunDirection", plan.sun.present ? plan.sun.direction : Vec3(0, -1, 0));
    p.set("uSunColor", plan.sun.present ? rgb(plan.sun.color) * plan.sun.intensity : Vec3(0));
    p.set("uAmbientSky", rgb(env.ambient));
    p.set("uAmbientGround", rgb(env.ambient) * 0.55f + rgb(env.skyGround) * 0.15f);
    const bool haveShadows = plan.sun.shadows != ShadowMode::None && !plan.sun.casters.empty();
    p.set("uShadowStrength", plan.sun.shadowStrength);
    // shadowSize is 0 until a first shadow map exists; the lower bound avoids a division by zero.
    p.set("uShadowTexel", 1.0f / float(std::max(shadowSize, 1)));
    // Clip space to texture space is done in the shader (x 0.5 + 0.5).
    p.set("uShadowMatrix", plan.sun.shadowViewProjection);
    // Both sampler names point at unit 0, where the shadow texture is bound below. The compare
    // mode set in renderShadows() decides whether that texture answers with comparisons or with
    // depths.
    p.set("uShadowMap", 0);
    p.set("uShadowDepth", 0);
    p.set("uNoise", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noise);
    // Unit 0 has to be the active one again, since the other texture code here binds without
    // choosing a unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, haveShadows ? shadowMap : dummyShadow);
    p.set("uFogColor", rgb(env.fogColor));
    p.set("uFogParams", Vec3(env.fogStart, env.fogEnd, env.fogDensity));
    // Ground detail reaches further out on high quality.
    p.set("uDetailReach", plan.qualityLevel >= 2 ? 70.0f : plan.qualityLevel == 1 ? 40.0f : 30.0f);
}

// The program must be the active one. This changes face culling and does not put it back, so the
// passes that call it turn culling on again when they are done.
void GlRenderer::Impl::setMaterial(gl::Program& p, const Material& m) {
    p.set("uColor", rgba(m.finalColor()));
    p.set("uWind", m.wind());
    p.set("uGroundDetail", m.groundDetail());
    p.set("uSparkle", m.sparkle());
    if (m.doubleSided()) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
}

void GlRenderer::Impl::drawSky(const FramePlan& plan, const CameraView& view) {
    const RenderSettingsDesc& env = plan.environment;
    const Mat4 viewProjection = view.projection * view.view;
    // The sky and sun programs take over from the mesh variant, so the next useMesh() has to
    // activate its program again.
    current = nullptr;
    sky.use();
    sky.set("uViewProjection", viewProjection);
    sky.set("uTop", rgb(env.skyTop));
    sky.set("uHorizon", rgb(env.skyHorizon));
    sky.set("uGround", rgb(env.skyGround));
    sky.set("uFogMode", env.fog == FogMode::Off ? 0 : 1);
    sky.set("uFogColor", rgb(env.fogColor));
    // At the far plane, tested but not written: it fills only what the opaque meshes left. Seen
    // from inside, so both faces.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawElements(GL_TRIANGLES, skyIndexCount, GL_UNSIGNED_INT, nullptr);
    stats->drawCalls += 1;
    stats->triangles += skyIndexCount / 3;
    if (env.sunDisc && plan.sun.present) {
        const Vec3 toSun = -plan.sun.direction;
        // The cross product below needs an axis that is not nearly parallel to the sun's
        // direction. Within about 8 degrees of straight up or down (0.99 is the cosine) the x axis
        // replaces the y axis, as the result would otherwise be close to zero and could not be
        // normalised reliably.
        const Vec3 side = std::abs(toSun.y) > 0.99f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 right = glm::normalize(glm::cross(side, toSun));
        sun.use();
        sun.set("uViewProjection", viewProjection);
        sun.set("uToSun", toSun);
        sun.set("uRight", right);
        sun.set("uUp", glm::cross(toSun, right));
        // The glow is below one step of 8-bit colour beyond 14 degrees from the sun's centre.
        sun.set("uSpread", std::tan(glm::radians(14.0f)));
        sun.set("uSunColor", rgb(plan.sun.color) * plan.sun.intensity);
        glEnable(GL_BLEND);
        // Adds the sun's light to the sky already drawn. The depth test is still on, so meshes in
        // front hide it.
        glBlendFunc(GL_ONE, GL_ONE);
        glBindVertexArray(sunVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_BLEND);
        stats->drawCalls += 1;
        stats->triangles += 2;
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::renderCamera(const FramePlan& plan, const CameraView& view, float scale, int targetHeight) {
    // Window pixels count down from the top; GL viewports count up from the bottom.
    const int x = int(std::lround(view.rect.x * scale));
    const int w = std::max(1, int(std::lround(view.rect.width * scale)));
    const int h = std::max(1, int(std::lround(view.rect.height * scale)));
    // The rectangle's lower edge, measured from the bottom. In a 1080 pixel target a view at y 0
    // with height 540 gets 1080 - 0 - 540 = 540, the upper half.
    const int y = targetHeight - int(std::lround(view.rect.y * scale)) - h;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear; the scissor does, and keeps the clears below from
    // wiping the other cameras' areas.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    switch (view.clear) {
    // Neither case clears the colour. With a sky, drawSky() later paints whatever the meshes left
    // open; with depth only, the picture of the cameras before shows through.
    case CameraClear::Sky:
    case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    case CameraClear::SolidColor:
        glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    }

    // Makes the frame uniforms of all variants stale at once, so a program used by several cameras
    // gets each one's matrices.
    ++viewStamp;
    current = nullptr;
    const Vec2 viewport{float(w), float(h)};

    // Opaque groups, nearest first, so the depth test spares the pixels behind them (a software
    // rasteriser pays for every pixel it shades). Outlined ones mark their pixels in the stencil
    // so the rim goes only outside.
    buildGroups(view.opaque, true);
    uploadGroups();
    for (size_t i = 0; i < groupCount; ++i)
        groups[i].variant = variantOf(plan, *groups[i].material, groups[i].receiveShadows);
    // Sorts indices rather than the groups, which would be costly to move with their matrix lists.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return groups[a].nearest < groups[b].nearest; });
    glEnable(GL_STENCIL_TEST);
    // Writes the 1 only where the depth test passes, so hidden parts of an outlined mesh leave no
    // mark.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    bool anyOutline = false;
    for (uint32_t index : order) {
        const Group& g = groups[index];
        gl::Program* p = useMesh(g.variant, plan, view, viewport);
        if (!p) continue;
        GpuMesh* gm = gpuMesh(*g.mesh);
        glBindVertexArray(gm->vao);
        bindInstances(g.streamOffset);
        setMaterial(*p, *g.material);
        // A mask of 0 lets plain groups through the same stencil setup without writing marks.
        glStencilMask(g.outlined ? 0xFF : 0x00);
        anyOutline = anyOutline || g.outlined;
        draw(*gm, GLsizei(g.models.size()), g.mesh->triangleCount(), false);
    }
    // glClear obeys the stencil mask too; left at 0, it would keep this frame's marks in the
    // buffer for the next clear.
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);

    // The sky has to come between the opaque groups and the rest. The rims and blended draws write
    // no depth, so a sky drawn after them would paint over them.
    if (view.clear == CameraClear::Sky) drawSky(plan, view);

    if (anyOutline) {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0x00);
        // Passes only where no outlined mesh has left its mark, so of the enlarged mesh just the
        // rim outside the silhouette remains.
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        gl::Program* p = useMesh(MeshVariant{.mode = 2}.key(), plan, view, viewport);
        // Uses the matrices that the opaque pass left in the stream, so it must run before the
        // transparent draws upload theirs. The group order does not matter here; if the solid
        // colour program failed to build, the loop does not start.
        for (size_t i = 0; p && i < groupCount; ++i) {
            const Group& g = groups[i];
            if (!g.outlined) continue;
            GpuMesh* gm = gpuMesh(*g.mesh);
            glBindVertexArray(gm->vao);
            bindInstances(g.streamOffset);
            p->set("uColor", rgba(g.outline));
            p->set("uMeshCentre", gm->centre);
            p->set("uOutlineWidth", g.outlineWidth);
            draw(*gm, GLsizei(g.models.size()), g.mesh->triangleCount(), false);
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
    }

    // Transparent, back to front, one by one.
    if (!view.transparent.empty()) {
        streamData.clear();
        for (const MeshDraw& item : view.transparent) streamData.push_back(item.model);
        // Replaces the opaque groups' matrices; their streamOffset values are dead from here on.
        // Item i has its matrix at i * sizeof(Mat4).
        upload(streamData.data(), streamData.size() * sizeof(Mat4));
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Follows the order of the plan's list, and nothing here sorts it. Grouping would break
        // that order, so each item costs a draw call of its own.
        for (size_t i = 0; i < view.transparent.size(); ++i) {
            const MeshDraw& item = view.transparent[i];
            gl::Program* p = useMesh(variantOf(plan, *item.material, item.receiveShadows), plan, view, viewport);
            if (!p) continue;
            GpuMesh* gm = gpuMesh(*item.mesh);
            glBindVertexArray(gm->vao);
            bindInstances(i * sizeof(Mat4));
            setMaterial(*p, *item.material);
            if (item.material->shader() == ShaderKind::Additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            } else {
                // Alpha gets its own factors so that the target's coverage stays right. Alpha 0.5
                // over an opaque pixel gives 0.5 + 1 * 0.5 = 1; using the colour factors it would
                // give 0.25 + 0.5 = 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            draw(*gm, 1, item.mesh->triangleCount(), false);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    // Comes last because particles write no depth: drawn earlier, they would be covered by what
    // lies behind them. The scissor is still on and keeps them inside the view.
    renderParticles(plan, view);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Impl::renderParticles(const FramePlan&, const CameraView& view) {
    if (view.particles.empty()) return;
    // The first two columns of the inverse view matrix are the camera's right and up in world
    // space. The shader receives them to place the quads' corners; normalising takes out any scale
    // in the view matrix.
    const Mat4 cameraToWorld = glm::inverse(view.view);
    particles.use();
    current = nullptr;
    particles.set("uViewProjection", view.projection * view.view);
    particles.set("uCameraRight", glm::normalize(Vec3(cameraToWorld[0])));
    particles.set("uCameraUp", glm::normalize(Vec3(cameraToWorld[1])));
    particles.set("uCameraPosition", view.position);
    glBindVertexArray(particleVao);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const ParticleSystem* system : view.particles) {
        particleData.clear();
        for (const Particle& p : system->particles()) {
            const Color c = system->colorOf(p);
            const float size = system->sizeOf(p);
            // Must match the attribute layout set up in init(): position and size, colour,
            // velocity.
            particleData.insert(particleData.end(), {p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b, c.a,
                                                     p.velocity.x, p.velocity.y, p.velocity.z});
        }
        const size_t bytes = particleData.size() * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, particleStream);
        if (bytes > particleCapacity) particleCapacity = std::max(bytes, particleCapacity * 2);
        // New storage for each system, because the draw of the one before may still be reading the
        // old. The capacity is kept for later systems and frames, and at least doubles when it has
        // to grow.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), particleData.data());
        particles.set("uStretch", system->settings().stretch);
        if (system->settings().blend == ParticleBlend::Additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        const GLsizei count = GLsizei(system->particleCount());
        // Draws the six corners once per particle. The count has to agree with the rows written
        // above, or the draw would read past the uploaded data.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
        stats->drawCalls += 1;
        stats->triangles += 2 * count;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// ---- 5. reading the framebuffer ----------------------------------------------------------------

std::vector<uint8_t> readFramebuffer(int width, int height) {
    // A size without pixels gives an empty vector and makes no GL call.
    if (width < 1 || height < 1) return {};
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Reads the back buffer, whose contents are undefined after a buffer swap, so the call belongs
    // between drawing and swapping. The read framebuffer and pack alignment stay as set here.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run from the bottom; ours from the top.
    const size_t row = size_t(width) * 4;
    // Copies whole rows in reverse: with a height of 3, row 0 of the result is GL's row 2, and row
    // 2 is GL's row 0.
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row), row,
                    flipped.begin() + std::ptrdiff_t(size_t(y) * row));
    return flipped;
}

} // namespace engine

// The widget drawer: Dear ImGui as the 2D drawing and text layer for widgets and the
// immediate-mode GUI.
//
//   1. set-up: context, font atlas, GL objects
//   2. sprites
//   3. one draw item: images (plain, sprite, fill amounts) and text (wrap, alignment, caret)
//   4. the frame: GUI passes, widget list, read-out, GL submission
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Gui.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Turns the widget and GUI draw lists into Dear ImGui geometry and sends it to the default
// framebuffer. init builds the fonts, their atlas texture and the GL objects into an Impl, and the
// drawer is ready only while m_impl holds one. In the Gui phase onPhase opens an ImGui frame, runs
// the engine's GUI passes inside it, hands the items one by one to drawImage or drawText, then
// lets submit issue the draw calls. Sprite textures are made on first use and kept by name. The GL
// calls, those of destruction included, need the owning context to be current.
ImU32 toImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}
// The GL name itself is stored in ImGui's opaque handle, not a pointer to anything, so it must not
// be dereferenced. fromTextureId undoes this in submit.
ImTextureID toTextureId(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }
GLuint fromTextureId(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<intptr_t>(id)); }

// revision is the registry's revision at upload time; spriteTexture uploads again when the two
// differ.
struct SpriteTexture {
    GLuint texture = 0;
    uint64_t revision = 0;
};
} // namespace

// ---- 1. set-up ---------------------------------------------------------------------------------

struct WidgetDrawer::Impl {
    // Owns the font atlas as well, so font and displayFont point into it and die with it.
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;        // the text face
    ImFont* displayFont = nullptr; // titles, captions, numbers
    std::string fontFiles[2];      // by FontFace: the file each face was loaded from, "" built-in
    bool trueType = false;
    // Holds the glyphs and also the white pixel that plain rectangles sample.
    GLuint fontTexture = 0;
    gl::Program program;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Keyed by sprite name. An entry stays even when the registry no longer finds its sprite,
    // until the map is cleared or the Impl is destroyed.
    std::unordered_map<std::string, SpriteTexture> sprites;
    bool showFigures = false;
    // Counted by the latest submit. The read-out is built before submit runs, so it shows the
    // previous frame's number.
    int drawCalls = 0;

    // GL ignores name 0 in deletions, so this also works for an Impl whose init stopped half way
    // or whose names were forgotten.
    ~Impl() {
        for (auto& [name, s] : sprites) glDeleteTextures(1, &s.texture);
        if (fontTexture) glDeleteTextures(1, &fontTexture);
        if (vao) glDeleteVertexArrays(1, &vao);
        GLuint buffers[] = {vbo, ibo};
        glDeleteBuffers(2, buffers);
        if (context) ImGui::DestroyContext(context);
    }

    // The context that held these names is gone: drop them without deleting.
    void forgetGpuObjects() {
        // A new context may hand out the same numbers again, so deleting an old name could destroy
        // an unrelated object. Zeroed names leave the destructor nothing to delete.
        sprites.clear();
        fontTexture = vao = vbo = ibo = 0;
        program.forget();
    }

    GLuint spriteTexture(SpriteRegistry& registry, std::string_view name);
    void drawImage(ImDrawList& dl, const DrawItem& item, SpriteRegistry& sprites);
    void drawText(ImDrawList& dl, const DrawItem& item);
    ImFont* loadFace(const char* role, const FontFile& file, const FontFile& fallback, float pixels, std::string& loadedFrom);
    void submit(ImDrawData& data, int width, int height);
};

WidgetDrawer::WidgetDrawer(Engine& engine) : m_engine(engine) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
WidgetDrawer::~WidgetDrawer() = default;

bool WidgetDrawer::isReady() const { return m_impl != nullptr; }
bool WidgetDrawer::hasFont() const { return m_impl && m_impl->trueType; }

// init stores the text face at index 0 and the display face at 1, so the FontFace values must keep
// that order.
std::string WidgetDrawer::fontFileOf(FontFace face) const {
    return m_impl ? m_impl->fontFiles[static_cast<int>(face)] : std::string();
}

// Adds one face to the current ImGui context's atlas and reports the path used through loadedFrom.
// It must run before init asks for the atlas pixels, because the glyphs are rasterised then.
ImFont* WidgetDrawer::Impl::loadFace(const char* role, const FontFile& file, const FontFile& fallback, float pixels,
                                     std::string& loadedFrom) {
    ImGuiIO& io = ImGui::GetIO();
    const auto load = [&](const FontFile& f) -> ImFont* {
        std::error_code ec;
        // ImGui can assert on a file it cannot open, so the path is checked first. The error_code
        // overload returns false on a file system error instead of throwing.
        if (f.path.empty() || !std::filesystem::is_regular_file(f.path, ec)) return nullptr;
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 2;
        // The default ranges cover Basic Latin and the Latin-1 supplement; characters beyond them
        // show as the font's substitute glyph.
        ImFont* font = io.Fonts->AddFontFromFileTTF(f.path.c_str(), pixels, &config, io.Fonts->GetGlyphRangesDefault());
        if (font) loadedFrom = f.path;
        return font;
    };
    if (ImFont* font = load(file)) return font;
    if (ImFont* font = load(fallback)) {
        logError("widgets: {} font \"{}\" is missing or unreadable (install the Debian package {}); using \"{}\"", role,
                 file.path, file.package, fallback.path);
        return font;
    }
    logError("widgets: {} font \"{}\" (package {}) and the fallback \"{}\" (package {}) are missing; text uses the "
             "built-in font",
             role, file.path, file.package, fallback.path, fallback.package);
    loadedFrom.clear();
    ImFontConfig config;
    config.SizePixels = 13;
    return io.Fonts->AddFontDefault(&config);
}

bool WidgetDrawer::resetContext() {
    if (!m_impl) return false;
    // The names must be dropped before the Impl is destroyed, or its destructor would delete them
    // in the new context. m_impl is then empty, so a failing init leaves the drawer not ready.
    m_impl->forgetGpuObjects();
    m_impl.reset();
    if (!init(m_desc)) return false;
    logInfo("widgets: made again on a new context");
    return true;
}

void WidgetDrawer::shutdown() { m_impl.reset(); }

void WidgetDrawer::onLowMemory() {
    if (!m_impl) return;
    // Queued ImGui commands hold bare texture names, so this must not run between drawImage and
    // submit. Clearing the map makes spriteTexture generate new names instead of binding deleted
    // ones.
    for (auto& [name, s] : m_impl->sprites) glDeleteTextures(1, &s.texture);
    m_impl->sprites.clear();
}

// Everything is built into a local Impl that becomes m_impl only at the end, so an early return
// frees the partial work. The description is kept for resetContext to repeat the set-up.
bool WidgetDrawer::init(WidgetDrawerDesc desc) {
    m_desc = desc;
    auto impl = std::make_unique<Impl>();
    IMGUI_CHECKVERSION();
    impl->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendRendererName = "wildscope-gl";
    // Lets a list with 16-bit indices hold more than 65,536 vertices by splitting it into commands
    // with their own vertex offset, which submit passes as the base vertex.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    impl->font = impl->loadFace("text", desc.textFont, desc.fallback, desc.fontPixels, impl->fontFiles[0]);
    // loadFace records the fallback's path when it falls back, so comparing paths tells the two
    // apart.
    impl->trueType = impl->fontFiles[0] == desc.textFont.path;
    impl->displayFont = impl->loadFace("display", desc.displayFont, desc.fallback, desc.displayFontPixels, impl->fontFiles[1]);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Builds the atlas on this call, so both faces have to be added by now. The pixels stay owned
    // by the atlas; GL takes its own copy.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &impl->fontTexture);
    glBindTexture(GL_TEXTURE_2D, impl->fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    io.Fonts->SetTexID(toTextureId(impl->fontTexture));

    if (!impl->program.build("widgets", gl::shaders::kWidgetVertex, gl::shaders::kWidgetFragment)) return false;
    glGenVertexArrays(1, &impl->vao);
    glGenBuffers(1, &impl->vbo);
    glGenBuffers(1, &impl->ibo);
    // The vertex array records the index buffer binding and, for each attribute, the vertex buffer
    // bound when its pointer is set, so it is bound before both buffers.
    glBindVertexArray(impl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) {
        logError("widgets: the GL objects could not be made; widgets will not be drawn");
        return false;
    }
    m_impl = std::move(impl);
    return true;
}

// ---- 2. sprites --------------------------------------------------------------------------------

GLuint WidgetDrawer::Impl::spriteTexture(SpriteRegistry& registry, std::string_view name) {
    const SpriteImage* image = registry.find(name);
    // With 0 the caller draws a plain rectangle in the item's colour instead of the picture.
    if (!image) return 0;
    SpriteTexture& s = sprites[std::string(name)];
    const uint64_t revision = registry.revision(name);
    // A changed revision falls through and uploads into the same texture name, so no second
    // texture is made for the sprite.
    if (s.texture && s.revision == revision) return s.texture;
    if (!s.texture) glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    s.revision = revision;
    return s.texture;
}

// ---- 3. one draw item --------------------------------------------------------------------------

void WidgetDrawer::Impl::drawImage(ImDrawList& dl, const DrawItem& item, SpriteRegistry& registry) {
    const float fill = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || item.rect.size.x <= 0 || item.rect.size.y <= 0) return;
    const ImU32 colour = toImColor(item.color);
    GLuint texture = item.sprite.empty() ? 0 : spriteTexture(registry, item.sprite);
    // A plain rectangle samples the font atlas's white pixel.
    const ImTextureID id = texture ? toTextureId(texture) : toTextureId(fontTexture);
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const Vec2 lo = item.rect.min, hi = item.rect.max();
    // Maps a screen point to its place in the whole rectangle, so a partly filled image is
    // cropped, not squeezed. Plain rectangles use the white pixel at every point.
    auto uvAt = [&](Vec2 p) {
        if (!texture) return white;
        return ImVec2((p.x - lo.x) / (hi.x - lo.x), (p.y - lo.y) / (hi.y - lo.y));
    };

    // Slicing applies only to a full image; a partly filled one is drawn below as a single
    // stretched picture.
    if (texture && item.slice > 0 && fill >= 1) {
        // Nine slices: corners at their size, edges stretched along one axis, the middle both.
        const SpriteImage* picture = registry.find(item.sprite);
        // Corners shrink to half the shorter side so that opposite ones never overlap: a slice of
        // 20 in a box 30 wide and 100 high gives 15.
        const float corner = std::min({item.slice, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
        // The source border as a share of the picture: 16 pixels of a 64 pixel wide sprite give
        // 0.25. The cap at 0.5 keeps left and right borders from crossing.
        const float su = std::min(item.sliceSource / float(picture->width), 0.5f);
        const float sv = std::min(item.sliceSource / float(picture->height), 0.5f);
        const float xs[4] = {lo.x, lo.x + corner, hi.x - corner, hi.x}, ys[4] = {lo.y, lo.y + corner, hi.y - corner, hi.y};
        const float us[4] = {0, su, 1 - su, 1}, vs[4] = {0, sv, 1 - sv, 1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // In the 30 wide box above the middle column runs from 15 to 15 and is skipped.
                if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
                dl.AddImage(id, ImVec2(xs[col], ys[row]), ImVec2(xs[col + 1], ys[row + 1]), ImVec2(us[col], vs[row]),
                            ImVec2(us[col + 1], vs[row + 1]), colour);
            }
        return;
    }
    if (item.fillMethod != FillMethod::Radial || fill >= 1) {
        Vec2 a = lo, b = hi;
        if (fill < 1) {
            // For a box from x = 10 to 210 at fill 0.25, the right edge moves to 60 and its u
            // becomes 0.25.
            if (item.fillMethod == FillMethod::Horizontal) b.x = lo.x + (hi.x - lo.x) * fill;
            if (item.fillMethod == FillMethod::Vertical) a.y = hi.y - (hi.y - lo.y) * fill; // from the bottom
        }
        dl.AddImage(id, ImVec2(a.x, a.y), ImVec2(b.x, b.y), uvAt(a), uvAt(b), colour);
        return;
    }

    // Radial: a fan from the centre, clockwise from 12 o'clock, cut at the rectangle's edges.
    const Vec2 c = item.rect.centre(), half = item.rect.size * 0.5f;
    const float end = fill * 2 * std::numbers::pi_v<float>;
    // Angles of the fan's rim points: a step every 5 degrees, the box corners passed so far, and
    // the exact end. Without the corners, a triangle spanning one would cut it off.
    std::vector<float> angles;
    for (float a = 0; a < end; a += glm::radians(5.0f)) angles.push_back(a);
    // The angle from 12 o'clock to the top right corner; the other three mirror it. A box 200 by
    // 100 gives atan2(100, 50), about 63.4 degrees, so a quarter fill, ending at 90, includes only
    // this corner.
    const float corner = std::atan2(half.x, half.y);
    for (float k : {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                    2 * std::numbers::pi_v<float> - corner})
        if (k < end) angles.push_back(k);
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    auto edgePoint = [&](float a) {
        const Vec2 d(std::sin(a), -std::cos(a)); // screen y points down: 12 o'clock is -y
        // Distance along the ray to the vertical and to the horizontal sides; the nearer one is
        // hit first. The large value stands for a ray parallel to those sides and avoids dividing
        // by zero.
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    const int triangles = static_cast<int>(angles.size()) - 1;
    if (triangles <= 0) return;
    dl.PushTextureID(id);
    // Must match what is written below exactly: the centre plus one vertex per angle is triangles
    // + 2, with three indices for each triangle.
    dl.PrimReserve(triangles * 3, triangles + 2);
    // Read after PrimReserve, which may start a new vertex offset and reset this index, and before
    // the first vertex advances it.
    const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
    dl.PrimWriteVtx(ImVec2(c.x, c.y), uvAt(c), colour);
    for (float a : angles) {
        const Vec2 p = edgePoint(a);
        dl.PrimWriteVtx(ImVec2(p.x, p.y), uvAt(p), colour);
    }
    for (int i = 0; i < triangles; ++i) {
        dl.PrimWriteIdx(base);
        dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
    dl.PopTextureID();
}

void WidgetDrawer::Impl::drawText(ImDrawList& dl, const DrawItem& item) {
    // Empty text with a caret goes on, so an empty input field still shows where typing starts.
    if (item.text.empty() && !item.caret) return;
    ImFont* font = item.face == FontFace::Display && displayFont ? displayFont : this->font;
    const float size = std::max(item.fontSize, 1.0f);
    // The wrap function takes a scale while measuring and drawing take a size: 24 pixel text from
    // a face rasterised at 48 gives 0.5.
    const float scale = size / font->FontSize;
    const float wrap = std::max(item.rect.size.x, 1.0f);
    // Break into lines (newlines and word wrap) so each line aligns on its own.
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    std::vector<Line> lines;
    const char* s = item.text.data();
    const char* const end = s + item.text.size();
    // The second condition gives empty text one line of zero width, which places the caret.
    while (s < end || lines.empty()) {
        const char* newline = std::find(s, end, '\n');
        const char* stop = font->CalcWordWrapPositionA(scale, s, newline, wrap);
        if (stop == s && s < newline) ++stop; // a word wider than the box still takes its place
        // Trailing spaces are left out of the width, so centred and right-aligned lines align by
        // their visible glyphs.
        const char* lineEnd = stop;
        while (lineEnd > s && lineEnd[-1] == ' ') --lineEnd;
        lines.push_back({s, lineEnd, font->CalcTextSizeA(size, FLT_MAX, 0, s, lineEnd).x});
        // Spaces at a wrap point are dropped; those after a newline stay as indentation, since the
        // skip ends at the newline.
        s = stop;
        while (s < newline && *s == ' ') ++s;
        if (s == newline && newline < end) {
            ++s;
            // Text ending in a newline gets a last empty line, so for "ab" plus a newline the
            // caret stands on the second line.
            if (s == end) lines.push_back({s, s, 0});
        }
        if (s >= end) break;
    }
    const float lineHeight = size;
    const float height = lineHeight * float(lines.size());
    // The alignment value counts row by row: 5 gives column 2 and row 1, right and middle.
    const int column = static_cast<int>(item.align) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(item.align) / 3;    // 0 top, 1 middle, 2 bottom
    float y = item.rect.min.y;
    // Two lines of 20 in a box 60 high start 10 below its top. Text taller than the box gives a
    // negative offset and sticks out evenly above and below.
    if (row == 1) y += (item.rect.size.y - height) * 0.5f;
    if (row == 2) y += item.rect.size.y - height;
    const ImU32 colour = toImColor(item.color);
    float caretX = item.rect.min.x, caretY = y;
    for (const Line& line : lines) {
        float x = item.rect.min.x;
        if (column == 1) x += (item.rect.size.x - line.width) * 0.5f;
        if (column == 2) x += item.rect.size.x - line.width;
        if (line.end > line.begin) dl.AddText(font, size, ImVec2(x, y), colour, line.begin, line.end);
        // Overwritten by each line, so the caret ends up after the last one.
        caretX = x + line.width;
        caretY = y;
        y += lineHeight;
    }
    if (item.caret) {
        const float width = std::max(1.0f, size * 0.06f);
        dl.AddRectFilled(ImVec2(caretX + 1, caretY + size * 0.1f), ImVec2(caretX + 1 + width, caretY + size * 0.95f),
                         colour);
    }
}

// ---- 4. the frame ------------------------------------------------------------------------------

void WidgetDrawer::onPhase(FramePhase phase, float seconds) {
    if (phase != FramePhase::Gui || !m_impl) return;
    Impl& s = *m_impl;
    // The ImGui calls below act on the current context, so ours is selected before any of them.
    ImGui::SetCurrentContext(s.context);
    RenderWorld& world = m_engine.subsystem<RenderWorld>();
    Input& input = m_engine.subsystem<Input>();
    UiSystem& ui = m_engine.subsystem<UiSystem>();
    Gui& gui = m_engine.subsystem<Gui>();
    const int width = world.screenWidth(), height = world.screenHeight();

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    // One ImGui unit is one framebuffer pixel, which lets submit use clip rectangles without
    // scaling.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui requires a positive time step after its first frame, so a paused frame with zero
    // seconds still passes a small one.
    io.DeltaTime = std::max(seconds, 1e-4f);
    io.MousePos = ImVec2(input.mousePosition().x, input.mousePosition().y);
    io.MouseDown[0] = input.mouseButton(MouseButton::Left);
    io.MouseDown[1] = input.mouseButton(MouseButton::Right);
    if (input.keyDown(Key::F3)) s.showFigures = !s.showFigures;

    ImGui::NewFrame();
    // The immediate-mode passes run inside this frame, so what they draw joins this frame's list.
    for (int pass = 0; pass < m_engine.desc().guiPassesPerFrame; ++pass) m_engine.guiPass(pass);

    // The background list lies beneath ImGui windows, so the read-out covers the widgets. Within
    // the list later items cover earlier ones.
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    for (const std::vector<DrawItem>* list : {&ui.drawList(), &gui.drawList()})
        for (const DrawItem& item : *list) {
            if (item.kind == DrawItem::Kind::Image) {
                s.drawImage(dl, item, world.sprites());
            } else {
                s.drawText(dl, item);
            }
        }
    if (s.showFigures) {
        const RenderStats& st = world.stats();
        ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
        ImGui::SetNextWindowBgAlpha(0.6f);
        ImGui::Begin("Frame", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing);
        ImGui::Text("%.1f ms  %.0f fps", double(seconds) * 1000.0, seconds > 0 ? 1.0 / double(seconds) : 0.0);
        ImGui::Text("draw calls %d (shadow %d, widgets %d)", st.drawCalls, st.shadowDrawCalls, s.drawCalls);
        ImGui::Text("triangles %d  cameras %d  items %d", st.triangles, st.cameras, st.items);
        ImGui::Text("quality %d", world.qualityLevel());
        ImGui::End();
    }
    ImGui::Render();
    s.submit(*ImGui::GetDrawData(), width, height);
    RenderStats& stats = world.mutableStats();
    stats.widgetDrawCalls = s.drawCalls;
    // Added after submit, once this frame's count is known.
    stats.drawCalls += s.drawCalls;
}

void WidgetDrawer::Impl::submit(ImDrawData& data, int width, int height) {
    drawCalls = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by straight alpha, while the alpha channel accumulates coverage: 0.5 drawn
    // over an opaque 1 stays 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    program.use();
    // Top is 0 and bottom is the height, so y points down as in the widgets' coordinates.
    const Mat4 projection = glm::ortho(0.0f, float(width), float(height), 0.0f);
    program.set("uProjection", projection);
    program.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Each list replaces the buffers' contents, so its commands must be drawn before the next
        // list is uploaded.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * int(sizeof(ImDrawVert))), list->VtxBuffer.Data,
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * int(sizeof(ImDrawIdx))),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue; // we add none
            const ImVec4 clip = cmd.ClipRect;
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            // ImGui clips from the top left, GL scissors from the bottom left: at height 720, a
            // clip from y = 10 to 110 starts at 610 and is 100 high.
            glScissor(int(clip.x), int(float(height) - clip.w), int(clip.z - clip.x), int(clip.w - clip.y));
            glBindTexture(GL_TEXTURE_2D, fromTextureId(cmd.GetTexID()));
            // The index offset is given in bytes; the vertex offset is added to every index by GL.
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount), indexType,
                                     reinterpret_cast<void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)),
                                     GLint(cmd.VtxOffset));
            ++drawCalls;
        }
    }
    // Undoes the scissor, blend and depth settings made above, so that a scissor box left on does
    // not crop later drawing or clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

} // namespace engine

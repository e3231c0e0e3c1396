// The ad and toast screens as widgets: building them once, and mirroring the services each frame.
//
//   1. helpers and colours
//   2. building the widget tree
//   3. the frame: banner, interstitial, video, toast
#include "engine/services/AdScreens.h"

#include <cmath>
#include <numbers>

#include "engine/services/HouseAds.h"
#include "engine/services/Services.h"
#include "engine/services/Toast.h"
#include "engine/ui/Layout.h"

namespace engine {

// ---- 1. helpers and colours ----------------------------------------------------------------------

namespace {
// Shows the house ads and the local toast by polling: each sync() reads what the services want on
// screen and copies it into one widget tree. The tree is built by the first sync() that has
// something to show and then reused, and build() fills the handles that the four sync helpers rely
// on, so it has to come before them. Each helper switches its own root on or off and refreshes its
// contents while it is up. Presses travel the other way, as openCreative() and closeScreen() calls
// on the service, and the widgets follow at the next sync().
constexpr int kCanvasOrder = 30000; // above every scene's canvases
constexpr Color kShade{0, 0, 0, 0.88f};
constexpr Color kText{0.96f, 0.95f, 0.92f, 1};
constexpr Color kMuted{0.66f, 0.69f, 0.65f, 1};
constexpr Color kAction{0.95f, 0.55f, 0.16f, 1};
constexpr Color kPlate{0.12f, 0.16f, 0.13f, 0.94f};

Color rgb(uint32_t v, float alpha = 1) {
    return {float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float(v & 0xff) / 255.0f, alpha};
}
// Linear blend, alpha included: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it
// within 0..1; the ones below stay between 0.05 and 0.79.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The UiRect goes on first, so the image, label or button a caller adds next already has its
// layout rectangle.
GameObject& node(Scene& scene, Transform* parent, std::string name, UiRectDesc rect) {
    GameObject& o = scene.createObject(std::move(name), parent);
    o.addComponent<UiRect>(rect);
    return o;
}
// Images let presses through by default, so a decoration such as the banner icon does not take the
// press meant for the button under it.
Image& image(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, Color colour, bool catches = false) {
    return node(scene, parent, std::move(name), rect)
        .addComponent<Image>(ImageDesc{.color = colour, .raycastTarget = catches});
}
Label& label(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, float size, Color colour,
             TextAlign align = TextAlign::Center) {
    return node(scene, parent, std::move(name), rect)
        .addComponent<Label>(LabelDesc{.text = {}, .fontSize = size, .color = colour, .align = align});
}
// The caption is a child label made here, before the caller can add other children; build() counts
// on finding it as child 0. The name is copied into node() rather than moved because the label's
// name is made from it afterwards.
Button& button(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, Color colour, std::string caption,
               float size, std::function<void()> onClick, Label** captionOut = nullptr) {
    GameObject& o = node(scene, parent, name, rect);
    o.addComponent<Image>(ImageDesc{.color = colour});
    Button& b = o.addComponent<Button>();
    Label& l = label(scene, &o.transform(), name + " Text", fillParent(), size, kText);
    l.setText(std::move(caption));
    if (captionOut) *captionOut = &l;
    b.onClick.add(std::move(onClick));
    return b;
}
// Runs every frame for each root, so it touches the object only when the state really changes. An
// empty handle is ignored.
void setActive(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
} // namespace

// Both are kept by reference and must outlive this object. No widget is made here.
AdScreens::AdScreens(Engine& engine, Services& services) : m_engine(engine), m_services(services) {}

// Looked up anew on each call and not cached, so a replaced ad service is picked up at once. The
// result is null when the current service is of another kind, which is why the press handlers test
// it.
HouseAds* AdScreens::house() const { return dynamic_cast<HouseAds*>(&m_services.ads()); }

// Tells what the last sync() put up, not what the service wants now. The button is returned even
// while its countdown still keeps it from being pressed. Before build() both handles are empty and
// the result is null.
GameObject* AdScreens::closeButton() const {
    if (m_interstitial && m_interstitial->activeSelf()) return m_interstitialClose.get();
    if (m_video && m_video->activeSelf()) return m_videoClose.get();
    return nullptr;
}

// ---- 2. building the widget tree -------------------------------------------------------------------

void AdScreens::build() {
    Scene& scene = m_engine.persistentScene();
    // Paired with endBatch() at the end, so nothing in between may return early.
    m_engine.beginBatch();
    GameObject& root = scene.createObject("Ad Screens");
    root.addComponent<Canvas>(CanvasDesc{.sortOrder = kCanvasOrder});
    // sync() takes a set m_root as the sign that the tree exists.
    m_root = root;
    Transform* r = &root.transform();

    // Banner: icon square, title and tagline, the "Ad" badge.
    GameObject& banner = node(scene, r, "Ad Banner", anchoredAt({0, 0}, {0, 0}, {468, 96}));
    m_bannerRect = banner.getComponent<UiRect>();
    m_bannerBack = banner.addComponent<Image>(ImageDesc{.color = kPlate});
    // The creative is looked up at the moment of the press, so a click opens the one the banner
    // shows then, even after it has rotated.
    banner.addComponent<Button>().onClick.add([this] {
        if (HouseAds* ads = house())
            if (const HouseCreative* c = ads->bannerCreative()) ads->openCreative(*c);
    });
    Transform* b = &banner.transform();
    m_bannerIcon = image(scene, b, "Ad Banner Icon", anchoredAt({0, 0.5f}, {12, 0}, {72, 72}), kAction);
    m_bannerTitle = label(scene, b, "Ad Banner Title", anchoredAt({0, 0}, {98, 12}, {340, 40}), 28, kText, TextAlign::Left);
    m_bannerTagline = label(scene, b, "Ad Banner Tagline", anchoredAt({0, 1}, {98, -12}, {340, 32}), 20, kMuted,
                            TextAlign::Left);
    label(scene, b, "Ad Banner Badge", anchoredAt({1, 0}, {-6, 4}, {40, 22}), 16, kMuted, TextAlign::TopRight)
        .setText("Ad");
    m_banner = banner;

    // Interstitial: a full-screen shade that catches every press, a card, and the close button.
    GameObject& inter = node(scene, r, "Ad Interstitial", fillParent());
    inter.addComponent<Panel>(ImageDesc{.color = kShade});
    Transform* i = &inter.transform();
    GameObject& card = node(scene, i, "Ad Card", anchoredAt({0.5f, 0.5f}, {0, 0}, {760, 540}));
    m_cardBack = card.addComponent<Image>(ImageDesc{.color = kPlate, .raycastTarget = true});
    Transform* c = &card.transform();
    m_cardArt = image(scene, c, "Ad Card Art", anchoredAt({0.5f, 0}, {0, 40}, {220, 220}), kAction);
    m_cardTitle = label(scene, c, "Ad Card Title", anchoredAt({0.5f, 0}, {0, 280}, {700, 60}), 48, kText);
    m_cardTagline = label(scene, c, "Ad Card Tagline", anchoredAt({0.5f, 0}, {0, 346}, {700, 40}), 26, kMuted);
    button(scene, c, "Ad Card Install", anchoredAt({0.5f, 1}, {0, -36}, {300, 64}), kAction, "INSTALL", 30, [this] {
        if (HouseAds* ads = house())
            if (const HouseCreative* cr = ads->screenCreative()) ads->openCreative(*cr);
    });
    // Pressing only asks the service to close; the card disappears when the next sync() sees that
    // the screen has changed.
    m_interstitialCloseButton = &button(scene, i, "Ad Interstitial Close", anchoredAt({1, 0}, {-24, 24}, {64, 64}),
                                        kPlate, "X", 30, [this] {
                                            if (HouseAds* ads = house()) ads->closeScreen();
                                        });
    m_interstitialClose = &m_interstitialCloseButton->gameObject();
    // Child 0 is the caption that button() made. syncInterstitial() writes the countdown into it,
    // so a child placed before the caption would break this lookup.
    m_closeText = m_interstitialClose->transform().child(0)->gameObject().getComponent<Label>();
    label(scene, i, "Ad Interstitial Badge", anchoredAt({0, 0}, {24, 24}, {200, 30}), 18, kMuted, TextAlign::TopLeft)
        .setText("Advertisement");
    m_interstitial = inter;

    // Rewarded video: a black screen, the clip (sky, sun, rolling waves, title), progress and close.
    GameObject& video = node(scene, r, "Ad Video", fillParent());
    video.addComponent<Panel>(ImageDesc{.color = {0, 0, 0, 1}});
    Transform* v = &video.transform();
    GameObject& clip = node(scene, v, "Ad Video Clip", anchoredAt({0.5f, 0.5f}, {0, -20}, {960, 540}));
    m_clipBack = clip.addComponent<Image>(ImageDesc{.color = kPlate, .raycastTarget = true});
    Transform* k = &clip.transform();
    GameObject& sun = node(scene, k, "Ad Video Sun", anchoredAt({0, 0}, {0, 0}, {120, 120}));
    m_sunRect = sun.getComponent<UiRect>();
    m_sun = sun.addComponent<Image>(ImageDesc{.color = kAction, .raycastTarget = false});
    for (int w = 0; w < 4; ++w) {
        GameObject& wave = node(scene, k, "Ad Video Wave " + std::to_string(w), anchoredAt({0, 1}, {0, 0}, {1100, 60}));
        m_waveRects[w] = wave.getComponent<UiRect>();
        m_waves[w] = wave.addComponent<Image>(ImageDesc{.color = kAction, .raycastTarget = false});
    }
    m_videoTitle = label(scene, k, "Ad Video Title", anchoredAt({0.5f, 0}, {0, 60}, {900, 70}), 56, kText);
    GameObject& bar = node(scene, v, "Ad Video Progress Back", anchoredAt({0.5f, 1}, {0, -40}, {960, 14}));
    bar.addComponent<Image>(ImageDesc{.color = {0.25f, 0.25f, 0.25f, 1}, .raycastTarget = false});
    m_progress = image(scene, &bar.transform(), "Ad Video Progress", fillParent(), kAction);
    // Progress is shown through the fill amount, so the rectangle keeps filling the back bar and
    // only the fraction changes.
    m_progress->setFillAmount(0);
    m_videoTimer = label(scene, v, "Ad Video Timer", anchoredAt({0, 0}, {24, 24}, {400, 36}), 24, kText, TextAlign::TopLeft);
    m_videoClose = &button(scene, v, "Ad Video Close", anchoredAt({1, 0}, {-24, 24}, {64, 64}), kPlate, "X", 30, [this] {
                        if (HouseAds* ads = house()) ads->closeScreen();
                    }).gameObject();
    Label& loading = label(scene, v, "Ad Video Loading", anchoredAt({0.5f, 0.5f}, {0, 0}, {600, 60}), 32, kText);
    loading.setText("Loading video...");
    // Kept as an object because its text is fixed; syncVideo() only switches it on and off.
    m_videoLoading = &loading.gameObject();
    m_video = video;

    // Toast: a plate at the bottom centre; it does not catch presses.
    GameObject& toast = node(scene, r, "Toast", anchoredAt({0.5f, 1}, {0, -96}, {720, 56}));
    toast.addComponent<Image>(ImageDesc{.color = kPlate, .raycastTarget = false});
    m_toastText = label(scene, &toast.transform(), "Toast Text", fillParent(8), 24, kText);
    m_toast = toast;

    // The parts start hidden and sync() turns on the wanted ones right after, so placeholder
    // colours and empty texts are not left showing. The canvas root itself stays active.
    for (GameObject* o : {&banner, &inter, &video, &toast}) o->setActive(false);
    m_engine.keepAcrossLoads(root);
    m_engine.endBatch();
}

// ---- 3. the frame ----------------------------------------------------------------------------------

void AdScreens::sync() {
    HouseAds* ads = house();
    const auto* toast = dynamic_cast<const LocalToast*>(&m_services.toast());
    // Matters only until the tree exists. Later the helpers run even when nothing is wanted,
    // because they are also what hides a part that has ended.
    const bool wanted = (ads && (ads->isBannerShown() || ads->screen() != AdScreen::None)) || (toast && toast->current());
    if (!m_root) {
        if (!wanted) return;
        build();
    }
    syncBanner(ads);
    syncInterstitial(ads);
    syncVideo(ads);
    syncToast(toast);
}

void AdScreens::syncBanner(HouseAds* ads) {
    // The banner needs both a shown state and a creative; without either it is hidden. Everything
    // below is rewritten on each call, so a new corner, size or creative needs no notification.
    const HouseCreative* c = ads && ads->isBannerShown() ? ads->bannerCreative() : nullptr;
    setActive(m_banner.get(), c != nullptr);
    if (!c) return;
    const bool large = ads->bannerSize() == BannerSize::Large;
    const Vec2 size = large ? Vec2{468, 96} : Vec2{320, 56};
    Vec2 anchor{0, 0}, offset{0, 0};
    // Anchors are fractions of the canvas, x from the left and y from the top, so BottomRight is
    // {1, 1}. The offset stays zero in every case.
    switch (ads->bannerPosition()) {
    case BannerPosition::Top: anchor = {0.5f, 0}; break;
    case BannerPosition::Bottom: anchor = {0.5f, 1}; break;
    case BannerPosition::TopLeft: anchor = {0, 0}; break;
    case BannerPosition::TopRight: anchor = {1, 0}; break;
    case BannerPosition::BottomLeft: anchor = {0, 1}; break;
    case BannerPosition::BottomRight: anchor = {1, 1}; break;
    }
    m_bannerRect->setDesc(anchoredAt(anchor, offset, size));
    m_bannerBack->setColor(rgb(c->colors[0]));
    m_bannerIcon->setColor(rgb(c->colors[1]));
    m_bannerTitle->setText(c->title);
    m_bannerTagline->setText(c->tagline);
}

void AdScreens::syncInterstitial(HouseAds* ads) {
    const bool up = ads && ads->screen() == AdScreen::Interstitial;
    setActive(m_interstitial.get(), up);
    if (!up) return;
    // Without a creative the card keeps its last contents, while the close countdown below goes
    // on.
    if (const HouseCreative* c = ads->screenCreative()) {
        m_cardBack->setColor(rgb(c->colors[0]));
        m_cardArt->setColor(rgb(c->colors[1]));
        m_cardTitle->setText(c->title);
        m_cardTagline->setText(c->tagline);
    }
    const float wait = ads->closeWaitLeft();
    m_interstitialCloseButton->setInteractable(wait <= 0);
    // Rounded up, so 2.1 s left reads 3 and 0.4 s reads 1; a 0 is not shown. The X appears in the
    // same call that makes the button pressable.
    m_closeText->setText(wait > 0 ? std::to_string(static_cast<int>(std::ceil(wait))) : "X");
}

void AdScreens::syncVideo(HouseAds* ads) {
    const bool up = ads && ads->screen() == AdScreen::RewardedVideo;
    setActive(m_video.get(), up);
    if (!up) return;
    const bool loading = ads->isVideoLoading();
    setActive(m_videoLoading.get(), loading);
    const HouseCreative* c = ads->screenCreative();
    const Color back = c ? rgb(c->colors[0]) : kPlate;
    const Color accent = c ? rgb(c->colors[1]) : kAction;
    // Time is held at 0 while loading, so the clip rests on its first picture with an empty bar
    // and an invisible title.
    const float t = loading ? 0 : ads->screenSeconds();
    // The small floor keeps the division for u below from dividing by zero.
    const float length = std::max(ads->videoSeconds(), 0.001f);
    // The clip: the sun climbs across the sky, the waves roll at different speeds, the title fades in.
    m_clipBack->setColor(mix(back, {0, 0, 0, 1}, 0.25f + 0.2f * std::sin(t * 0.4f)));
    const float u = std::clamp(t / length, 0.0f, 1.0f);
    // The sun moves along half a sine: from (60, 300) at the start through (420, 80) at the middle
    // to (780, 300) at the end. A smaller y is higher up.
    m_sunRect->setAnchoredPosition({60 + 720 * u, 300 - 220 * std::sin(u * std::numbers::pi_v<float>)});
    m_sun->setColor(accent);
    for (int w = 0; w < 4; ++w) {
        // Each wave has its own speed and start: wave 0 turns at 0.8 radians per second from 0,
        // wave 3 at 1.85 from 3, so they do not move in step.
        const float phase = t * (0.8f + 0.35f * float(w)) + float(w);
        // Swings x between -100 and -20; the wave is 140 wider than the clip, more than that swing
        // of 80. Each wave sits 48 above the one before it and bobs by 10.
        m_waveRects[w]->setAnchoredPosition({-60 + 40 * std::sin(phase), -20.0f - 48.0f * float(w) + 10 * std::cos(phase)});
        // Higher waves fade toward the background: wave 0 is a quarter background, wave 3 is 79
        // percent.
        m_waves[w]->setColor(mix(accent, back, 0.25f + 0.18f * float(w)));
    }
    m_videoTitle->setText(c ? c->title : std::string());
    m_videoTitle->setColor({kText.r, kText.g, kText.b, std::clamp(t / 1.5f, 0.0f, 1.0f)});
    m_progress->setFillAmount(u);
    // Rounded up and never negative: of 15 s, 14.2 s played leaves 1, and a time past the end
    // leaves 0.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, length - t)));
    m_videoTimer->setText(loading ? std::string() : "Reward in " + std::to_string(left) + " s");
}

void AdScreens::syncToast(const LocalToast* toast) {
    const ToastMessage* message = toast ? toast->current() : nullptr;
    setActive(m_toast.get(), message != nullptr);
    // The text is written only while there is a message; a hidden toast keeps its old text until
    // the next one.
    if (message) m_toastText->setText(message->text);
}

} // namespace engine

// The cross-promotion icon.
//
//   1. set-up, enabling, the buttons
//   2. each GUI pass: choosing the current app
//   3. pictures: cache, download, sprites
//   4. rotation: the next app, the slide
#include "game/ads/MiniADdIcon_script.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/IconCache.h"
#include "engine/net/Web.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/Services.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {
std::string storeLink(const std::string& package) { return "market://details?id=" + package; }
} // namespace

// ---- 1. set-up, enabling, the buttons ------------------------------------------------------------

MiniADdIcon_script::MiniADdIcon_script() {
    registerOp("OnMiniaddicon", [this] { OnMiniaddicon(); });
    registerOp("OnCrossbtn", [this] { OnCrossbtn(); });
    registerOp("OnthisObject", [this] { OnthisObject(); });
    registerRoutine("GetAddPackage", [this] { return GetAddPackage(); });
    registerRoutine("temporaryload_icon", [this] { return temporaryload_icon(); });
}

std::string MiniADdIcon_script::GetProductName(std::string_view entry) {
    const size_t slash = entry.rfind('/');
    if (slash == std::string_view::npos || entry.find('.') == std::string_view::npos) return std::string(entry);
    std::string_view file = entry.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) file = file.substr(0, dot);
    return std::string(file);
}

engine::Image* MiniADdIcon_script::image() const { return gameObject().getComponent<engine::Image>(); }

engine::Image* MiniADdIcon_script::childImage() const {
    return child ? child->getComponent<engine::Image>() : nullptr;
}

engine::Vec2 MiniADdIcon_script::restPosition() const {
    const auto* rect = gameObject().getComponent<engine::UiRect>();
    return rect ? rect->desc().anchoredPosition : engine::Vec2{0};
}

void MiniADdIcon_script::placeAt(engine::Vec2 position) {
    if (auto* rect = gameObject().getComponent<engine::UiRect>()) rect->setAnchoredPosition(position);
}

void MiniADdIcon_script::start() {
    recursivecalls = 0;
    checktransition = false;
    if (gameObject().transform().childCount() == 0) {
        switchadicon = false;
    } else {
        // The first child carries the next app's picture. Without a child there is no rotation,
        // only the one current icon.
        child = gameObject().transform().child(0)->gameObject();
        startMarker = restPosition();
        const auto* rect = gameObject().getComponent<engine::UiRect>();
        // The slide ends at x = -width, not one width left of the start: at rest (300, 50) with
        // width 120 it runs to (-120, 50), a distance of 420.
        endMarker = {-(rect ? rect->desc().sizeDelta.x : 0.0f), startMarker.y};
    }
    checkurl = false;
    // Turned off below when the object has no Image; chooseCurrent then switches the object off
    // instead of loading a picture.
    checkshowadd = true;
    url.clear();
    miniicon_url.clear();
    tempaddpackage.clear();
    switchtempaddpackage.clear();
    // Nothing shows until a picture is in.
    if (engine::Image* i = image()) i->setEnabled(false);
    else checkshowadd = false;
    // Holds back onEnable and onGui until the markers and flags above are set.
    m_started = true;
}

void MiniADdIcon_script::onEnable() {
    if (!m_started || !checkurl) return;
    // The next picture was already loaded when the object went off, so its slide starts now, from
    // the beginning.
    if (isNicon) {
        switchicontransitionmanager();
        return;
    }
    // The routines stopped with the object: the next GUI pass chooses an app and starts them again.
    if (engine::Image* i = image()) i->setEnabled(false);
    // Both resets are needed: checkurl makes the GUI pass choose again, and the empty tempurl
    // makes it draw a new entry instead of reusing the old one.
    checkurl = false;
    tempurl.clear();
}

void MiniADdIcon_script::OnMiniaddicon() {
    if (miniicon_url.empty()) return;
    engine().subsystem<engine::Services>().web().open(miniicon_url);
}

void MiniADdIcon_script::OnCrossbtn() {
    // A press while the object is already off must not queue a second return.
    if (!gameObject().activeSelf()) return;
    gameObject().setActive(false);
    invoke("OnthisObject", 11);
}

void MiniADdIcon_script::OnthisObject() { gameObject().setActive(true); }

// ---- 2. each GUI pass: choosing the current app ---------------------------------------------------

void MiniADdIcon_script::onGui() {
    if (!m_started) return;
    if (!checkurl) chooseCurrent();
    if (checktransition) do_transition();
}

// Works over two GUI passes. The first draws an entry into tempurl and starts the rotation timers;
// the next makes it the current app, sets checkurl so that choosing stops, and starts its
// download. While the service has no entry, each pass asks again.
void MiniADdIcon_script::chooseCurrent() {
    if (!tempurl.empty()) {
        url = tempurl;
        tempaddpackage = GetProductName(tempurl);
        checkurl = true;
        miniicon_url = storeLink(tempaddpackage);
        if (checkshowadd) startRoutine("GetAddPackage");
        else gameObject().setActive(false);
        return;
    }
    auto entry = engine().subsystem<engine::Services>().ads().nextCrossPromotionEntry();
    if (!entry) return; // nothing to promote yet
    tempurl = entry->iconAddress;
    if (switchadicon) {
        // The first timer looks for the next app, by which time the following GUI pass has
        // normally set the current package it compares against. The second asks for the slide,
        // whether or not the next picture is in by then.
        startRoutine(afterRealSeconds(2, &MiniADdIcon_script::ManageswitchController), "ManageswitchController");
        startRoutine(afterRealSeconds(4, &MiniADdIcon_script::switchicontransitionmanager), "switchicontransitionmanager");
    }
}

engine::Routine MiniADdIcon_script::afterRealSeconds(float seconds, void (MiniADdIcon_script::*step)()) {
    co_await engine::realSeconds(seconds);
    (this->*step)();
}

// ---- 3. pictures: cache, download, sprites --------------------------------------------------------

std::string MiniADdIcon_script::registerSprite(const std::string& package, const engine::DecodedImage& picture) {
    const std::string name = "cross-promotion/" + package;
    engine::SpriteImage sprite{.width = picture.width, .height = picture.height, .rgba = picture.rgba};
    // An empty name tells the callers that there is no picture to show.
    if (!engine().subsystem<engine::RenderWorld>().sprites().add(name, std::move(sprite))) return {};
    return name;
}

// The strings are taken by value because the fields they come from can change during the download.
// spriteOut points into the awaiting routine's frame, which must live until this one ends. It is
// cleared first, so every early exit leaves it empty, which means no picture.
engine::Routine MiniADdIcon_script::fetchPicture(std::string package, std::string address, std::string* spriteOut) {
    spriteOut->clear();
    if (engine().dataFolder().empty()) {
        engine::logWarning("cross-promotion icon: no data folder to keep pictures in; {} not shown", package);
        co_return;
    }
    engine::IconCache cache(engine().dataFolder());
    // The name comes from outside text, so it is checked before the cache or the network is used
    // with it.
    if (!cache.pathFor(package)) co_return; // refused and logged
    if (cache.contains(package)) {
        if (auto picture = cache.load(package)) *spriteOut = registerSprite(package, *picture);
        co_return;
    }
    auto request = engine().subsystem<engine::WebClient>().get(address);
    // The condition holds a plain pointer (the frame keeps the request): this compiler destroys a
    // co_await operand's captures twice, which would drop a shared owner once too often.
    const engine::WebRequest* pending = request.get();
    co_await engine::until([pending] { return pending->isDone(); });
    if (!request->ok()) {
        engine::logWarning("cross-promotion icon: {} not downloaded: {}", address.substr(0, 200),
                           request->result().errorText);
        co_return;
    }
    // Refers to memory the request owns; the request stays in this frame until the bytes have been
    // stored and decoded.
    const std::string& body = request->result().body;
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    if (auto picture = cache.store(package, std::span<const uint8_t>(bytes, body.size())))
        *spriteOut = registerSprite(package, *picture);
}

engine::Routine MiniADdIcon_script::GetAddPackage() {
    std::string sprite;
    co_await fetchPicture(tempaddpackage, url, &sprite);
    if (sprite.empty()) {
        // The current picture could not be had: the icon goes until it is enabled again.
        gameObject().setActive(false);
        co_return;
    }
    tempaddsprite = sprite;
    if (engine::Image* i = image()) {
        i->setEnabled(true);
        i->setSprite(tempaddsprite);
    }
}

// ---- 4. rotation: the next app, the slide ---------------------------------------------------------

void MiniADdIcon_script::ManageswitchController() {
    // A next picture that is loaded but has not slid in yet must not be replaced.
    if (isNicon || !switchadicon) return;
    engine::AdService& ads = engine().subsystem<engine::Services>().ads();
    // Up to 12 draws in a row that hit the current app are turned down; the 13th is taken.
    for (;;) {
        auto entry = ads.nextCrossPromotionEntry();
        if (!entry) return;
        switchurl = entry->iconAddress;
        // The count is a field: if the service runs out of entries partway, the tally carries over
        // to the next call.
        recursivecalls += 1;
        const std::string package = GetProductName(switchurl);
        if (package != tempaddpackage || recursivecalls > 12) {
            recursivecalls = 0;
            switchtempaddpackage = package;
            startRoutine("temporaryload_icon");
            return;
        }
    }
}

engine::Routine MiniADdIcon_script::temporaryload_icon() {
    std::string sprite;
    co_await fetchPicture(switchtempaddpackage, switchurl, &sprite);
    if (sprite.empty()) {
        // Another app is drawn, after a pause: without a network this would ask every frame.
        co_await engine::realSeconds(std::max(RetrySeconds, 0.5f));
        // This can start the same routine again by name, so nothing may follow it here but the
        // return.
        ManageswitchController();
        co_return;
    }
    if (engine::Image* next = childImage()) {
        switchtempaddsprite = sprite;
        next->setSprite(switchtempaddsprite);
        next->setEnabled(true);
    }
    isNicon = true;
    // The slide's timer ran out before the picture came, so the slide starts now.
    if (isTransicon) switchicontransitionmanager();
}

// The slide needs both a loaded picture (isNicon) and an elapsed timer. If the timer comes first,
// isTransicon records it and temporaryload_icon calls back here once the picture is in; if the
// picture comes first, the timer's call starts the slide.
void MiniADdIcon_script::switchicontransitionmanager() {
    if (!switchadicon) return;
    if (isNicon) {
        checktransition = true;
        startTime = engine().clock().realTime();
        isTransicon = false;
        journeyLength = glm::distance(startMarker, endMarker);
    } else {
        isTransicon = true;
    }
}

void MiniADdIcon_script::do_transition() {
    // t is the share of the way covered: over a distance of 420 at speed 210 it is 0.5 after one
    // real second and 1 after two. A zero distance gives 2, which finishes the slide at once
    // instead of dividing by zero.
    const float t = journeyLength > 0
                        ? static_cast<float>(engine().clock().realTime() - startTime) * speed / journeyLength
                        : 2.0f;
    placeAt(glm::mix(startMarker, endMarker, std::clamp(t, 0.0f, 1.0f)));
    if (t <= 1) return;
    checktransition = false;
    // In one pass the object returns to its rest place and takes over the picture its child
    // carried in.
    placeAt(startMarker);
    tempaddsprite = switchtempaddsprite;
    if (engine::Image* i = image()) {
        i->setEnabled(true);
        i->setSprite(tempaddsprite);
    }
    rearrangethings();
}

// Makes the app that slid in the current one and sets up the next round. The package must be
// updated and isNicon cleared before the last call: ManageswitchController compares draws with the
// package and returns at once while isNicon is set.
void MiniADdIcon_script::rearrangethings() {
    tempaddpackage = switchtempaddpackage;
    miniicon_url = storeLink(tempaddpackage);
    isNicon = false;
    for (const std::string& package : engine().subsystem<engine::Services>().ads().crossPromotionPackages())
        if (package.find(tempaddpackage) != std::string::npos)
            startRoutine(afterRealSeconds(2, &MiniADdIcon_script::switchicontransitionmanager),
                         "switchicontransitionmanager");
    ManageswitchController();
}

} // namespace game

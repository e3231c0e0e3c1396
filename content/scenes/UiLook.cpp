// The interface's visual language over the built scenes: sections — helpers (finding widgets,
// icons in buttons, modals); the menu; the hunt.
#include "content/scenes/UiLook.h"

#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/CountUp.h"
#include "game/driving/CarShop.h"
#include "game/menus/GameMainMenu.h"
#include "game/menus/PlayButtonPressSound.h"
#include "game/menus/SoundSetting.h"
#include "game/menus/vehicleSelection.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::FontFace;
using engine::Ref;
using engine::TextAlign;

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

// The first object called `name` at or below `under`, depth first, active or not.
GameObject* findUnder(Transform* under, std::string_view name) {
    if (!under) return nullptr;
    if (under->gameObject().name() == name) return &under->gameObject();
    for (Transform* child : under->children())
        if (GameObject* found = findUnder(child, name)) return found;
    return nullptr;
}

// Every object called `name` at or below `under`.
void findAllUnder(Transform* under, std::string_view name, std::vector<GameObject*>& out) {
    if (!under) return;
    if (under->gameObject().name() == name) out.push_back(&under->gameObject());
    for (Transform* child : under->children()) findAllUnder(child, name, out);
}

// A missing widget is a fault of the scene build: it names what was looked for.
GameObject& need(Transform* under, std::string_view name) {
    GameObject* o = findUnder(under, name);
    if (!o) throw std::runtime_error(fmt::format("interface: no widget \"{}\" under \"{}\"", name, under->gameObject().path()));
    return *o;
}

engine::Label* captionOf(GameObject& button) {
    for (Transform* child : button.transform().children())
        if (auto* l = child->gameObject().getComponent<engine::Label>()) return l;
    return nullptr;
}

void setRect(GameObject& o, const UiRectDesc& rect) {
    if (auto* r = o.getComponent<engine::UiRect>()) r->setDesc(rect);
}

void setFace(Transform* under, std::string_view name, FontFace face) {
    std::vector<GameObject*> all;
    findAllUnder(under, name, all);
    for (GameObject* o : all)
        if (auto* l = o->getComponent<engine::Label>()) l->setFace(face);
}

// An icon image, kept square, inside `parent`.
engine::Image& icon(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, std::string sprite, Color color) {
    engine::Image& i = image(scene, parent, std::move(name), rect, color, std::move(sprite));
    i.setAspect(1);
    return i;
}

// An icon at the left end of a read-out plate, the read-out moved to its right.
void plateIcon(Scene& scene, GameObject& plate, GameObject& readout, std::string sprite, Color color, float side = 34) {
    icon(scene, &plate.transform(), "Icon", anchoredAt({0, 0.5f}, {12, 0}, {side, side}), std::move(sprite), color);
    setRect(readout, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f},
                      .anchoredPosition = {(side + 8) * 0.5f, 0}, .sizeDelta = {-(side + 16), 0}});
    if (auto* l = readout.getComponent<engine::Label>()) l->setFace(FontFace::Display);
}

// Puts `o` above every sibling but the last `keepAbove` ones.
void raise(GameObject& o, int keepAbove = 0) {
    Transform* parent = o.transform().parent();
    if (!parent) return;
    o.transform().setSiblingIndex(std::max(0, parent->childCount() - 1 - keepAbove));
}

// Every image drawn with the button shape keeps its corners at any size; selection highlights
// become a ring in the primary colour instead of a wash over the caption.
void tidyShapes(Transform* under) {
    for (engine::Image* img : under->gameObject().getComponentsInChildren<engine::Image>(true)) {
        if (img->sprite() == "button" && img->slice() == 0) img->setSlice(18);
        const std::string& name = img->gameObject().name();
        if ((name == "Highlight" || name == "Hover") && img->sprite().empty()) {
            img->setSprite("button-ring");
            img->setSlice(18);
            img->setColor(palette::kButton);
        }
    }
}

} // namespace

void styleSliders(Transform* root) {
    for (engine::Slider* s : root->gameObject().getComponentsInChildren<engine::Slider>(true)) {
        engine::SliderDesc look = s->desc();
        look.backgroundSprite = "card";
        look.fillSprite = "card";
        look.slice = 20;
        if (look.showHandle) {
            // A thin rounded track on a dark plate, filled in the primary colour up to a light
            // handle that stands out of it.
            const auto* rect = s->gameObject().getComponent<engine::UiRect>();
            const Vec2 size = rect ? rect->desc().sizeDelta : Vec2{200, 40};
            const float thickness = std::min(size.x, size.y);
            look.trackThickness = std::clamp(14.0f / std::max(thickness, 1.0f), 0.2f, 0.6f);
            look.backgroundColor = {0.05f, 0.07f, 0.06f, 0.8f};
            look.fillColor = palette::kButton;
            look.handleColor = palette::kText;
            if (look.handleSprite.empty()) look.handleSprite = "round";
        } else {
            // A read-out bar: a rounded groove, filled in its own colour.
            look.backgroundColor = {0.07f, 0.09f, 0.08f, 0.9f};
        }
        s->setLook(look);
    }
}

void addButtonIcon(Scene& scene, GameObject& button, std::string sprite, bool stacked) {
    const auto* rect = button.getComponent<engine::UiRect>();
    if (!rect) throw std::runtime_error(fmt::format("interface: button \"{}\" has no rectangle", button.path()));
    const Vec2 size = rect->desc().sizeDelta;
    engine::Label* caption = captionOf(button);
    const Color ink = caption ? caption->color() : palette::kText;
    if (stacked) {
        const float side = std::min(size.y * 0.42f, size.x * 0.5f);
        icon(scene, &button.transform(), "Icon", anchoredAt({0.5f, 0}, {0, size.y * 0.1f}, {side, side}), std::move(sprite), ink);
        if (caption) {
            setRect(caption->gameObject(), {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1},
                                            .anchoredPosition = {0, -size.y * 0.06f}, .sizeDelta = {-8, size.y * 0.4f}});
            caption->setFontSize(std::min(caption->fontSize(), size.y * 0.26f));
        }
        return;
    }
    const float side = std::min(size.y * 0.5f, 40.0f);
    const float gap = size.y * 0.28f;
    icon(scene, &button.transform(), "Icon", anchoredAt({0, 0.5f}, {gap, 0}, {side, side}), std::move(sprite), ink);
    if (caption) {
        const float left = gap + side;
        setRect(caption->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f},
                                        .anchoredPosition = {left * 0.5f - 4, 0}, .sizeDelta = {-left - 8, 0}});
    }
}

GameObject& makeModal(Scene& scene, GameObject& panelObject, Vec2 cardSize) {
    auto* background = panelObject.getComponent<engine::Panel>();
    if (!background) throw std::runtime_error(fmt::format("interface: \"{}\" is not a panel", panelObject.path()));
    background->setColor(palette::kDim);
    background->setSprite({});
    std::vector<Transform*> contents = panelObject.transform().children();
    GameObject& card = widget(scene, &panelObject.transform(), "Card", anchoredAt({0.5f, 0.5f}, {0, 0}, cardSize));
    // Opaque enough that nothing of what lies below shows through; it catches presses too.
    card.addComponent<engine::Image>(engine::ImageDesc{.color = {palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 1},
                                                       .sprite = "card", .slice = 20});
    engine::Image& rim = image(scene, &card.transform(), "Rim", fillParent(), {1, 1, 1, 0.08f}, "button-ring");
    rim.setSlice(20);
    for (Transform* t : contents) t->setParent(&card.transform(), false);
    return card;
}

// ---------------------------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------------------------

namespace {

// The header's title lies between these two margins (reference units from the left and right).
constexpr float kHeaderNameLeft = 388, kHeaderNameRight = 250;

// A refused purchase's message as a small modal above everything: the message field of the
// shop points at the modal, which carries the message on its card.
void messageModal(Scene& scene, Transform* root, Ref<GameObject>& field, std::string name) {
    GameObject* message = field.get();
    if (!message) return;
    GameObject& modal = panel(scene, root, std::move(name), palette::kDim);
    GameObject& card = makeModal(scene, modal, {760, 190});
    icon(scene, &card.transform(), "Icon", anchoredAt({0, 0.5f}, {40, 0}, {64, 64}), "coin", palette::kGold);
    message->transform().setParent(&card.transform(), false);
    setRect(*message, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .anchoredPosition = {50, 0},
                       .sizeDelta = {-160, -40}});
    message->setActive(true);
    modal.setActive(false);
    field = modal;
}

} // namespace

void dressMenu(Scene& scene, Transform* root, game::GameMainMenu& menu) {
    // ---- header: across the top edge of any window, coins with their icon at the right --------
    GameObject& header = need(root, "Header");
    setRect(header, {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .sizeDelta = {0, 80}});
    if (auto* back = header.getComponent<engine::Image>()) back->setColor({palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.92f});
    GameObject& coins = need(&header.transform(), "Coins");
    setRect(coins, anchoredAt({1, 0.5f}, {-68, 0}, {260, 50}));
    icon(scene, &header.transform(), "CoinIcon", anchoredAt({1, 0.5f}, {-24, 0}, {36, 36}), "coin", palette::kGold);
    setFace(&header.transform(), "Coins", FontFace::Display);
    setFace(&header.transform(), "HeaderName", FontFace::Display);
    // Left to right: the player's name over the progress, the back button, the screen's name in
    // the room left before the coins (the longest name fits it in the narrowest window, 960
    // units), the coins.
    if (GameObject* name = findUnder(&header.transform(), "HeaderName")) {
        setRect(*name, {.anchorMin = {0, 0.5f}, .anchorMax = {1, 0.5f}, .pivot = {0.5f, 0.5f},
                        .anchoredPosition = {(kHeaderNameLeft - kHeaderNameRight) * 0.5f, 0},
                        .sizeDelta = {-(kHeaderNameLeft + kHeaderNameRight), 60}});
        if (auto* l = name->getComponent<engine::Label>()) l->setFontSize(32);
    }
    if (GameObject* name = findUnder(&header.transform(), "ProfileName")) setRect(*name, anchoredAt({0, 0.5f}, {20, -10}, {200, 40}));
    if (GameObject* progress = findUnder(&header.transform(), "LevelProgress"))
        setRect(*progress, anchoredAt({0, 0.5f}, {20, 22}, {200, 12}));
    for (const char* back : {"MainMenuBack", "GunSelectBack", "LevelSelectBack"})
        if (GameObject* b = findUnder(&header.transform(), back)) {
            setRect(*b, anchoredAt({0, 0.5f}, {236, 0}, {136, 56}));
            addButtonIcon(scene, *b, "home");
        }

    // ---- main panel: logo, the two large actions, the centred row of small ones ----------------
    GameObject& main = need(root, "MainMenuPanle");
    Transform* m = &main.transform();
    if (GameObject* title = findUnder(m, "Title")) {
        icon(scene, &title->transform(), "Mark", anchoredAt({0, 0.5f}, {-20, 0}, {84, 84}), "target", palette::kButton);
        icon(scene, &title->transform(), "MarkRight", anchoredAt({1, 0.5f}, {20, 0}, {84, 84}), "target", palette::kButton);
        setRect(*title, anchoredAt({0.5f, 0}, {0, 104}, {720, 100}));
        // The logo sits on a plate of its own, so it reads over the sky and the hills alike.
        GameObject& plate =
            image(scene, m, "LogoPlate", anchoredAt({0.5f, 0}, {0, 110}, {840, 88}), {palette::kPanel.r, palette::kPanel.g, palette::kPanel.b, 0.82f}, "card")
                .gameObject();
        plate.getComponent<engine::Image>()->setSlice(20);
        plate.transform().setSiblingIndex(title->transform().siblingIndex());
    }
    const struct {
        const char* name;
        const char* sprite;
    } icons[] = {{"Play", "play"},   {"Shop", "shop"},     {"Settings", "settings"}, {"FreeCoins", "coin"},
                 {"RateUs", "star"}, {"MoreApps", "next"}, {"Privacy", "lock"},      {"Exit", "close"}};
    int small = 0;
    for (const auto& entry : icons) {
        GameObject* b = findUnder(m, entry.name);
        if (!b) continue;
        const bool large = std::string_view(entry.name) == "Play" || std::string_view(entry.name) == "Shop";
        if (!large) {
            // Six tiles of 140 centred on the screen's middle, 150 apart.
            if (auto* r = b->getComponent<engine::UiRect>()) {
                UiRectDesc d = r->desc();
                d.anchoredPosition.x = -375.0f + 150.0f * float(small++);
                d.sizeDelta = {140, 84};
                r->setDesc(d);
            }
        }
        addButtonIcon(scene, *b, entry.sprite, !large);
        if (large)
            if (engine::Label* caption = captionOf(*b)) caption->setFontSize(34);
    }
    // The bottom row (garage, lodge, hunter) within 760 units, so the diorama's viewpoint arrows
    // keep the corners to themselves however narrow the window.
    const struct {
        const char* name;
        float x, width;
    } bottomRow[] = {{"Garage", -280, 200}, {"Lodge", 0, 260}, {"Hunter", 280, 200}};
    for (const auto& b : bottomRow)
        if (GameObject* o = findUnder(m, b.name))
            if (auto* r = o->getComponent<engine::UiRect>(); r && o->transform().parent() == m) {
                UiRectDesc d = r->desc();
                d.anchoredPosition.x = b.x;
                d.sizeDelta.x = b.width;
                r->setDesc(d);
            }
    if (GameObject* previous = findUnder(m, "ViewPrevious")) setRect(*previous, anchoredAt({0, 1}, {16, -30}, {64, 70}));
    if (GameObject* next = findUnder(m, "ViewNext")) setRect(*next, anchoredAt({1, 1}, {-16, -30}, {64, 70}));
    if (GameObject* lodge = findUnder(m, "Lodge")) addButtonIcon(scene, *lodge, "home");
    if (GameObject* hunter = findUnder(m, "Hunter")) addButtonIcon(scene, *hunter, "hunter");
    if (GameObject* garage = findUnder(m, "Garage")) addButtonIcon(scene, *garage, "garage");

    // ---- level selection: locks as a dimmed button with a lock icon ---------------------------
    if (GameObject* levels = findUnder(root, "LevelSelectionPanel")) {
        // Within 920 units: the three grounds, and five tiles a row.
        for (Transform* t : levels->transform().children()) {
            GameObject& o = t->gameObject();
            const std::string& n = o.name();
            if (n.starts_with("Env")) {
                if (auto* r = o.getComponent<engine::UiRect>()) {
                    UiRectDesc d = r->desc();
                    d.anchoredPosition.x *= 300.0f / 330.0f;
                    d.sizeDelta.x = 280;
                    r->setDesc(d);
                }
            } else if (n.starts_with("Levels")) {
                setRect(o, anchoredAt({0.5f, 0}, {0, 290}, {900, 300}));
                int i = 0;
                for (Transform* tile : t->children()) {
                    setRect(tile->gameObject(), anchoredAt({0, 0}, {10.0f + float(i % 5) * 180.0f, 10.0f + float(i / 5) * 145.0f}, {160, 130}));
                    if (GameObject* status = findUnder(tile, "Status")) setRect(*status, anchoredAt({0.5f, 1}, {0, -8}, {150, 28}));
                    ++i;
                }
            }
        }
        // The level's line between the tutorial and play buttons.
        if (GameObject* description = findUnder(&levels->transform(), "Description"))
            setRect(*description, {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {0, -30},
                                   .sizeDelta = {-640, 80}});
        std::vector<GameObject*> locks;
        findAllUnder(&levels->transform(), "Lock", locks);
        for (GameObject* lock : locks) {
            auto* img = lock->getComponent<engine::Image>();
            if (!img) continue;
            const bool covers = lock->getComponent<engine::UiRect>()->desc().anchorMax.x > 0.99f &&
                                lock->getComponent<engine::UiRect>()->desc().anchorMin.x < 0.01f;
            if (covers) {
                // A level tile: the tile darkens and the lock sits in its middle.
                img->setSprite("button");
                img->setSlice(18);
                img->setColor({0.07f, 0.09f, 0.08f, 0.9f});
                icon(scene, &lock->transform(), "LockIcon", anchoredAt({0.5f, 0.5f}, {0, -8}, {52, 52}), "lock", palette::kText);
            } else {
                img->setColor(palette::kText);
                img->setAspect(1);
            }
        }
        for (const char* name : {"PlayButton"})
            if (GameObject* b = findUnder(&levels->transform(), name)) addButtonIcon(scene, *b, "play");
    }

    // ---- shop: the price with a coin, the refusal as a modal -----------------------------------
    if (GameObject* shopPanel = findUnder(root, "GunSelectionPanel")) {
        if (GameObject* price = findUnder(&shopPanel->transform(), "Price")) {
            icon(scene, &shopPanel->transform(), "PriceIcon", anchoredAt({0.5f, 1}, {-70, -190}, {40, 40}), "coin", palette::kGold);
            setRect(*price, anchoredAt({0.5f, 1}, {60, -190}, {220, 50}));
            if (auto* l = price->getComponent<engine::Label>()) {
                l->setAlign(TextAlign::Left);
                l->setFace(FontFace::Display);
                l->setColor(palette::kGold);
            }
        }
        // The rifle's name, the arrows and the stage between the list at the left (up to 250) and
        // the statistics at the right.
        if (GameObject* name = findUnder(&shopPanel->transform(), "GunName")) setRect(*name, anchoredAt({0.5f, 0}, {0, 110}, {420, 60}));
        if (GameObject* left = findUnder(&shopPanel->transform(), "Left")) setRect(*left, anchoredAt({0, 0.5f}, {270, 0}, {90, 90}));
        if (GameObject* right = findUnder(&shopPanel->transform(), "Right")) setRect(*right, anchoredAt({1, 0.5f}, {-30, 0}, {90, 90}));
        for (Transform* t : shopPanel->transform().children())
            if (t->gameObject().name().starts_with("Stats")) {
                setRect(t->gameObject(), anchoredAt({1, 0}, {-24, 100}, {240, 160}));
                for (Transform* line : t->children())
                    if (auto* r = line->gameObject().getComponent<engine::UiRect>()) r->setSizeDelta({240, r->desc().sizeDelta.y});
            }
        if (auto* shop = shopPanel->getComponent<game::vehicleSelection>()) messageModal(scene, root, shop->Nomoney, "NoCoinsDialog");
        if (GameObject* equip = findUnder(&shopPanel->transform(), "Equip")) addButtonIcon(scene, *equip, "tick");
    }
    for (game::CarShop* carShop : root->gameObject().getComponentsInChildren<game::CarShop>(true))
        messageModal(scene, root, carShop->Nomoney, "NoCoinsDialogGarage");

    // ---- settings: switch faces with their icons, the quality dialog as a modal ----------------
    if (GameObject* settings = findUnder(root, "SettingPanel")) {
        Transform* s = &settings->transform();
        if (auto* switches = root->gameObject().getComponent<game::SoundSetting>()) {
            switches->OnPicture = "button-sound-on";
            switches->OffPicture = "button-sound-off";
            switches->HighPicture = "button-graphics-high";
            switches->LowPicture = "button-graphics-low";
            for (GameObject* b : {switches->SoundButton.get(), switches->GraphicButton.get()}) {
                if (!b) continue;
                if (auto* img = b->getComponent<engine::Image>())
                    img->setSprite(b == switches->SoundButton.get() ? "button-sound-on" : "button-graphics-high");
                if (engine::Label* caption = captionOf(*b))
                    setRect(caption->gameObject(), {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f},
                                                    .anchoredPosition = {36, 0}, .sizeDelta = {-88, 0}});
            }
        }
        if (GameObject* q = findUnder(s, "QualityButton")) addButtonIcon(scene, *q, "graphics-high");
        for (const char* name : {"VolumeOn", "VolumeOff"})
            if (GameObject* b = findUnder(s, name)) addButtonIcon(scene, *b, std::string_view(name) == "VolumeOn" ? "sound-on" : "sound-off");
        if (GameObject* erase = findUnder(s, "EraseAll")) {
            // Destructive: a deep red that keeps its light caption at 4.5:1.
            constexpr Color kDestructive{0.72f, 0.23f, 0.18f, 1};
            if (auto* img = erase->getComponent<engine::Image>()) img->setColor(kDestructive);
            if (engine::Label* caption = captionOf(*erase)) caption->setColor(captionOn(kDestructive));
            addButtonIcon(scene, *erase, "close");
        }
        // The header names the screen; the panel does not say it twice.
        if (GameObject* title = findUnder(s, "Title"); title && title->transform().parent() == s) title->setActive(false);
        if (GameObject* dialog = findUnder(s, "QualityDialog")) {
            const bool open = dialog->activeSelf();
            dialog->transform().setParent(root, false);
            GameObject& card = makeModal(scene, *dialog, {920, 380});
            label(scene, &card.transform(), "Title", anchoredAt({0.5f, 0}, {0, 24}, {600, 56}), "QUALITY", 44, palette::kText);
            for (const char* name : {"LOW", "MEDIUM", "HIGH"})
                if (GameObject* b = findUnder(&card.transform(), name)) {
                    setRect(*b, anchoredAt({0.5f, 0.5f}, {(name[0] == 'L' ? -290.0f : name[0] == 'M' ? 0.0f : 290.0f), -6}, {260, 96}));
                    addButtonIcon(scene, *b, name[0] == 'L' ? "graphics-low" : "graphics-high");
                }
            if (GameObject* close = findUnder(&card.transform(), "Close")) setRect(*close, anchoredAt({0.5f, 1}, {0, -24}, {240, 72}));
            dialog->setActive(open);
        }
    }

    // ---- small dialogs: cards on the dimmed screen ---------------------------------------------
    const struct {
        const char* name;
        Vec2 card;
    } dialogs[] = {{"RateUsPanel", {960, 400}}, {"ExitPanel", {960, 400}}, {"UserProfilePannel", {1000, 560}}};
    std::vector<GameObject*> modals;
    for (const auto& d : dialogs) {
        GameObject* p = findUnder(root, d.name);
        if (!p || p->transform().parent() != root) continue;
        GameObject& card = makeModal(scene, *p, d.card);
        // The widgets were laid out on the screen's height; they keep their order on the card.
        for (Transform* t : card.transform().children()) {
            auto* r = t->gameObject().getComponent<engine::UiRect>();
            if (!r || t->gameObject().name() == "Rim") continue;
            UiRectDesc desc = r->desc();
            if (desc.anchorMin == desc.anchorMax && desc.anchorMin.y > 0.05f && desc.anchorMin.y < 0.95f) {
                // Anchored to a height fraction of the screen: spread them over the card instead.
                const float y = (desc.anchorMin.y - 0.5f) * 720.0f + desc.anchoredPosition.y;
                desc.anchorMin.y = desc.anchorMax.y = 0.5f;
                desc.anchoredPosition.y = y * (d.card.y / 720.0f) * 1.35f;
                r->setDesc(desc);
            }
        }
        modals.push_back(p);
    }
    if (GameObject* rate = findUnder(root, "Rate")) addButtonIcon(scene, *rate, "star");
    if (GameObject* exitYes = findUnder(root, "Yes")) addButtonIcon(scene, *exitYes, "tick");
    if (GameObject* exitNo = findUnder(root, "No")) addButtonIcon(scene, *exitNo, "close");

    // ---- the header names the screen that is open ----------------------------------------------
    // The menu names its three main panels itself and leaves the header as it is on any other
    // screen; the screens opened from the main panel name themselves as they open, and the main
    // panel's back button goes while they are open (each has a back button of its own).
    engine::Label* headerName = menu.HeaderName.get();
    const auto titles = [&](std::string_view buttonName, std::string title, bool hideBack) {
        GameObject* b = findUnder(root, buttonName);
        auto* button = b ? b->getComponent<engine::Button>() : nullptr;
        if (!button || !headerName) return;
        button->onClick.add([name = Ref<engine::Label>(*headerName), back = menu.MainMenuBackBtn, title, hideBack] {
            if (auto* l = name.get()) l->setText(title);
            if (GameObject* o = back.get(); o && hideBack) o->setActive(false);
        });
    };
    titles("Settings", "SETTINGS", true);
    titles("ControlsButton", "CONTROLS", true);
    titles("PlayerSettingsBack", "SETTINGS", true);
    titles("Garage", "GARAGE", true);
    // On the main panel itself there is nothing behind it: its back button does what the back
    // key does there, the prompt that leads on to leaving the game.
    if (GameObject* back = menu.MainMenuBackBtn.get())
        if (auto* button = back->getComponent<engine::Button>()) {
            button->onClick.clear();
            button->onClick.add(callOp(menu, "showRateUsPanel"));
            if (engine::Label* caption = captionOf(*back)) caption->setText("EXIT");
            if (GameObject* icon = findUnder(&back->transform(), "Icon"))
                if (auto* img = icon->getComponent<engine::Image>()) img->setSprite("close");
        }
    // The prompt goes on to the exit confirmation, beside rating and closing it.
    if (GameObject* rate = findUnder(root, "RateUsPanel"))
        if (GameObject* card = findUnder(&rate->transform(), "Card")) {
            float x = -300;
            for (const char* name : {"Rate", "Later"})
                if (GameObject* b = findUnder(&card->transform(), name))
                    if (auto* r = b->getComponent<engine::UiRect>()) {
                        UiRectDesc d = r->desc();
                        d.anchoredPosition.x = x;
                        x += 300;
                        r->setDesc(d);
                    }
            if (GameObject* later = findUnder(&card->transform(), "Later")) {
                const UiRectDesc d = later->getComponent<engine::UiRect>()->desc();
                GameObject& leave = button(scene, &card->transform(), "Leave",
                                           anchoredAt(d.anchorMin, {300, d.anchoredPosition.y}, d.sizeDelta), "EXIT",
                                           callOp(menu, "showExitPanel"), palette::kButtonDark)
                                        .gameObject();
                leave.addComponent<game::PlayButtonPressSound>();
                addButtonIcon(scene, leave, "close");
            }
        }

    // ---- the order on the canvas: panels, header, modals (they dim the header), loading ------
    for (const char* name : {"QualityDialog", "NoCoinsDialog", "NoCoinsDialogGarage"})
        if (GameObject* o = findUnder(root, name)) modals.push_back(o);
    for (GameObject* o : modals) raise(*o);
    if (GameObject* loading = findUnder(root, "LoadingScreen"); loading && loading->transform().parent() == root) raise(*loading);
    tidyShapes(root);
    styleSliders(root);
    (void)menu;
}

// ---------------------------------------------------------------------------------------------
// The hunt
// ---------------------------------------------------------------------------------------------

namespace {

// A result row: an icon at the left, the level controller's text beside it.
void resultRow(Scene& scene, Transform* card, GameObject& text, std::string sprite, Color iconColor, float y, float size = 30) {
    GameObject& row = widget(scene, card, text.name() + "Row", anchoredAt({0.5f, 0}, {0, y}, {640, 50}));
    image(scene, &row.transform(), "Plate", fillParent(), {1, 1, 1, 0.04f}, "button");
    icon(scene, &row.transform(), "Icon", anchoredAt({0, 0.5f}, {14, 0}, {34, 34}), std::move(sprite), iconColor);
    text.transform().setParent(&row.transform(), false);
    setRect(text, {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .anchoredPosition = {30, 0},
                   .sizeDelta = {-80, 0}});
    if (auto* l = text.getComponent<engine::Label>()) {
        l->setAlign(TextAlign::Left);
        l->setFontSize(size);
    }
}

void iconButton(Scene& scene, Transform* under, std::string_view name, const char* sprite) {
    if (GameObject* b = findUnder(under, name)) addButtonIcon(scene, *b, sprite);
}

} // namespace

void dressHunt(Scene& scene, Transform* root) {
    // ---- play screen -------------------------------------------------------------------------
    if (GameObject* scope = findUnder(root, "ScopeOverlay")) {
        // Round at any window shape: the lens keeps its square, black bars fill the rest.
        if (auto* img = scope->getComponent<engine::Image>()) {
            img->setAspect(1);
            img->setFillOutside(true);
        }
    }
    if (GameObject* plate = findUnder(root, "TimePlate")) plateIcon(scene, *plate, need(&plate->transform(), "TimeText"), "clock", palette::kText);
    if (GameObject* plate = findUnder(root, "KillsPlate"))
        plateIcon(scene, *plate, need(&plate->transform(), "LevelInfo1Text"), "target", palette::kText);
    if (GameObject* plate = findUnder(root, "GoldPlate")) {
        icon(scene, &plate->transform(), "Icon", anchoredAt({0, 0.5f}, {12, 0}, {34, 34}), "coin", palette::kGold);
        setFace(&plate->transform(), "Gold", FontFace::Display);
    }
    setFace(root, "BulletsLeft", FontFace::Display);
    // Fire is the primary action.
    if (GameObject* fire = findUnder(root, "FireButton")) {
        if (auto* img = fire->getComponent<engine::Image>()) img->setColor(palette::kButton);
        if (engine::Label* caption = captionOf(*fire)) caption->setColor(captionOn(palette::kButton));
    }
    if (GameObject* pause = findUnder(root, "PauseButton")) {
        if (engine::Label* caption = captionOf(*pause)) caption->gameObject().setActive(false);
        icon(scene, &pause->transform(), "Icon", anchoredAt({0.5f, 0.5f}, {0, 0}, {36, 36}), "pause", palette::kText);
    }

    // ---- the briefing --------------------------------------------------------------------------
    if (GameObject* objective = findUnder(root, "Objective")) {
        GameObject& card = makeModal(scene, *objective, {920, 560});
        if (GameObject* title = findUnder(&card.transform(), "Title")) setRect(*title, anchoredAt({0.5f, 0}, {0, 40}, {840, 64}));
        if (GameObject* text = findUnder(&card.transform(), "ObjectiveText")) setRect(*text, anchoredAt({0.5f, 0.5f}, {0, -10}, {840, 220}));
        if (GameObject* play = findUnder(&card.transform(), "PlayButton")) {
            setRect(*play, anchoredAt({0.5f, 1}, {0, -40}, {300, 88}));
            addButtonIcon(scene, *play, "play");
        }
    }

    // ---- result ------------------------------------------------------------------------------
    if (GameObject* complete = findUnder(root, "LevelComplete")) {
        GameObject& card = makeModal(scene, *complete, {820, 640});
        Transform* c = &card.transform();
        if (GameObject* title = findUnder(c, "Title")) {
            setRect(*title, anchoredAt({0.5f, 0}, {0, 28}, {700, 64}));
            icon(scene, &title->transform(), "Star", anchoredAt({0, 0.5f}, {60, 0}, {48, 48}), "star", palette::kGold);
            icon(scene, &title->transform(), "StarRight", anchoredAt({1, 0.5f}, {-60, 0}, {48, 48}), "star", palette::kGold);
        }
        if (GameObject* gold1 = findUnder(c, "Gold1")) {
            setRect(*gold1, anchoredAt({1, 0}, {-64, 104}, {200, 36}));
            icon(scene, c, "Gold1Icon", anchoredAt({1, 0}, {-24, 104}, {32, 32}), "coin", palette::kGold);
            if (auto* l = gold1->getComponent<engine::Label>()) l->setFace(FontFace::Display);
        }
        float y = 150;
        const struct {
            const char* name;
            const char* sprite;
            Color color;
        } rows[] = {{"Kills", "target", palette::kText},
                    {"HeadShots", "star", palette::kWarning},
                    {"BodyShots", "bullet-icon", palette::kText},
                    {"Coins", "coin", palette::kGold}};
        for (const auto& r : rows)
            if (GameObject* text = findUnder(c, r.name)) {
                resultRow(scene, c, *text, r.sprite, r.color, y);
                y += 62;
            }
        if (GameObject* total = findUnder(c, "TotalGold")) {
            resultRow(scene, c, *total, "coin", palette::kGold, y + 12, 40);
            if (auto* l = total->getComponent<engine::Label>()) l->setFace(FontFace::Display);
        }
        // The coins count up over about a second: a label beside each that shows the count while
        // the level controller's own text stays as it wrote it.
        for (const char* name : {"Coins", "TotalGold"})
            if (GameObject* text = findUnder(c, name))
                if (auto* source = text->getComponent<engine::Label>()) {
                    GameObject& shown = widget(scene, text->transform().parent(), std::string(name) + "Counting",
                                               text->getComponent<engine::UiRect>()->desc());
                    shown.addComponent<engine::Label>(engine::LabelDesc{.text = "", .fontSize = source->fontSize(),
                                                                        .color = source->color(), .align = source->align(),
                                                                        .face = source->face()});
                    shown.addComponent<engine::CountUp>(engine::CountUpDesc{.source = source, .seconds = 1});
                }
        const struct {
            const char* name;
            const char* sprite;
            float x;
        } buttons[] = {{"Home", "home", -260}, {"Replay", "replay", 0}, {"Next", "next", 260}};
        for (const auto& b : buttons)
            if (GameObject* o = findUnder(c, b.name)) {
                setRect(*o, anchoredAt({0.5f, 1}, {b.x, -32}, {240, 80}));
                addButtonIcon(scene, *o, b.sprite);
            }
    }

    // ---- failure -----------------------------------------------------------------------------
    if (GameObject* fail = findUnder(root, "LevelFail")) {
        GameObject& card = makeModal(scene, *fail, {820, 480});
        // The red wash behind it shows the hunt is over; the card carries the reason.
        if (auto* back = fail->getComponent<engine::Panel>()) back->setColor({0, 0, 0, 0.5f});
        Transform* c = &card.transform();
        GameObject& badge = image(scene, c, "Badge", anchoredAt({0.5f, 0}, {0, 28}, {72, 72}), palette::kDanger, "round").gameObject();
        icon(scene, &badge.transform(), "Icon", anchoredAt({0.5f, 0.5f}, {0, 0}, {44, 44}), "close", palette::kText);
        if (GameObject* title = findUnder(c, "Title")) {
            setRect(*title, anchoredAt({0.5f, 0}, {0, 112}, {700, 64}));
            // The danger red lightened for text, so it reads at 4.5:1 on the card.
            if (auto* l = title->getComponent<engine::Label>()) l->setColor({0.941f, 0.478f, 0.431f, 1});
        }
        if (GameObject* text = findUnder(c, "FailText")) setRect(*text, anchoredAt({0.5f, 0.5f}, {0, 10}, {740, 70}));
        if (GameObject* home = findUnder(c, "Home")) {
            setRect(*home, anchoredAt({0.5f, 1}, {-150, -36}, {260, 84}));
            addButtonIcon(scene, *home, "home");
        }
        if (GameObject* retry = findUnder(c, "Replay")) {
            setRect(*retry, anchoredAt({0.5f, 1}, {150, -36}, {260, 84}));
            addButtonIcon(scene, *retry, "replay");
        }
    }
    if (GameObject* more = findUnder(root, "GetMoreBullets")) {
        GameObject& card = makeModal(scene, *more, {900, 420});
        Transform* c = &card.transform();
        icon(scene, c, "Icon", anchoredAt({0.5f, 0}, {0, 36}, {72, 72}), "bullet-icon", palette::kGold);
        if (GameObject* text = findUnder(c, "Text")) setRect(*text, anchoredAt({0.5f, 0.5f}, {0, -10}, {820, 80}));
        if (GameObject* take = findUnder(c, "Take")) {
            setRect(*take, anchoredAt({0.5f, 1}, {0, -36}, {340, 88}));
            addButtonIcon(scene, *take, "bullet-icon");
        }
    }

    // ---- pause, dialogue, interludes, the tutorial's end ---------------------------------------
    if (GameObject* pausePanel = findUnder(root, "PausePanel")) {
        GameObject& card = makeModal(scene, *pausePanel, {640, 660});
        Transform* c = &card.transform();
        if (GameObject* title = findUnder(c, "Title")) setRect(*title, anchoredAt({0.5f, 0}, {0, 28}, {560, 64}));
        const struct {
            const char* name;
            float y;
        } places[] = {{"SensitivityLabel", -200}, {"SensitivitySlider", -150}, {"Resume", -50}, {"Replay", 60}, {"Home", 170}};
        for (const auto& p : places)
            if (GameObject* o = findUnder(c, p.name))
                if (auto* r = o->getComponent<engine::UiRect>()) {
                    UiRectDesc d = r->desc();
                    d.anchoredPosition.y = p.y;
                    if (std::string_view(p.name) == "SensitivitySlider") d.sizeDelta.x = 460;
                    r->setDesc(d);
                }
        iconButton(scene, c, "Resume", "play");
        iconButton(scene, c, "Replay", "replay");
        iconButton(scene, c, "Home", "home");
    }
    if (GameObject* dialogue = findUnder(root, "DialougePanel")) {
        GameObject& card = makeModal(scene, *dialogue, {920, 420});
        if (GameObject* text = findUnder(&card.transform(), "DialogueText")) setRect(*text, anchoredAt({0.5f, 0.5f}, {0, -40}, {840, 220}));
        if (GameObject* close = findUnder(&card.transform(), "Close")) setRect(*close, anchoredAt({0.5f, 1}, {0, -30}, {240, 80}));
    }
    for (const char* name : {"UnlockPannel0", "UnlockPannel1", "NextLevelPannel0", "NextLevelPannel1", "TutorialDone"}) {
        GameObject* p = findUnder(root, name);
        if (!p) continue;
        GameObject& card = makeModal(scene, *p, {900, 400});
        for (Transform* t : card.transform().children()) {
            GameObject& o = t->gameObject();
            if (o.name() == "Text" && std::string_view(name) != "TutorialDone") setRect(o, anchoredAt({0.5f, 0.5f}, {0, -50}, {840, 90}));
            if (o.name() == "Title") setRect(o, anchoredAt({0.5f, 0.5f}, {0, -90}, {840, 80}));
            if (o.name() == "Text" && std::string_view(name) == "TutorialDone") setRect(o, anchoredAt({0.5f, 0.5f}, {0, -10}, {840, 60}));
            if (o.getComponent<engine::Button>()) setRect(o, anchoredAt({0.5f, 1}, {0, -40}, {300, 88}));
        }
        iconButton(scene, &card.transform(), "Continue", "next");
        iconButton(scene, &card.transform(), "Go", "next");
        iconButton(scene, &card.transform(), "Menu", "home");
    }
    setFace(root, "TimeText", FontFace::Display);
    tidyShapes(root);
    styleSliders(root);
    // The zoom slider's magnifier, on a plate of its own under it (below the handle at its
    // lowest): clear of the read-outs that hang under the clock at the top left.
    if (GameObject* zoom = findUnder(root, "ZoomSlider"))
        if (auto* r = zoom->getComponent<engine::UiRect>()) {
            const UiRectDesc d = r->desc();
            GameObject& plate = image(scene, zoom->transform().parent(), "ZoomPlate",
                                      anchoredAt(d.anchorMin, d.anchoredPosition + Vec2{d.sizeDelta.x * 0.5f - 26, d.sizeDelta.y * 0.5f + 62},
                                                 {52, 52}),
                                      {0.05f, 0.07f, 0.06f, 0.8f}, "round")
                                    .gameObject();
            icon(scene, &plate.transform(), "Icon", anchoredAt({0.5f, 0.5f}, {0, 0}, {32, 32}), "magnifier", palette::kText);
        }
}

} // namespace content

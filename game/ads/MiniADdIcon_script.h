#pragma once
// The cross-promotion icon: a small picture of another app of the same maker, drawn by the image
// widget of its object. A tap opens that app's store page (OnMiniaddicon); the close button hides
// the icon for 11 s of game time (OnCrossbtn). With a child image and rotation on, every few
// seconds the icon slides out to the left and the next app's picture takes its place.
//
// The apps come one at a time from the ad service's cross-promotion list. Pictures are kept in the
// app's data folder as "<package>.png" (engine/net/IconCache.h) and downloaded only when missing.
// The package name comes from the picture's address (GetProductName) and must be one safe file
// name, or the entry is refused and logged.
//
// All waits run on the real clock (they go on while the game is paused); the 11 s of the close
// button run on the game clock. A failed download of the next picture waits RetrySeconds before the
// next app is drawn, so an icon without a network does not ask again every frame.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class WebRequest;
class Image;
struct DecodedImage;
} // namespace engine

namespace game {

class MiniADdIcon_script : public engine::Behaviour {
public:
    MiniADdIcon_script();

    // Scene-set.
    bool switchadicon = false;
    float speed = 200;        // slide speed, reference units per real second
    float RetrySeconds = 5;   // real seconds between tries after a failed download of the next picture

    // Run-time state, as the icon goes.
    std::string url, miniicon_url, tempaddpackage;
    std::string switchtempaddpackage, switchurl;
    std::string tempaddsprite, switchtempaddsprite; // sprite names of the current and next pictures
    bool checkurl = false;
    std::string tempurl;
    bool checkshowadd = false;
    bool isNicon = false;
    bool isTransicon = false;
    engine::Ref<engine::GameObject> child;
    float journeyLength = 0;
    double startTime = 0;
    engine::Vec2 startMarker{0}, endMarker{0};
    bool checktransition = false;
    bool lerpiconcheck = true; // not used
    int recursivecalls = 0;

    // The package name of a list entry: with both "/" and "." in it, the text after the last "/"
    // cut before its last "." (the whole of that text when it has no "."); otherwise the entry
    // itself. "https://host/icons/com.maker.reef.png" gives "com.maker.reef".
    static std::string GetProductName(std::string_view entry);

    void OnMiniaddicon();
    void OnCrossbtn();
    void OnthisObject();

protected:
    void start() override;
    void onEnable() override;
    void onGui() override;

private:
    engine::Image* image() const;
    engine::Image* childImage() const;
    void chooseCurrent();
    engine::Routine GetAddPackage();
    engine::Routine afterRealSeconds(float seconds, void (MiniADdIcon_script::*step)());
    void ManageswitchController();
    engine::Routine temporaryload_icon();
    void switchicontransitionmanager();
    void do_transition();
    void rearrangethings();
    // The picture of `package`: from the cache, or downloaded from `address` and cached. Sets
    // `spriteOut` to the registered sprite's name, or leaves it empty on failure.
    engine::Routine fetchPicture(std::string package, std::string address, std::string* spriteOut);
    std::string registerSprite(const std::string& package, const engine::DecodedImage& picture);
    engine::Vec2 restPosition() const;
    void placeAt(engine::Vec2 position);

    bool m_started = false;
};

} // namespace game

// Settings and sound: the quality dialog, the sound and graphics switches and their restoring at
// start, the sound helper across scene changes, the click sound of buttons, and the sound manager
// found anew in each scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/menus/PlayButtonPressSound.h"
#include "game/menus/Quality.h"
#include "game/menus/SoundHelper.h"
#include "game/menus/SoundSetting.h"
#include "game/menus/MenuFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using menus_test::MenuFixture;

namespace {

// The dialog is built with its ticks in a state that no single choice gives: Low and High shown,
// Medium hidden. A correct set of ticks can therefore come only from Quality itself, which the
// tests drive through its click methods, the saved level and the frame.
class QualityTest : public MenuFixture {
protected:
    // The references are filled between beginBatch and endBatch, and no frame runs here. The first
    // test reads the saved level straight after this call, so it must be written by the time
    // build() returns; ticks and level are read only after the caller has run a frame.
    Quality& build() {
        addSoundManager();
        eng.beginBatch();
        GameObject& o = eng.activeScene().createObject("QualityDialog");
        Quality& q = o.addComponent<Quality>();
        q.qualityDlg = object("Dialog", false);
        q.lowTick = object("Low", true);
        q.mediumTick = object("Medium", false);
        q.highTick = object("High", true);
        q.OnBtn = object("On", false);
        q.OffBtn = object("Off", true);
        eng.endBatch();
        return q;
    }
    int level() { return eng.subsystem<Services>().quality().level(); }
    std::vector<bool> ticks(const Quality& q) const { return {shown(q.lowTick), shown(q.mediumTick), shown(q.highTick)}; }
};

TEST_F(QualityTest, TheDialogComesUpOnMediumEveryTimeItIsCreated) {
    // A saved 2 (high) does not survive creation: the dialog overwrites it with 1 (medium).
    prefs->setInt(SavedKeys::Settings, 2);
    Quality& q = build();
    EXPECT_EQ(prefs->getInt(SavedKeys::Settings), 1);
    frames(1);
    EXPECT_EQ(ticks(q), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(level(), 1);

    // The same rule for a choice made by a click: lowClick saves 0, the dialog is destroyed, and a
    // new one puts 1 back. The frame after destroy() lets the old dialog go before the next is
    // built.
    q.lowClick();
    EXPECT_EQ(prefs->getInt(SavedKeys::Settings), 0);
    q.gameObject().destroy();
    frames(1);
    Quality& again = build();
    EXPECT_EQ(prefs->getInt(SavedKeys::Settings), 1);
    frames(1);
    EXPECT_EQ(ticks(again), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(level(), 1);
}

TEST_F(QualityTest, EachChoiceShowsOnlyItsTickSetsTheLevelAndIsSaved) {
    struct Case {
        void (Quality::*click)();
        int level;
        const char* line;
    };
    Quality& q = build();
    frames(1);
    // The order makes each click a real change. The dialog comes up on level 1, then goes to 0, to
    // 2 and back to 1; medium in first place would already be set before its click.
    for (Case c : {Case{&Quality::lowClick, 0, "LOWQUALITY"}, Case{&Quality::highClick, 2, "hIGHQUALITY"},
                   Case{&Quality::mediumClick, 1, "mediumQUALITY"}}) {
        testing_support::LogCapture log;
        const int before = clicks();
        (q.*c.click)();
        EXPECT_EQ(level(), c.level) << c.line;
        EXPECT_EQ(prefs->getInt(SavedKeys::Settings), c.level) << c.line;
        std::vector<bool> expected(3, false);
        expected[static_cast<size_t>(c.level)] = true;
        EXPECT_EQ(ticks(q), expected) << c.line;
        EXPECT_TRUE(log.contains(c.line));
        // The frame applies the saved level again, so a click that moved the ticks but saved
        // something else would be undone here. The clicks are counted after these frames too,
        // which would show a sound that was played twice.
        frames(2); // the frame keeps the choice
        EXPECT_EQ(ticks(q), expected) << c.line;
        EXPECT_EQ(level(), c.level) << c.line;
        EXPECT_EQ(clicks() - before, 1) << c.line;
    }
}

TEST_F(QualityTest, TheFrameAppliesTheSavedChoice) {
    Quality& q = build();
    frames(1);
    // Writing the preference directly, with no click, shows that the frame reads the stored value:
    // 2 moves the tick from medium to high and sets the level.
    prefs->setInt(SavedKeys::Settings, 2);
    frames(1);
    EXPECT_EQ(ticks(q), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(level(), 2);
    prefs->setInt(SavedKeys::Settings, 7); // not a level: nothing changes
    frames(1);
    EXPECT_EQ(level(), 2);
}

TEST_F(QualityTest, TheDialogOpensAndClosesWithTheCloseButtonsSound) {
    Quality& q = build();
    frames(1);
    int before = clicks();
    // Opening plays no button sound, while closing plays one. The counter is therefore read afresh
    // before the second call, and each call gets a frame before the sounds are counted.
    q.call("qualitybtnClick");
    frames(1);
    EXPECT_TRUE(shown(q.qualityDlg));
    EXPECT_EQ(clicks() - before, 0);
    before = clicks();
    q.call("crosCLK");
    frames(1);
    EXPECT_FALSE(shown(q.qualityDlg));
    EXPECT_EQ(clicks() - before, 1);
}

TEST_F(QualityTest, TheVolumeSwitchIsGlobalAndNotSaved) {
    Quality& q = build();
    frames(1);
    auto& audioSystem = eng.subsystem<AudioSystem>();
    // build() leaves On hidden and Off shown, which is already the state for silence, so it is
    // SoundOn that has to turn both round. The switch works on the listener's volume and leaves
    // the Sounds key, which SoundSetting uses, unwritten.
    q.SoundOff();
    EXPECT_EQ(audioSystem.listenerVolume(), 0);
    EXPECT_FALSE(shown(q.OnBtn));
    EXPECT_TRUE(shown(q.OffBtn));
    q.SoundOn();
    EXPECT_EQ(audioSystem.listenerVolume(), 1);
    EXPECT_TRUE(shown(q.OnBtn));
    EXPECT_FALSE(shown(q.OffBtn));
    EXPECT_FALSE(prefs->hasKey(SavedKeys::Sounds));
}

// ---- the settings switches and the sound helper ---------------------------------------------------

class SoundSwitchTest : public MenuFixture {
protected:
    // Both builders capture this and run again at each load. Loading Settings thus also points the
    // settings member at the new panel.
    SoundSwitchTest() {
        eng.registerScene("Settings", [this](SceneBuild& b) { buildSettings(b.scene()); });
        eng.registerScene("Hunt", [this](SceneBuild& b) { buildHunt(b.scene()); });
    }

    // Each scene gets three sources: the button sound, a looping one and one on an inactive
    // object. The counts of 3 in the tests come from here, so a source added to this list changes
    // them all.
    static void addSources(Scene& s) {
        GameObject& sounds = s.createObject("Sounds");
        sounds.addComponent<AudioSource>();
        sounds.addComponent<SoundManager>().PressButtonClip = menus_test::makeSound("click");
        s.createObject("Wind").addComponent<AudioSource>(AudioSourceDesc{.loop = true});
        GameObject& hidden = s.createObject("HiddenBirds");
        hidden.setActive(false);
        hidden.addComponent<AudioSource>();
    }

    // The list of sources in SoundSetting is left empty, so the component has to find them itself.
    // Both buttons carry an Image because sprite() reads the shown picture from there.
    void buildSettings(Scene& s) {
        addSources(s);
        GameObject& o = s.createObject("SettingsPanel");
        SoundSetting& setting = o.addComponent<SoundSetting>();
        setting.OnPicture = "sound_on";
        setting.OffPicture = "sound_off";
        setting.HighPicture = "graphics_high";
        setting.LowPicture = "graphics_low";
        GameObject& soundButton = s.createObject("SoundButton");
        soundButton.addComponent<Image>();
        setting.SoundButton = soundButton;
        GameObject& graphicButton = s.createObject("GraphicButton");
        graphicButton.addComponent<Image>();
        setting.GraphicButton = graphicButton;
        // A SoundSetting& taken before a load belongs to the old panel. Tests that load Settings
        // again go through this member instead.
        settings = setting;
    }

    void buildHunt(Scene& s) {
        addSources(s);
        s.createObject("SoundHelper").addComponent<SoundHelper>();
    }

    // ASSERT_TRUE leaves only this helper, not the test that called it, so after a failed load the
    // test still runs on. The frame lets the new scene's components start before anything is
    // checked.
    void load(const char* scene) {
        ASSERT_TRUE(eng.loadScene(scene, true));
        frames(1);
    }
    std::vector<AudioSource*> sources() const { return eng.findObjectsOfType<AudioSource>(true); }
    // This counts the source's own flag and not whether its object is active: with the sound on,
    // the source on HiddenBirds counts as well and the result is 3.
    int enabledSources() const {
        int n = 0;
        for (AudioSource* s : sources()) n += s->enabled();
        return n;
    }
    static std::string sprite(const Ref<GameObject>& button) { return button->getComponent<Image>()->sprite(); }
    int level() { return eng.subsystem<Services>().quality().level(); }

    Ref<SoundSetting> settings;
};

TEST_F(SoundSwitchTest, TheFirstRunComesUpWithSoundOnAndGraphicsHigh) {
    // Level 2 is neither of the two levels the switch sets, so the 1 found later must come from
    // the start of SoundSetting.
    eng.subsystem<Services>().quality().setLevel(2);
    load("Settings");
    SoundSetting& s = *settings;
    EXPECT_TRUE(s.IsOn);
    EXPECT_TRUE(s.IsHigh);
    EXPECT_EQ(s.audioSource.size(), 3u);
    EXPECT_EQ(enabledSources(), 3);
    // Both keys store the choice inverted: 0 is sound on or graphics high, 1 is sound off or
    // graphics low. The default of -1 tells a key that was really written as 0 from one that is
    // missing.
    EXPECT_EQ(prefs->getInt(SavedKeys::Sounds, -1), 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::Graphics, -1), 0);
    EXPECT_EQ(sprite(s.SoundButton), "sound_on");
    EXPECT_EQ(sprite(s.GraphicButton), "graphics_high");
    EXPECT_EQ(level(), 1);
}

TEST_F(SoundSwitchTest, SoundOffSilencesEverySourceOfTheSceneButtonClicksIncluded) {
    load("Settings");
    SoundSetting& s = *settings;
    s.call("Click_SoundOnOff");
    EXPECT_FALSE(s.IsOn);
    EXPECT_EQ(enabledSources(), 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::Sounds), 1);
    EXPECT_EQ(sprite(s.SoundButton), "sound_off");

    // The manager is asked for its sound as usual; with its source disabled, no start reaches the
    // audio backend.
    SoundManager::instance().PlayButtonSound();
    frames(2);
    EXPECT_EQ(clicks(), 0);
    // The hidden source stays silent when its object comes back.
    for (GameObject* o : eng.activeScene().allObjects())
        if (o->name() == "HiddenBirds") o->setActive(true);
    EXPECT_EQ(enabledSources(), 0);
}

TEST_F(SoundSwitchTest, PressingTheSoundButtonTwiceReturnsToTheStart) {
    load("Settings");
    SoundSetting& s = *settings;
    s.Click_SoundOnOff();
    s.Click_SoundOnOff();
    EXPECT_TRUE(s.IsOn);
    EXPECT_EQ(enabledSources(), 3);
    EXPECT_EQ(prefs->getInt(SavedKeys::Sounds), 0);
    EXPECT_EQ(sprite(s.SoundButton), "sound_on");
    // The flags alone would not show that the source can play again, so one sound is sent through
    // it.
    SoundManager::instance().PlayButtonSound();
    frames(1);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(SoundSwitchTest, TheSavedSoundChoiceHoldsAfterASceneChange) {
    load("Settings");
    // OffSound writes the choice to the preferences, which is the only thing carried into the next
    // scene: Hunt has new sources, all built enabled, and no SoundSetting.
    settings->OffSound();

    load("Hunt"); // a SoundHelper starts it silent
    EXPECT_EQ(enabledSources(), 0);
    auto* helper = eng.findObjectOfType<SoundHelper>();
    ASSERT_NE(helper, nullptr);
    // The helper lists the source of the inactive object too; otherwise that one would be heard as
    // soon as its object was activated.
    EXPECT_EQ(helper->audioSources.size(), 3u);
    SoundManager::instance().PlayButtonSound();
    frames(1);
    EXPECT_EQ(clicks(), 0);

    load("Settings"); // the switch there restores the off state
    EXPECT_FALSE(settings->IsOn);
    EXPECT_EQ(enabledSources(), 0);
    EXPECT_EQ(sprite(settings->SoundButton), "sound_off");
}

TEST_F(SoundSwitchTest, WithSoundOnTheHelperLeavesTheSceneAlone) {
    // The choice is stored before the load because the helper acts on it at its start. With 0 it
    // does not even collect the sources, so its list stays empty.
    prefs->setInt(SavedKeys::Sounds, 0);
    load("Hunt");
    EXPECT_EQ(enabledSources(), 3);
    EXPECT_TRUE(eng.findObjectOfType<SoundHelper>()->audioSources.empty());
    SoundManager::instance().PlayButtonSound();
    frames(1);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(SoundSwitchTest, GraphicsLowIsSavedAndRestoredAtTheNextStart) {
    load("Settings");
    settings->call("GraphicHL");
    EXPECT_FALSE(settings->IsHigh);
    EXPECT_EQ(prefs->getInt(SavedKeys::Graphics), 1);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(sprite(settings->GraphicButton), "graphics_low");

    // The level is moved away by hand between the two loads. The 0 after the second load therefore
    // comes from the saved choice and is not left over from the first panel.
    eng.subsystem<Services>().quality().setLevel(2);
    load("Settings");
    EXPECT_FALSE(settings->IsHigh);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(sprite(settings->GraphicButton), "graphics_low");

    settings->GraphicHL();
    EXPECT_TRUE(settings->IsHigh);
    EXPECT_EQ(prefs->getInt(SavedKeys::Graphics), 0);
    EXPECT_EQ(level(), 1);
}

TEST_F(SoundSwitchTest, AnExplicitListIsUsedAsItIs) {
    eng.beginBatch();
    GameObject& a = eng.activeScene().createObject("A");
    AudioSource& listed = a.addComponent<AudioSource>();
    AudioSource& other = eng.activeScene().createObject("B").addComponent<AudioSource>();
    SoundSetting& s = eng.activeScene().createObject("Switch").addComponent<SoundSetting>();
    // The list is filled inside the batch, before the component starts, and a list that has an
    // entry is not extended: B stays enabled. This switch has no buttons or pictures, so OffSound
    // has to work without them.
    s.audioSource = {listed};
    eng.endBatch();
    frames(1);
    s.OffSound();
    EXPECT_FALSE(listed.enabled());
    EXPECT_TRUE(other.enabled());
    EXPECT_EQ(s.audioSource.size(), 1u);

    // Sources made after the switch are not affected; a list whose first entry is gone is refilled.
    AudioSource& later = eng.activeScene().createObject("Later").addComponent<AudioSource>();
    EXPECT_TRUE(later.enabled());
    // Destroying A empties the first entry of the list. The next OffSound then collects the
    // sources of the scene anew and reaches both B and Later, although the sound was already off.
    a.destroy();
    frames(1);
    s.OffSound();
    EXPECT_FALSE(other.enabled());
    EXPECT_FALSE(later.enabled());
}

// ---- the click sound of buttons and the sound manager ------------------------------------------

class ButtonSoundTest : public MenuFixture {};

TEST_F(ButtonSoundTest, AButtonPlaysOneClickPerPressHoweverOftenItWasEnabled) {
    addSoundManager();
    GameObject& o = eng.activeScene().createObject("Button");
    Button& button = o.addComponent<Button>();
    o.addComponent<PlayButtonPressSound>();
    frames(1);
    button.onClick.invoke();
    frames(1);
    EXPECT_EQ(clicks(), 1);

    // Each round of disabling and enabling must remove the listener and add it once. If it were
    // only added, three rounds would leave four listeners and one press would play four clicks.
    for (int i = 0; i < 3; ++i) {
        o.setActive(false);
        o.setActive(true);
    }
    EXPECT_EQ(button.onClick.listenerCount(), 1);
    button.onClick.invoke();
    frames(1);
    EXPECT_EQ(clicks(), 2);

    o.setActive(false);
    EXPECT_EQ(button.onClick.listenerCount(), 0);
}

// PlayButtonPressSound finds no Button on this object. Starting, disabling and enabling must all
// pass without one, and no sound may follow.
TEST_F(ButtonSoundTest, AnObjectWithoutAButtonIsSkipped) {
    addSoundManager();
    GameObject& o = eng.activeScene().createObject("Plain");
    o.addComponent<PlayButtonPressSound>();
    frames(1);
    o.setActive(false);
    o.setActive(true);
    frames(1);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(ButtonSoundTest, EachSceneUsesItsOwnSoundManagerAndASceneWithoutOneIsSilent) {
    eng.registerScene("Loud", [](SceneBuild& b) {
        GameObject& o = b.scene().createObject("Sounds");
        o.addComponent<AudioSource>();
        o.addComponent<SoundManager>().PressButtonClip = menus_test::makeSound("click2");
    });
    eng.registerScene("Quiet", [](SceneBuild&) {});
    addSoundManager();
    // This reference is good only until the next load. After each scene change the test asks
    // instance() again, since the manager belongs to its scene.
    SoundManager& first = SoundManager::instance();
    first.PlayButtonSound();
    frames(1);
    EXPECT_EQ(clicks(), 1);

    ASSERT_TRUE(eng.loadScene("Loud", true));
    frames(1);
    SoundManager::instance().PlayButtonSound();
    frames(1);
    EXPECT_EQ(audio->startsOf("click2").size(), 1u);
    // The clip names are matched whole, so the start of click2 does not add to the count of click.
    EXPECT_EQ(clicks(), 1);

    ASSERT_TRUE(eng.loadScene("Quiet", true));
    frames(1);
    // instance() still gives an object in a scene without a manager, so callers need no check. Its
    // calls add nothing to the two starts recorded so far, click and click2.
    SoundManager& silent = SoundManager::instance();
    silent.PlayButtonSound();
    silent.Shoot();
    frames(1);
    EXPECT_EQ(audio->starts().size(), 2u);
}

} // namespace

// The typewriter briefings: pace, clicks, the three variants' enabling rules, skip, and typing by
// character in UTF-8 texts.
#include <gtest/gtest.h>

#include "game/story/StoryFixture.h"
#include "game/story/TypeWriterEffects.h"
#include "game/story/TypeWriterEffects1.h"
#include "game/story/TypeWriterEffects2.h"
#include "game/state/SavedKeys.h"

using namespace engine;
using namespace game;
using story_test::kFrame;

namespace {

TEST(Utf8Characters, SplitsByCodePointAndReplacesBrokenBytes) {
    EXPECT_EQ(utf8Characters("Ab c"), (std::vector<std::string>{"A", "b", " ", "c"}));
    // Two-, three- and four-byte characters stay whole.
    EXPECT_EQ(utf8Characters("é€😀"), (std::vector<std::string>{"é", "€", "😀"}));
    // A stray continuation byte, a cut sequence and an overlong form each become U+FFFD.
    EXPECT_EQ(utf8Characters("a\x80" "b"), (std::vector<std::string>{"a", "\xEF\xBF\xBD", "b"}));
    EXPECT_EQ(utf8Characters("\xE2\x82"), (std::vector<std::string>{"\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
    EXPECT_EQ(utf8Characters("\xC0\xAF"), (std::vector<std::string>{"\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
    EXPECT_TRUE(utf8Characters("").empty());
}

class TypeWriterTest : public story_test::StoryFixture {
protected:
    // A briefing panel with a typewriter of type T on a child (its play button closes the panel).
    template <class T> T& briefing(std::vector<std::string> texts, bool panelActive = true) {
        GameObject& panel = object("Panel", nullptr, false);
        GameObject& holder = object("Typewriter", &panel);
        GameObject& text = object("Text", &holder);
        auto& source = holder.addComponent<AudioSource>(); // before the typewriter: live when it first clicks
        auto& t = holder.addComponent<T>();
        t.LevelObjectiveText = labelOn(text);
        t.LevelsDescription = std::move(texts);
        t.efxSource = source;
        t.typeSound1 = clip("key1");
        t.typeSound2 = clip("key2");
        panelRef = panel;
        if (panelActive) panel.setActive(true);
        return t;
    }
    int clicks() const { return static_cast<int>(audio->startsOf("key1").size() + audio->startsOf("key2").size()); }
    Ref<GameObject> panelRef;
};

TEST_F(TypeWriterTest, TwelveLettersTypeAtTheDefaultPaceAndEachClicksAtARandomPitch) {
    GameManager::Instance().CurrentLevelNumber = 1;
    auto& t = briefing<TypeWriterEffects1>({"level zero", "Hello hunter"});
    const Label& label = *t.LevelObjectiveText;
    frames(1);
    EXPECT_EQ(label.text(), "H"); // the first letter at once
    seconds(2.2 - 0.05);
    EXPECT_EQ(label.text(), "Hello hunte");
    seconds(0.1);
    EXPECT_EQ(label.text(), "Hello hunter"); // the last letter 2.2 s after the first
    EXPECT_EQ(clicks(), 12);                 // the space clicks too
    // Pitches are drawn within 0.95..1.05, and not all alike.
    float low = 2, high = 0;
    for (const char* name : {"key1", "key2"})
        for (const VoiceEvent& e : audio->startsOf(name)) {
            EXPECT_TRUE(e.oneShot);
            low = std::min(low, e.state.pitch);
            high = std::max(high, e.state.pitch);
        }
    EXPECT_GE(low, 0.95f);
    EXPECT_LE(high, 1.05f);
    EXPECT_GT(high - low, 0.01f);
    EXPECT_FALSE(audio->startsOf("key1").empty());
    EXPECT_FALSE(audio->startsOf("key2").empty());
}

TEST_F(TypeWriterTest, AccentedTextTypesOneWholeCharacterAtATime) {
    GameManager::Instance().CurrentLevelNumber = 0;
    auto& t = briefing<TypeWriterEffects1>({"Élan €5"});
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "É");
    seconds(0.2);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Él");
    seconds(0.2 * 5);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Élan €");
    seconds(0.2);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Élan €5");
    EXPECT_EQ(clicks(), 7);
}

struct SilentCase {
    const char* name;
    bool firstClip, secondClip, soundPlay;
};

class SilentTypingTest : public TypeWriterTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentTypingTest, TypesAtTheSamePaceWithoutAClick) {
    const SilentCase c = GetParam();
    auto& t = briefing<TypeWriterEffects1>({"Stalk"}, false);
    if (!c.firstClip) t.typeSound1 = nullptr;
    if (!c.secondClip) t.typeSound2 = nullptr;
    t.SoundPlay = c.soundPlay;
    panelRef->setActive(true);
    frames(1);
    seconds(0.2 * 4 + 0.05);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Stalk");
    EXPECT_EQ(clicks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentTypingTest,
                         ::testing::Values(SilentCase{"OnlyFirstClip", true, false, true},
                                           SilentCase{"OnlySecondClip", false, true, true},
                                           SilentCase{"SoundOff", true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TypeWriterTest, AnEmptyMessageClearsTheLabelWithoutAClick) {
    auto& t = briefing<TypeWriterEffects1>({""}, false);
    panelRef->setActive(true);
    t.LevelObjectiveText->setText("old");
    t.TypeText(t.LevelObjectiveText, "");
    EXPECT_EQ(t.LevelObjectiveText->text(), "");
    EXPECT_FALSE(t.isTyping());
    frames(30);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(TypeWriterTest, WithWritingOffEnablingLeavesTheLabelEmpty) {
    auto& t = briefing<TypeWriterEffects1>({"Quiet now"}, false);
    t.isWriting = false;
    panelRef->setActive(true);
    frames(60);
    EXPECT_EQ(t.LevelObjectiveText->text(), "");
    EXPECT_EQ(clicks(), 0);
}

TEST_F(TypeWriterTest, SkipStopsTheRunAndShowsTheWholeText) {
    auto& t = briefing<TypeWriterEffects1>({"A long objective"});
    frames(1);
    seconds(0.5);
    t.Skip(t.LevelObjectiveText, "A long objective");
    EXPECT_EQ(t.LevelObjectiveText->text(), "A long objective");
    seconds(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "A long objective"); // nothing types over it
    EXPECT_FALSE(t.isTyping());
}

TEST_F(TypeWriterTest, TheBriefingTypesTheObjectiveThenTheRewardTwoSecondsLaterSideBySide) {
    GameManager::Instance().CurrentLevelNumber = 2;
    auto& t = briefing<TypeWriterEffects>({"", "", "Two raptors rest. Take both."}, false);
    t.LevelRewardText = labelOn(object("Reward", &t.gameObject()));
    t.Levelsreward = {"", "", "Reward: 300"};
    panelRef->setActive(true);
    frames(0);
    // Enabling shows the objective in full; the first start types it from its first letter.
    EXPECT_EQ(t.LevelObjectiveText->text(), "Two raptors rest. Take both.");
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "T");
    seconds(2.0 - kFrame + 0.001);
    EXPECT_EQ(t.LevelRewardText->text(), "R"); // 2 s after the objective began
    EXPECT_LT(t.LevelObjectiveText->text().size(), std::string("Two raptors rest. Take both.").size());
    seconds(0.45);
    EXPECT_EQ(t.LevelRewardText->text(), "Rew");
    seconds(10);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Two raptors rest. Take both.");
    EXPECT_EQ(t.LevelRewardText->text(), "Reward: 300");

    // Play closes the briefing; opened again, it shows the objective in full without typing.
    t.PlayGame();
    EXPECT_FALSE(panelRef->activeSelf());
    const int before = clicks();
    panelRef->setActive(true);
    frames(30);
    EXPECT_EQ(t.LevelObjectiveText->text(), "Two raptors rest. Take both.");
    EXPECT_EQ(clicks(), before);
}

TEST_F(TypeWriterTest, ALevelWithoutATextShowsNothingAndSaysSo) {
    GameManager::Instance().CurrentLevelNumber = 61;
    auto& t = briefing<TypeWriterEffects1>({"only level zero"});
    frames(30);
    EXPECT_EQ(t.LevelObjectiveText->text(), "");
}

class DescriptionTest : public TypeWriterTest {
protected:
    TypeWriterEffects2& description(int unlocked) {
        if (unlocked > 0) prefs->setInt(SavedKeys::LevelUnlock, unlocked);
        auto& t = briefing<TypeWriterEffects2>({"first level", "second level", "third level 1"}, false);
        return t;
    }
};

TEST_F(DescriptionTest, OnAFreshStoreTheFirstEntryTypes) {
    auto& t = description(0); // no unlocked level saved: GetLevelUnlock() - 1 would be -1
    panelRef->setActive(true);
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "f");
    seconds(3);
    EXPECT_EQ(t.LevelObjectiveText->text(), "first level");
}

TEST_F(DescriptionTest, TypesTheNewestUnlockedAndIgnoresRequestsWhileTyping) {
    GameManager::Instance().CurrentLevelNumber = 3;
    auto& t = description(3);
    panelRef->setActive(true);
    EXPECT_FALSE(t.Writing);
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "t"); // entry 2: the third level's
    t.PlayDescription(0);                          // ignored: a run is in progress
    // 13 letters: the last 2.4 s after the first, the run over at 2.6 s.
    seconds(2.6 - 0.05);
    EXPECT_EQ(t.LevelObjectiveText->text(), "third level 1");
    EXPECT_FALSE(t.Writing);
    t.PlayDescription(0);
    EXPECT_EQ(t.LevelObjectiveText->text(), "third level 1");
    seconds(0.1);
    EXPECT_TRUE(t.Writing);
    t.PlayDescription(1);
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "s");
    // An index with no entry types nothing and leaves the component free.
    seconds(5);
    t.PlayDescription(7);
    EXPECT_TRUE(t.Writing);
    EXPECT_EQ(t.LevelObjectiveText->text(), "second level");
}

TEST_F(DescriptionTest, ClosingThePanelMidRunLetsTheNextOpeningType) {
    auto& t = description(2);
    panelRef->setActive(true);
    seconds(0.5);
    EXPECT_FALSE(t.Writing);
    panelRef->setActive(false);
    EXPECT_TRUE(t.Writing);
    panelRef->setActive(true);
    frames(1);
    EXPECT_EQ(t.LevelObjectiveText->text(), "s"); // typed again from the first letter
}

} // namespace

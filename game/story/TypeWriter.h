#pragma once
// What the three typewriter components share: the typing routine, the skip, the randomised key
// click and the play button. The variants (TypeWriterEffects, TypeWriterEffects1,
// TypeWriterEffects2) differ only in what they type when their panel is enabled.
//
// Typing goes one character (one UTF-8 code point) at a time on the game clock: the first shows
// at once, each is followed by `letterPause` seconds, so a run lasts length x letterPause and
// holds while the game is paused. Every character, spaces and punctuation included, clicks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

// The code points of a UTF-8 text, each as its own UTF-8 string. A byte that starts no valid
// sequence comes out as U+FFFD, so a bad text still types and never splits a character.
std::vector<std::string> utf8Characters(std::string_view text);

// A base only (its constructor is protected): scenes place one of the three variants.
class TypeWriter : public engine::Behaviour {
public:
    using LabelRef = engine::Ref<engine::Label>;
    using Clip = std::shared_ptr<const engine::AudioClip>;

    LabelRef LevelObjectiveText;               // receives the objective or description
    std::vector<std::string> LevelsDescription; // one text per index
    engine::Ref<engine::AudioSource> efxSource; // plays the key clicks
    Clip typeSound1, typeSound2;
    bool SoundPlay = true;  // clicks are played
    bool isWriting = true;  // typing is on; when off a run only clears its label
    float letterPause = 0.2f;
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;

    // Starts a typing run of `Messagetext` on `WritablText` (a routine named "TypeText").
    engine::RoutineId TypeText(LabelRef WritablText, std::string Messagetext);
    // Stops this component's typing runs and shows `Messagetext` in full (cleared, then set).
    void Skip(LabelRef WritablText, std::string Messagetext);
    // Plays one of `clips`, chosen uniformly, at a pitch between the two ranges (both included).
    void RandomizeSE(const std::vector<Clip>& clips);
    // The play button: closes the briefing (the parent of this component's object).
    void PlayGame();

    // The entry of LevelsDescription at `index`; "" (with a log line) when there is none.
    std::string entry(int index) const;
    // Typing runs in progress on this component.
    bool isTyping() const { return m_activeRuns > 0; }

protected:
    TypeWriter();
    void onDisable() override;
    // A typing run came to its end, or was stopped by Skip or by closing the panel.
    virtual void runEnded() {}

private:
    engine::Routine typeRoutine(LabelRef label, std::string message);
    void endRuns();
    int m_activeRuns = 0;
};

} // namespace game

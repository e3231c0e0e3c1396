#include "game/story/TypeWriter.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/util/Scene.h"

namespace game {

std::vector<std::string> utf8Characters(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::vector<std::string> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // Overlong two-byte forms and code points past U+10FFFF are not characters either.
        if (valid && length == 2 && lead < 0xC2) valid = false;
        if (valid && length == 4 && lead > 0xF4) valid = false;
        if (!valid) {
            out.emplace_back(kReplacement);
            ++i;
            continue;
        }
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

TypeWriter::TypeWriter() {
    registerOp("PlayGame", [this] { PlayGame(); });
}

engine::RoutineId TypeWriter::TypeText(LabelRef WritablText, std::string Messagetext) {
    return startRoutine(typeRoutine(std::move(WritablText), std::move(Messagetext)), "TypeText");
}

engine::Routine TypeWriter::typeRoutine(LabelRef label, std::string message) {
    if (engine::Label* l = label.get()) l->setText("");
    if (!isWriting) {
        runEnded();
        co_return;
    }
    // Counted while the run waits between letters; a run that is stopped never gets past its
    // wait, so Skip and closing the panel settle the count instead.
    ++m_activeRuns;
    for (const std::string& character : utf8Characters(message)) {
        // The label may have gone with its panel; the run still keeps its pace.
        if (engine::Label* l = label.get()) l->setText(l->text() + character);
        if (typeSound1 && typeSound2 && SoundPlay) RandomizeSE({typeSound1, typeSound2});
        co_await engine::seconds(letterPause);
    }
    --m_activeRuns;
    runEnded();
}

void TypeWriter::endRuns() {
    if (m_activeRuns == 0) return;
    m_activeRuns = 0;
    runEnded();
}

void TypeWriter::Skip(LabelRef WritablText, std::string Messagetext) {
    stopRoutine("TypeText");
    endRuns();
    if (engine::Label* l = WritablText.get()) {
        l->setText("");
        l->setText(std::move(Messagetext));
    }
}

void TypeWriter::RandomizeSE(const std::vector<Clip>& clips) {
    if (clips.empty()) return;
    engine::Random& random = engine().random();
    const int index = random.range(0, static_cast<int>(clips.size()));
    const float pitch = random.range(lowPitchRange, highPitchRange);
    if (engine::AudioSource* source = efxSource.get()) {
        source->setPitch(pitch);
        source->playOneShot(clips[static_cast<size_t>(index)]);
    }
}

void TypeWriter::PlayGame() {
    if (engine::Transform* parent = transform().parent()) {
        engine::GameObject& panel = parent->gameObject();
        if (panel.activeSelf()) panel.setActive(false);
    }
}

std::string TypeWriter::entry(int index) const {
    return tableAt(LevelsDescription, index, typeName(), "LevelsDescription", std::string{});
}

void TypeWriter::onDisable() {
    // Closing the panel stops the runs with it; disabling only the component lets them go on.
    if (gameObject().activeInHierarchy()) return;
    stopRoutine("TypeText");
    endRuns();
}

} // namespace game

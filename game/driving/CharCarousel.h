#pragma once
// What the two character pickers share: a row of model instances, one per template (a prefab
// name), glided between five markers around the current one, with "Previous" and "Next" buttons
// and a name label drawn with the immediate-mode GUI.
//
// The drawing and the glide run in every GUI pass (at least a layout and a repaint pass per frame,
// one more per input event): each pass moves every model by the fraction frame time (game clock)
// of the way to its marker, so the glide's pace follows the number of passes. Only positions move.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

// A base only (its constructor is protected): scenes place SelectChar or SelectCharStyled.
class CharCarousel : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    // Scene-set.
    ObjectRef markerLeft2;  // every model more than one step left of the current one
    ObjectRef markerLeft;
    ObjectRef markerMiddle; // the current model
    ObjectRef markerRight;
    ObjectRef markerRight2; // every model more than one step right; all start here
    std::vector<std::string> charsPrefabs; // the templates, in carousel order
    std::vector<ObjectRef> chars;          // the instances, same order

    void checkReferences(engine::ReferenceCheck& check) const override;

    // The marker model `index` glides to while `current` is the current model.
    const ObjectRef& markerFor(int index, int current) const;

protected:
    CharCarousel() = default;
    void spawnModels();
    // Buttons, label and glide of one GUI pass; `current` is the picker's current index.
    void drawCarousel(int& current, bool styled);
    // Further buttons of a picker, drawn after the label and before the glide.
    virtual void drawExtra(int /*width*/, int /*height*/) {}
};

} // namespace game

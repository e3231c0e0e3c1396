#pragma once
// `Car`: the ownership display of one vehicle on the garage screen. It shows the play button when
// the vehicle is owned (saved "Car<n>" not 0) and the purchase box of the vehicle when it is not.
// Every display shares the purchase boxes (one per vehicle number); the display whose EnbleShow
// is set keeps them in step every frame, so a purchase shows at once.
//
// (The file is not named Car.h: it would clash with car.h on case-insensitive file systems.)
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class Car : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    Car();

    // Scene-set.
    int carNo = 0;
    ObjectRef play;
    bool EnbleShow = false;              // set at creation for vehicle 0
    std::vector<ObjectRef> PurchaseBox;  // by vehicle number, shared by every display
    int getNo = 0;                       // not used

    void DisAble() { EnbleShow = false; }
    void EnAble() { EnbleShow = true; }

    static bool isOwned(int vehicle);

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void update() override;

private:
    engine::GameObject* box(int n);
    bool m_warnedBox = false;
};

} // namespace game

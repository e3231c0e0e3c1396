#include "game/shooting/CreateBullet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/hunt/PlayScreenController.h"
#include "game/util/Scene.h"

namespace game {

bool CreateBullet::EnemyHit = false;

namespace {
// Bullet-local points.
constexpr engine::Vec3 kBehindMuzzle{0, 0, -0.8f};
constexpr engine::Vec3 kAheadOfMuzzle{0, 0, 0.6f};
constexpr engine::Vec3 kCameraAtLaunch{-0.3f, 0, -0.35f};
constexpr engine::Vec3 kCameraNear{-0.15f, 0, -0.35f};
constexpr engine::Vec3 kCameraFar{0.06f, 0, -0.15f};

constexpr float kLeaveSeconds = 2;        // real seconds out of the barrel
constexpr float kLeaveSlowness = 3;       // the way out covers t / 3 of its path
constexpr float kFlightSpeedUp = 3;       // flight time runs three times the real clock
constexpr float kCameraStopsBefore = 0.2f; // flight-time units before arrival
constexpr float kFollowShare = 0.9f;
constexpr float kSpinDegrees = 2;
constexpr float kHandBackDelay = 0.5f;    // game seconds

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Share of the run out of the muzzle at `u` (0..1 of the barrel phase): half of it in the first
// sixth, at once, the rest at an even slow-motion pace.
float runOut(float u) {
    u = clamp01(u);
    const float burst = 1 - std::pow(1 - std::min(u / 0.16f, 1.0f), 3.0f);
    return 0.5f * burst + 0.5f * u;
}
} // namespace

CreateBullet::CreateBullet() = default;

void CreateBullet::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PlayScreenCtrl", PlayScreenCtrl);
    check.require(*this, "Aim", Aim);
    check.require(*this, "BulletModel", !BulletModel.empty() && engine().hasPrefab(BulletModel));
}

void CreateBullet::start() {
    if (engine::GameObject* camera = engine().findWithTag("BulletCam")) BulletCam = camera->getComponent<engine::Camera>();
    if (!BulletCam)
        engine::logError("CreateBullet on '{}': no camera on an object tagged \"BulletCam\"; shots are replayed without "
                 "a bullet camera",
                 gameObject().path());
}

engine::Transform* CreateBullet::bulletTransform() const {
    engine::GameObject* bullet = Bullet.get();
    return bullet && !bullet->isDestroyed() ? &bullet->transform() : nullptr;
}

void CreateBullet::FireBullet(engine::Vec3 StartPosition, engine::Vec3 TargetPosition, engine::Quat Rot) {
    engine().clock().setTimeScale(0);

    if (BulletCam) {
        BulletCam->setEnabled(true);
        BulletCam->transform().setRotation(Rot);
    }
    if (PlayScreenController* screen = PlayScreenCtrl.get())
        screen->BulletCamActivated();
    else
        engine::logError("CreateBullet on '{}': PlayScreenCtrl is not set; the play screen keeps its view",
                 gameObject().path());

    // A bullet still in the air from an earlier shot would be left behind in the scene.
    if (engine::GameObject* old = Bullet.get()) old->destroy();
    Bullet = engine().instantiate(BulletModel);
    Model.reset();
    if (engine::Transform* bullet = bulletTransform()) {
        if (engine::Transform* model = bullet->find("Model"))
            Model = &model->gameObject();
        else
            engine::logWarning("CreateBullet: bullet prefab '{}' has no child named \"Model\"; it does not spin", BulletModel);
        bullet->setRotation(Rot);
        bullet->setPosition(StartPosition);
        BulletInitialPos = bullet->transformPoint(kBehindMuzzle);
        StartPos = bullet->transformPoint(kAheadOfMuzzle);
        bullet->setPosition(BulletInitialPos);
    } else {
        // The flight still runs (and restarts the game clock) without a model to show.
        BulletInitialPos = StartPosition + Rot * kBehindMuzzle;
        StartPos = StartPosition + Rot * kAheadOfMuzzle;
    }
    m_rotation = Rot;
    m_position = BulletInitialPos;

    // The muzzle of the rifle that fired, for the picture of the bullet leaving it.
    Muzzle.reset();
    if (engine::GameObject* muzzle = engine().findWithTag("WeaponMuzzle")) Muzzle = muzzle;
    m_fromMuzzle = static_cast<bool>(Muzzle);
    if (m_fromMuzzle) {
        m_muzzle = Muzzle->transform().position();
        m_runOut = m_muzzle + Rot * engine::Vec3(0, 0, MuzzleRunOut);
    }

    Distance = glm::distance(StartPosition, TargetPosition);
    StartToTargetTime = Distance / 10;
    if (BulletCam) BulletCam->transform().setPosition(toWorld(kCameraAtLaunch));
    if (m_fromMuzzle) {
        showModelAt(m_muzzle);
        placeCamera(m_muzzle, kCameraNear);
    }

    IsFired = true;
    StartTime = engine().clock().realTime();
    State = 1;
    TargetPos = TargetPosition;
}

engine::Vec3 CreateBullet::toWorld(engine::Vec3 local) const {
    if (const engine::Transform* bullet = bulletTransform()) return bullet->transformPoint(local);
    return m_position + m_rotation * local;
}

void CreateBullet::moveBullet(engine::Vec3 position) {
    m_position = position;
    if (engine::Transform* bullet = bulletTransform()) bullet->setPosition(position);
}

engine::Vec3 CreateBullet::shownAt(engine::Vec3 flight, float leaveShare, float flightShare) const {
    if (!m_fromMuzzle) return flight;
    if (State == 1) return glm::mix(m_muzzle, m_runOut, runOut(leaveShare));
    // From where the run out ended, the visible model closes on the line of flight, reaching it
    // at the hit point.
    return flight + (m_runOut - StartPos) * (1 - clamp01(flightShare));
}

void CreateBullet::showModelAt(engine::Vec3 world) {
    if (engine::GameObject* model = Model.get()) model->transform().setPosition(world);
}

void CreateBullet::placeCamera(engine::Vec3 shown, engine::Vec3 local) {
    if (BulletCam) BulletCam->transform().setPosition(shown + m_rotation * local);
}

void CreateBullet::spinModel() {
    engine::GameObject* model = Model.get();
    if (!model) return;
    engine::Transform& t = model->transform();
    t.setLocalEulerAngles(t.localEulerAngles() + engine::Vec3(0, 0, kSpinDegrees));
}

void CreateBullet::update() {
    if (!IsFired) return;
    const double now = engine().clock().realTime();
    if (State == 1) {
        hide(Aim);
        const float t = float(now - StartTime);
        moveBullet(glm::mix(BulletInitialPos, StartPos, clamp01(t / kLeaveSlowness)));
        spinModel();
        if (m_fromMuzzle) {
            const engine::Vec3 shown = shownAt(m_position, t / kLeaveSeconds, 0);
            showModelAt(shown);
            placeCamera(shown, kCameraNear);
        } else if (BulletCam) {
            BulletCam->transform().setPosition(toWorld(kCameraNear));
        }
        if (t > kLeaveSeconds) {
            State = 2;
            StartTime = now;
        }
    } else if (State == 2) {
        hide(Aim);
        const float t = float(now - StartTime) * kFlightSpeedUp;
        // A hit point at the muzzle has no flight: it counts as arrived (and never divides by 0).
        const float share = StartToTargetTime > 0 ? t / StartToTargetTime : 1.0f;
        moveBullet(glm::mix(StartPos, TargetPos, clamp01(share)));
        spinModel();
        const engine::Vec3 shown = shownAt(m_position, 1, share);
        if (m_fromMuzzle) showModelAt(shown);
        if (BulletCam && t < StartToTargetTime - kCameraStopsBefore) {
            const engine::Vec3 local = glm::mix(kCameraNear, kCameraFar, clamp01(share * kFollowShare));
            if (m_fromMuzzle)
                placeCamera(shown, local);
            else
                BulletCam->transform().setPosition(toWorld(local));
        }
        if (t > StartToTargetTime) {
            State = 3;
            Finished();
            EnemyHit = true;
        }
    }
}

void CreateBullet::Finished() {
    engine().clock().setTimeScale(1);
    hide(Model);
    if (PlayScreenController* screen = PlayScreenCtrl.get()) screen->invoke("BulletCamDeactivated", kHandBackDelay);
    if (engine::GameObject* bullet = Bullet.get()) bullet->destroy();
}

} // namespace game

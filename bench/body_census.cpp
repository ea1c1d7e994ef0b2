// Why the world is as busy as it is: the seeded command-line run
// (`velvo --headless --autoplay --seed 7`) played in this process, and at
// checkpoints every body of the world counted by kind — awake or asleep,
// allowed to sleep or not, moving or resting, on how many touching contacts,
// how many of them against a flight — and the pace of the game thread over
// the whole run (its own CPU time against the time played).
//
// A bench, not a test: it prints what it saw and exits 0.
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "combat/MainObject.h"
#include "combat/Shot.h"
#include "gameplay/Coin.h"
#include "gameplay/DroppedArmor.h"
#include "gameplay/Gameplayb2d.h"
#include "gameplay/LooseParts.h"
#include "gameplay/Stairs.h"
#include "gameplay/WeaponDroped.h"

#include "bench/support/CommandLineRun.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 7;
constexpr unsigned kFrames = 36000;
constexpr unsigned kCheckpoints[] = {6000, 12000, 24000, 36000};
// Below this speed (m/s, rad/s) a body counts as resting.
constexpr float kRestingSpeed = 0.01f;

const char* kindOf(const b2Body* body) {
    auto* sprite = reinterpret_cast<SPPhysicsSprite*>(const_cast<b2Body*>(body)->GetUserData().pointer);
    if (!sprite) return "no sprite";
    if (dynamic_cast<Stairs*>(sprite)) return "flight";
    if (dynamic_cast<Coin*>(sprite)) return "coin";
    if (dynamic_cast<BloodPart*>(sprite)) return "blood";
    if (dynamic_cast<DropedPart*>(sprite)) return "debris";
    if (dynamic_cast<WeaponDroped*>(sprite)) return "dropped gun";
    if (dynamic_cast<DroppedArmor*>(sprite)) return "armour piece";
    if (dynamic_cast<Shot*>(sprite)) return "shot";
    if (dynamic_cast<MainObject*>(sprite)) return "figure";
    return "other";
}

struct Tally {
    int bodies = 0, enabled = 0, awake = 0, mayNotSleep = 0, moving = 0, touching = 0, onFlight = 0, bullets = 0;
    int withOthers = 0;  // touching a non-static body
};

void census(b2World& world, unsigned frame) {
    std::map<std::string, Tally> byKind;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        const bool dynamicBody = b->GetType() == b2_dynamicBody;
        Tally& t = byKind[std::string(kindOf(b)) + (dynamicBody ? "" : b->GetType() == b2_staticBody ? " (static)"
                                                                                                      : " (kinematic)")];
        ++t.bodies;
        t.enabled += b->IsEnabled();
        t.awake += b->IsAwake();
        t.mayNotSleep += !b->IsSleepingAllowed();
        t.bullets += b->IsBullet();
        t.moving += b->GetLinearVelocity().Length() > kRestingSpeed || std::abs(b->GetAngularVelocity()) > kRestingSpeed;
        int touching = 0, onFlight = 0, others = 0;
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
            if (!e->contact->IsTouching() || !e->contact->IsEnabled()) continue;
            ++touching;
            if (e->other->GetType() == b2_staticBody)
                onFlight += dynamic_cast<Stairs*>(reinterpret_cast<SPPhysicsSprite*>(e->other->GetUserData().pointer)) !=
                            nullptr;
            else
                ++others;
        }
        t.touching += touching > 0;
        t.onFlight += onFlight > 0;
        t.withOthers += others > 0;
    }
    std::printf("frame %u: %d bodies\n", frame, world.GetBodyCount());
    std::printf("  %-24s %6s %7s %6s %9s %6s %9s %9s %8s %7s\n", "kind", "bodies", "enabled", "awake", "no sleep",
                "moving", "touching", "on flight", "on other", "bullet");
    for (const auto& [kind, t] : byKind)
        std::printf("  %-24s %6d %7d %6d %9d %6d %9d %9d %8d %7d\n", kind.c_str(), t.bodies, t.enabled, t.awake,
                    t.mayNotSleep, t.moving, t.touching, t.onFlight, t.withOthers, t.bullets);
}

// The awake dynamic bodies of one kind, one line each: what keeps them up.
void detail(b2World& world, const char* kind, int limit) {
    int shown = 0;
    for (b2Body* b = world.GetBodyList(); b && shown < limit; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake() || std::string(kindOf(b)) != kind) continue;
        ++shown;
        const b2Vec2 v = b->GetLinearVelocity();
        int touching = 0;
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) touching += e->contact->IsTouching();
        std::printf("    %-12s at (%7.2f, %7.2f) m  v (%8.4f, %8.4f) m/s  w %8.4f rad/s  touching %d\n", kind,
                    b->GetPosition().x, b->GetPosition().y, v.x, v.y, b->GetAngularVelocity(), touching);
    }
}

} // namespace

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int main() {
    bench::CommandLineRun run(kSeed, {450, 800});
    std::size_t next = 0;
    double busy = 0;
    while (run.frames() < kFrames) {
        const double t0 = threadSeconds();
        run.step();
        busy += threadSeconds() - t0;
        if (next < std::size(kCheckpoints) && run.frames() == kCheckpoints[next]) {
            ++next;
            if (Gameplayb2d* g = run.gameplay()) {
                census(*g->getWorld(), run.frames());
                for (const char* kind : {"blood", "debris", "dropped gun", "armour piece", "coin"})
                    detail(*g->getWorld(), kind, 3);
            } else {
                std::printf("frame %u: no run on screen\n", run.frames());
            }
        }
    }
    std::printf("game thread: %u frames (%.0f s of play) in %.3f s of its CPU time: %.0f x real time\n", kFrames,
                kFrames * bench::CommandLineRun::kFrame, busy, kFrames * bench::CommandLineRun::kFrame / busy);
    std::printf("%s\n", run.summary().c_str());
    return 0;
}

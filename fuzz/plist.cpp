// Property lists and the shape-file builder on top of them: any text reads
// as a map (empty when malformed), and every body it names is built onto a
// real physics body without aborting the world's checks.
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/platform/Value.h"
#include "physics/GB2ShapeCache.h"
#include "physics/SPPhysicsSprite.h"

namespace {

std::string scratchFile() {
    static const std::string path = "/tmp/velvo-fuzz-shapes-" + std::to_string(::getpid()) + ".plist";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ve::ValueMap map = ve::readPlistString(text);

    auto bodies = map.find("bodies");
    if (bodies == map.end() || bodies->second.getType() != ve::Value::Type::Map) return 0;
    if (FILE* out = std::fopen(scratchFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    b2World world(b2Vec2(0, -10));
    GB2ShapeCache cache;
    for (const auto& [name, body] : bodies->second.asValueMap()) {
        (void)body;
        ve::RefPtr<SPPhysicsSprite> sprite(SPPhysicsSprite::create());
        sprite->setTextureRect(ve::Rect(0, 0, 64, 32));
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        sprite->createBody(&world, definition);
        cache.addShapesWitNameAndSprite(scratchFile(), name, sprite.get());
        world.Step(1.0f / 60.0f, 12, 8);
        // The sprite was autoreleased; it goes now, while its world still stands.
        sprite.reset();
        ve::AutoreleasePool::current().drain();
    }
    return 0;
}

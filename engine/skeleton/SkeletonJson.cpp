// The JSON form of skeleton data (FORMAT.md).
#include <charconv>
#include <iterator>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonFormat.h"
#include "engine/platform/JsonText.h"
#include "engine/skeleton/SkeletonIO.h"

namespace ve {

namespace {

using Value = rapidjson::Value;

// Reads one document; the first problem met is kept and everything after it is
// skipped, so callers check `problem` once at the end.
class JsonIn {
public:
    // Empty means no problem so far; the section readers return this state to decide whether
    // reading goes on.
    std::string problem;

    // Keeps the earliest message, since later ones are often just consequences of it. It does not
    // stop the caller, which carries on with a fallback value or returns by itself.
    void fail(const std::string& what) {
        if (problem.empty()) problem = what;
    }

    // The value passed in must be a JSON object, so callers test IsObject first. A member that is
    // present but null is still returned, and the typed getters below then report it as the wrong
    // type.
    const Value* member(const Value& object, const char* key) {
        auto it = object.FindMember(key);
        return it == object.MemberEnd() ? nullptr : &it->value;
    }
    // An absent member quietly gives the fallback; one of the wrong type gives it too, but records
    // a problem, so the document is rejected in the end. Whole numbers are accepted as well.
    float number(const Value& object, const char* key, float fallback) {
        const Value* v = member(object, key);
        if (!v) return fallback;
        if (!v->IsNumber()) fail(std::string("\"") + key + "\" is not a number");
        return v->IsNumber() ? static_cast<float>(v->GetDouble()) : fallback;
    }
    int integer(const Value& object, const char* key, int fallback) {
        const Value* v = member(object, key);
        if (!v) return fallback;
        // IsInt is strict: 3.0 is refused because it is parsed as a floating-point number, and so
        // is anything outside the range of int.
        if (!v->IsInt()) fail(std::string("\"") + key + "\" is not a whole number");
        return v->IsInt() ? v->GetInt() : fallback;
    }
    std::string text(const Value& object, const char* key, const std::string& fallback = {}) {
        const Value* v = member(object, key);
        if (!v) return fallback;
        if (!v->IsString()) fail(std::string("\"") + key + "\" is not a string");
        // The explicit length keeps text after an embedded zero character.
        return v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
    }
    // Optional array member; an absent one reads as empty.
    const Value* array(const Value& object, const char* key) {
        // Static, so the returned pointer outlives the call. Because the result is never null,
        // callers can loop over it without a test, even after a failure.
        static const Value empty(rapidjson::kArrayType);
        const Value* v = member(object, key);
        if (!v) return &empty;
        if (!v->IsArray()) {
            fail(std::string("\"") + key + "\" is not an array");
            return &empty;
        }
        return v;
    }
    Color4B color(const Value& object, const char* key) {
        const Value* v = member(object, key);
        // memberColor leaves out exactly this default when writing, so the two must stay in step.
        if (!v) return Color4B();
        return colorFrom(*v, 0);
    }
    // Four whole numbers 0..255 starting at `first` of an array.
    Color4B colorFrom(const Value& v, unsigned first) {
        uint8_t c[4] = {255, 255, 255, 255};
        // The size must match exactly. With first = 0 the array is [r, g, b, a]; with first = 1 it
        // is a colour key [time, r, g, b, a] of five elements.
        if (!v.IsArray() || v.Size() != first + 4) {
            fail("a colour is not four numbers");
            return Color4B();
        }
        for (unsigned i = 0; i < 4; ++i) {
            const Value& part = v[first + i];
            // A bad part leaves its 255 in place and the loop goes on; the recorded problem
            // discards the result later.
            if (!part.IsInt() || part.GetInt() < 0 || part.GetInt() > 255) fail("a colour part is not 0..255");
            else c[i] = static_cast<uint8_t>(part.GetInt());
        }
        return Color4B(c[0], c[1], c[2], c[3]);
    }
    // An index by name in `names` (via `find`); "" gives `none`.
    template <class Find>
    int reference(const Value& object, const char* key, Find find, int none, const char* kind) {
        // An absent member and an empty string are treated alike and are not an error here. A
        // caller that needs the reference has to test for `none` itself, as readSlots does for the
        // bone.
        const std::string name = text(object, key);
        if (name.empty()) return none;
        const int index = find(name);
        if (index < 0) fail(std::string("unknown ") + kind + " \"" + name + "\"");
        // For an unknown name this is the negative index from `find`, with the problem already
        // recorded.
        return index;
    }
    // A key array [time, v0, v1, ...] of n numbers.
    bool keyNumbers(const Value& key, unsigned n, float* out) {
        // `out` must have room for n floats. After a failure it may be only partly filled, so
        // callers use it only when the result is true.
        if (!key.IsArray() || key.Size() != n) {
            fail("a key has the wrong length");
            return false;
        }
        for (unsigned i = 0; i < n; ++i) {
            if (!key[i].IsNumber()) {
                fail("a key value is not a number");
                return false;
            }
            out[i] = static_cast<float>(key[i].GetDouble());
        }
        return true;
    }
    std::vector<Vec2Key> vec2Keys(const Value& timeline, const char* key) {
        std::vector<Vec2Key> keys;
        for (const Value& k : array(timeline, key)->GetArray()) {
            // Time, x and y: [0.5, 10, -4] becomes a key at 0.5 with the value (10, -4). Time
            // order is not tested here but in checkKeys, once the whole document is read.
            float n[3];
            if (keyNumbers(k, 3, n)) keys.push_back({n[0], {n[1], n[2]}});
        }
        return keys;
    }
    std::vector<FloatKey> floatKeys(const Value& timeline, const char* key) {
        std::vector<FloatKey> keys;
        for (const Value& k : array(timeline, key)->GetArray()) {
            // Time and one value: [0.5, 90] in a rotate list turns the bone by 90 degrees at 0.5
            // seconds.
            float n[2];
            if (keyNumbers(k, 2, n)) keys.push_back({n[0], n[1]});
        }
        return keys;
    }
};

// Bones must be read first, because slots and animations refer to them by name.
bool readBones(JsonIn& in, const Value& root, SkeletonData& data) {
    for (const Value& b : in.array(root, "bones")->GetArray()) {
        // The comma expression records the problem and returns false in one statement; the other
        // section readers use the same form.
        if (!b.IsObject()) return in.fail("a bone is not an object"), false;
        BoneData bone;
        bone.name = in.text(b, "name");
        // Only bones already in data.bones can be found, so naming a later bone, or the bone
        // itself, is reported as unknown. An absent parent gives -1, a root.
        bone.parent = in.reference(b, "parent", [&](const std::string& n) { return data.findBone(n); }, -1, "bone");
        bone.x = in.number(b, "x", 0);
        bone.y = in.number(b, "y", 0);
        bone.rotation = in.number(b, "rotation", 0);
        bone.scaleX = in.number(b, "scaleX", 1);
        bone.scaleY = in.number(b, "scaleY", 1);
        bone.length = in.number(b, "length", 0);
        bone.aim = in.reference(b, "aim", [&](const std::string& n) { return data.findBone(n); }, -1, "bone");
        // Added only after its own references are resolved, which keeps the bone from finding
        // itself.
        data.bones.push_back(std::move(bone));
    }
    // A wrong member type does not break off the loop, so success is decided here from the
    // recorded problem.
    return in.problem.empty();
}

bool readSlots(JsonIn& in, const Value& root, SkeletonData& data) {
    for (const Value& s : in.array(root, "slots")->GetArray()) {
        if (!s.IsObject()) return in.fail("a slot is not an object"), false;
        SlotData slot;
        slot.name = in.text(s, "name");
        slot.bone = in.reference(s, "bone", [&](const std::string& n) { return data.findBone(n); }, -1, "bone");
        // A slot cannot do without a bone, so -1 is an error here. If the bone was named but
        // unknown, the earlier message about that name is the one kept.
        if (slot.bone < 0) in.fail("slot \"" + slot.name + "\" has no bone");
        slot.color = in.color(s, "color");
        slot.attachment = in.text(s, "attachment");
        // An absent blend falls back to the name of Normal, which then takes the same lookup as a
        // written one. The writer omits Normal for this reason.
        const std::string blend = in.text(s, "blend", std::string(blendModeName(BlendMode::Normal)));
        if (!blendModeFromName(blend, slot.blend)) in.fail("unknown blend \"" + blend + "\"");
        data.slots.push_back(std::move(slot));
    }
    return in.problem.empty();
}

// A value that is not an object gives a default attachment. The caller still adds it, but the
// recorded problem keeps the skeleton from being returned.
RegionAttachment readAttachment(JsonIn& in, const Value& a) {
    RegionAttachment out;
    if (!a.IsObject()) {
        in.fail("an attachment is not an object");
        return out;
    }
    out.name = in.text(a, "name");
    // The region defaults to the attachment's name, so a picture used under its own name needs
    // just one of the two.
    out.region = in.text(a, "region", out.name);
    out.x = in.number(a, "x", 0);
    out.y = in.number(a, "y", 0);
    out.rotation = in.number(a, "rotation", 0);
    out.scaleX = in.number(a, "scaleX", 1);
    out.scaleY = in.number(a, "scaleY", 1);
    out.width = in.number(a, "width", 0);
    out.height = in.number(a, "height", 0);
    out.color = in.color(a, "color");
    return out;
}

bool readSkins(JsonIn& in, const Value& root, SkeletonData& data) {
    for (const Value& s : in.array(root, "skins")->GetArray()) {
        if (!s.IsObject()) return in.fail("a skin is not an object"), false;
        SkinData skin;
        skin.name = in.text(s, "name");
        // Sized from the slots already read, so that a slot index from findSlot is a valid
        // position below. Slots the skin does not mention keep an empty list.
        skin.slots.resize(data.slots.size());
        if (const Value* attachments = in.member(s, "attachments")) {
            if (!attachments->IsObject()) return in.fail("skin attachments are not an object"), false;
            // The object's keys are slot names. With slots "body" and "head", the list under
            // "head" goes into skin.slots[1].
            for (const auto& entry : attachments->GetObject()) {
                const int slot = data.findSlot(entry.name.GetString());
                if (slot < 0 || !entry.value.IsArray())
                    return in.fail(std::string("skin \"") + skin.name + "\": bad slot \"" + entry.name.GetString() + "\""), false;
                for (const Value& a : entry.value.GetArray()) skin.slots[slot].push_back(readAttachment(in, a));
            }
        }
        data.skins.push_back(std::move(skin));
    }
    return in.problem.empty();
}

// The values read here also serve as defaults for event keys, so events must be read before
// animations.
bool readEvents(JsonIn& in, const Value& root, SkeletonData& data) {
    for (const Value& e : in.array(root, "events")->GetArray()) {
        if (!e.IsObject()) return in.fail("an event is not an object"), false;
        EventData event;
        event.name = in.text(e, "name");
        event.intValue = in.integer(e, "int", 0);
        event.floatValue = in.number(e, "float", 0);
        event.stringValue = in.text(e, "string");
        data.events.push_back(std::move(event));
    }
    return in.problem.empty();
}

void readSlotTimeline(JsonIn& in, const Value& t, SlotTimeline& timeline) {
    for (const Value& k : in.array(t, "attachment")->GetArray()) {
        // Type and size are tested before k[0] and k[1] are touched, since indexing relies on both
        // elements being there.
        if (!k.IsArray() || k.Size() != 2 || !k[0].IsNumber() || !(k[1].IsString() || k[1].IsNull())) {
            in.fail("a bad attachment key");
            return;
        }
        // A null becomes an empty name, which hides the slot's attachment; an empty string in the
        // file has the same effect.
        timeline.attachment.push_back(
            {static_cast<float>(k[0].GetDouble()), k[1].IsNull() ? std::string() : std::string(k[1].GetString())});
    }
    for (const Value& k : in.array(t, "color")->GetArray()) {
        if (!k.IsArray() || k.Size() != 5 || !k[0].IsNumber()) {
            in.fail("a bad colour key");
            return;
        }
        timeline.color.push_back({static_cast<float>(k[0].GetDouble()), in.colorFrom(k, 1)});
    }
}

// Runs last because its timelines and keys refer to bones, slots and events by name.
bool readAnimations(JsonIn& in, const Value& root, SkeletonData& data) {
    for (const Value& a : in.array(root, "animations")->GetArray()) {
        if (!a.IsObject()) return in.fail("an animation is not an object"), false;
        Animation animation;
        animation.name = in.text(a, "name");
        // May be left out: checkKeys later raises it to the time of the last key.
        animation.duration = in.number(a, "duration", 0);
        for (const Value& t : in.array(a, "bones")->GetArray()) {
            if (!t.IsObject()) return in.fail("a bone timeline is not an object"), false;
            BoneTimeline timeline;
            // An absent bone name gives -1 without a problem here; checkAnimation then rejects the
            // timeline by its index range. The slot timelines below work the same way.
            timeline.bone = in.reference(t, "bone", [&](const std::string& n) { return data.findBone(n); }, -1, "bone");
            timeline.translate = in.vec2Keys(t, "translate");
            timeline.rotate = in.floatKeys(t, "rotate");
            timeline.scale = in.vec2Keys(t, "scale");
            animation.bones.push_back(std::move(timeline));
        }
        for (const Value& t : in.array(a, "slots")->GetArray()) {
            if (!t.IsObject()) return in.fail("a slot timeline is not an object"), false;
            SlotTimeline timeline;
            timeline.slot = in.reference(t, "slot", [&](const std::string& n) { return data.findSlot(n); }, -1, "slot");
            readSlotTimeline(in, t, timeline);
            animation.slots.push_back(std::move(timeline));
        }
        for (const Value& e : in.array(a, "events")->GetArray()) {
            if (!e.IsObject()) return in.fail("an event key is not an object"), false;
            EventKey key;
            key.time = in.number(e, "time", 0);
            key.event = in.reference(e, "name", [&](const std::string& n) { return data.findEvent(n); }, -1, "event");
            // Must be refused at once, because the index is used on data.events in the next
            // statement.
            if (key.event < 0) return in.fail("an event key without a known event"), false;
            const EventData& event = data.events[key.event];
            // A key inherits what it does not state: if the event has int 3 and the key gives
            // none, the key stores 3. Stored keys are thus complete and need no second lookup.
            key.intValue = in.integer(e, "int", event.intValue);
            key.floatValue = in.number(e, "float", event.floatValue);
            key.stringValue = in.text(e, "string", event.stringValue);
            animation.events.push_back(std::move(key));
        }
        data.animations.push_back(std::move(animation));
    }
    return in.problem.empty();
}

// ---- writing ----------------------------------------------------------------

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Floats go out in their shortest form that reads back to the same float.
void writeFloat(Writer& w, float v) {
    // Large enough for the shortest form of a float. std::to_chars writes no terminating zero, so
    // the length is taken from result.ptr.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    // Written as raw text because converting to double first would expose extra digits: 0.1f would
    // come out as 0.10000000149011612 instead of 0.1.
    w.RawValue(buffer, static_cast<std::size_t>(result.ptr - buffer), rapidjson::kNumberType);
}
// Passes the size so that a zero character inside the string does not cut it short.
void writeString(Writer& w, const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); }
void member(Writer& w, const char* key, const std::string& s) {
    w.Key(key);
    writeString(w, s);
}
// An int argument would also land in this overload and be turned into a float, so whole numbers
// are written with Key and Int directly.
void member(Writer& w, const char* key, float v) {
    w.Key(key);
    writeFloat(w, v);
}
// Members equal to the reader's default are left out.
void memberUnless(Writer& w, const char* key, float v, float fallback) {
    // The fallback must equal the one the reader passes to number() for the same key; otherwise a
    // left-out member would read back as a different value.
    if (v != fallback) member(w, key, v);
}
// Writes bare values into an array the caller has opened, so it serves both a plain colour and a
// colour key, where the time comes first.
void colorParts(Writer& w, Color4B c) {
    w.Int(c.r);
    w.Int(c.g);
    w.Int(c.b);
    w.Int(c.a);
}
void memberColor(Writer& w, const char* key, Color4B c) {
    if (c == Color4B()) return;
    w.Key(key);
    w.StartArray();
    colorParts(w, c);
    w.EndArray();
}

// Each key becomes an array of its time followed by whatever `values` appends, so a rotate key at
// 0.5 of 90 degrees gives [0.5,90]. An empty list is left out, which the reader takes as empty.
template <class Key, class Values>
void writeKeys(Writer& w, const char* name, const std::vector<Key>& keys, Values values) {
    if (keys.empty()) return;
    w.Key(name);
    w.StartArray();
    for (const Key& k : keys) {
        w.StartArray();
        writeFloat(w, k.time);
        values(k);
        w.EndArray();
    }
    w.EndArray();
}

// Corners and regionIndex are not written, because finishSkeletonData computes them again on
// loading.
void writeAttachment(Writer& w, const RegionAttachment& a) {
    w.StartObject();
    member(w, "name", a.name);
    if (a.region != a.name) member(w, "region", a.region);
    memberUnless(w, "x", a.x, 0);
    memberUnless(w, "y", a.y, 0);
    memberUnless(w, "rotation", a.rotation, 0);
    memberUnless(w, "scaleX", a.scaleX, 1);
    memberUnless(w, "scaleY", a.scaleY, 1);
    member(w, "width", a.width);
    member(w, "height", a.height);
    memberColor(w, "color", a.color);
    w.EndObject();
}

// Turns stored indices back into names. They are used unchecked, so the data must have passed
// finishSkeletonData or keep to the same index rules.
void writeAnimation(Writer& w, const SkeletonData& data, const Animation& animation) {
    w.StartObject();
    member(w, "name", animation.name);
    member(w, "duration", animation.duration);
    w.Key("bones");
    w.StartArray();
    for (const BoneTimeline& t : animation.bones) {
        w.StartObject();
        member(w, "bone", data.bones[t.bone].name);
        auto vec2 = [&](const Vec2Key& k) { writeFloat(w, k.value.x), writeFloat(w, k.value.y); };
        writeKeys(w, "translate", t.translate, vec2);
        writeKeys(w, "rotate", t.rotate, [&](const FloatKey& k) { writeFloat(w, k.value); });
        writeKeys(w, "scale", t.scale, vec2);
        w.EndObject();
    }
    w.EndArray();
    w.Key("slots");
    w.StartArray();
    for (const SlotTimeline& t : animation.slots) {
        w.StartObject();
        member(w, "slot", data.slots[t.slot].name);
        writeKeys(w, "attachment", t.attachment, [&](const AttachmentKey& k) {
            // The counterpart of the null case in readSlotTimeline.
            if (k.attachment.empty()) w.Null();
            else writeString(w, k.attachment);
        });
        writeKeys(w, "color", t.color, [&](const ColorKey& k) { colorParts(w, k.color); });
        w.EndObject();
    }
    w.EndArray();
    w.Key("events");
    w.StartArray();
    for (const EventKey& k : animation.events) {
        const EventData& event = data.events[k.event];
        w.StartObject();
        member(w, "time", k.time);
        member(w, "name", event.name);
        // Only differences from the event's own values are written, as the reader fills the rest
        // from the event.
        if (k.intValue != event.intValue) w.Key("int"), w.Int(k.intValue);
        if (k.floatValue != event.floatValue) member(w, "float", k.floatValue);
        if (k.stringValue != event.stringValue) member(w, "string", k.stringValue);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

} // namespace

SkeletonDataPtr readSkeletonJson(std::string_view text, std::shared_ptr<const SkeletonAtlas> atlas, float scale,
                                 const std::string& source) {
    rapidjson::Document doc;
    if (std::string why; !parseJsonText(text, doc, &why)) {
        log("skeleton %s: not JSON (%s)", source.c_str(), why.c_str());
        return nullptr;
    }
    JsonIn in;
    auto data = std::make_shared<SkeletonData>();
    if (!doc.IsObject()) in.fail("the document is not an object");
    else if (in.text(doc, "format") != kSkeletonFormatName || in.integer(doc, "version", 0) != kSkeletonFormatVersion)
        in.fail("not a skeleton of format version " + std::to_string(kSkeletonFormatVersion));
    else {
        data->name = in.text(doc, "name");
        // The && chain fixes the order and stops at the first section with a problem. Its result
        // is not needed, as in.problem holds the outcome.
        readBones(in, doc, *data) && readSlots(in, doc, *data) && readSkins(in, doc, *data) &&
            readEvents(in, doc, *data) && readAnimations(in, doc, *data);
    }
    // Runs only on data that was read without a problem, and its own result takes the same path to
    // the log line below.
    if (in.problem.empty()) in.problem = finishSkeletonData(*data, scale, std::move(atlas));
    if (!in.problem.empty()) {
        log("skeleton %s: %s", source.c_str(), in.problem.c_str());
        return nullptr;
    }
    // Returned as a pointer to const, so the data is shared read-only from here on.
    return data;
}

// The indices in data must be valid, as in loaded data. Positions and sizes are written as they
// stand, so a skeleton loaded with scale 2 is saved at double size.
std::string writeSkeletonJson(const SkeletonData& data) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    member(w, "format", std::string(kSkeletonFormatName));
    w.Key("version");
    w.Int(kSkeletonFormatVersion);
    member(w, "name", data.name);
    w.Key("bones");
    w.StartArray();
    for (const BoneData& b : data.bones) {
        w.StartObject();
        member(w, "name", b.name);
        // A root has no parent member; the reader turns its absence back into -1. The aim bone
        // below is handled alike.
        if (b.parent >= 0) member(w, "parent", data.bones[b.parent].name);
        memberUnless(w, "x", b.x, 0);
        memberUnless(w, "y", b.y, 0);
        memberUnless(w, "rotation", b.rotation, 0);
        memberUnless(w, "scaleX", b.scaleX, 1);
        memberUnless(w, "scaleY", b.scaleY, 1);
        memberUnless(w, "length", b.length, 0);
        if (b.aim >= 0) member(w, "aim", data.bones[b.aim].name);
        w.EndObject();
    }
    w.EndArray();
    w.Key("slots");
    w.StartArray();
    for (const SlotData& s : data.slots) {
        w.StartObject();
        member(w, "name", s.name);
        member(w, "bone", data.bones[s.bone].name);
        memberColor(w, "color", s.color);
        if (!s.attachment.empty()) member(w, "attachment", s.attachment);
        if (s.blend != BlendMode::Normal) member(w, "blend", std::string(blendModeName(s.blend)));
        w.EndObject();
    }
    w.EndArray();
    w.Key("skins");
    w.StartArray();
    for (const SkinData& skin : data.skins) {
        w.StartObject();
        member(w, "name", skin.name);
        w.Key("attachments");
        w.StartObject();
        // Bounded by both lists, because a skin built by hand may have fewer or more entries than
        // the skeleton has slots.
        for (std::size_t slot = 0; slot < skin.slots.size() && slot < data.slots.size(); ++slot) {
            if (skin.slots[slot].empty()) continue;
            w.Key(data.slots[slot].name.c_str());
            w.StartArray();
            for (const RegionAttachment& a : skin.slots[slot]) writeAttachment(w, a);
            w.EndArray();
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.Key("events");
    w.StartArray();
    for (const EventData& e : data.events) {
        w.StartObject();
        member(w, "name", e.name);
        // Zero is the reader's default for this member, so it can be left out.
        if (e.intValue != 0) w.Key("int"), w.Int(e.intValue);
        memberUnless(w, "float", e.floatValue, 0);
        if (!e.stringValue.empty()) member(w, "string", e.stringValue);
        w.EndObject();
    }
    w.EndArray();
    w.Key("animations");
    w.StartArray();
    for (const Animation& a : data.animations) writeAnimation(w, data, a);
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace ve

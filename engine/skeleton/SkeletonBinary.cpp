// The compact form of skeleton data (FORMAT.md): little-endian, unsigned
// LEB128 counts and indices, zig-zag LEB128 for signed whole numbers, IEEE
// float32 numbers, strings as a count and bytes, CRC-32 at the end.
#include <array>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonFormat.h"
#include "engine/skeleton/SkeletonIO.h"

namespace ve {

namespace {

// The magic bytes and one version byte. The reader compares four bytes and takes the version from
// bytes[4], so the magic must be an array of exactly four chars without a terminator.
constexpr std::size_t kHeaderSize = sizeof kSkeletonBinaryMagic + 1;
constexpr std::size_t kChecksumSize = 4;

class ByteOut {
public:
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 goes out as
    // AC 02, which is 0x2C with the top bit set, then 300 >> 7 = 2.
    void varint(uint32_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    // Also used for plain indices. Values are narrowed to 32 bits, so they must not be negative or
    // larger than that.
    void count(std::size_t n) { varint(static_cast<uint32_t>(n)); }
    // -1 (none) goes out as 0, index i as i + 1.
    void optionalIndex(int index) { varint(static_cast<uint32_t>(index + 1)); }
    // The shift by 31 gives all ones for a negative number, which folds the sign into the lowest
    // bit: -1 becomes 1, 1 becomes 2, -3 becomes 5. Small numbers of either sign thus stay one
    // byte long.
    void svarint(int32_t v) { varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void u32(uint32_t v) {
        // Shifting puts the low byte first whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void str(const std::string& s) {
        count(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void color(Color4B c) {
        u8(c.r);
        u8(c.g);
        u8(c.b);
        u8(c.a);
    }
};

// Every read is bounds-checked; after the first failure all reads return
// zeros and `ok` stays false.
class ByteIn {
public:
    // Keeps pointers only, so the buffer must outlive the reader.
    ByteIn(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool ok = true;

    bool fail() { return ok = false; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }

    uint8_t u8() {
        if (!ok || p_ == end_) return fail(), 0;
        return *p_++;
    }
    uint32_t varint() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = u8();
            if (!ok) return 0;
            // Four bytes have given 28 bits, so the fifth may add just 4. A higher bit there means
            // a value over 32 bits or a sixth byte, and both fail.
            if (shift == 28 && (b & 0xF0)) return fail(), 0;
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail(), 0;
    }
    // A count of items each at least `itemBytes` long cannot promise more
    // than what is left, so a damaged count never makes a large allocation.
    std::size_t count(std::size_t itemBytes = 1) {
        const uint32_t n = varint();
        // Dividing avoids the overflow that n * itemBytes could cause. With 100 bytes left and
        // items of at least 27, 100 / 27 = 3, so a count of 4 fails.
        if (n > remaining() / itemBytes) return fail(), 0;
        return n;
    }
    // An index below `limit`, or -1 when written as none.
    int optionalIndex(std::size_t limit) {
        const uint32_t v = varint();
        // Equal to the limit is still valid because of the shift by one: with limit 3, 0 is none,
        // 3 is index 2, and 4 fails.
        if (v > limit) return fail(), -1;
        return static_cast<int>(v) - 1;
    }
    int index(std::size_t limit) {
        const uint32_t v = varint();
        // With a limit of 0 every value fails. The 0 returned on failure is then no valid index,
        // so check `ok` before using it on a list.
        if (v >= limit) return fail(), 0;
        return static_cast<int>(v);
    }
    int32_t svarint() {
        const uint32_t v = varint();
        // Undoes the writer's folding: ~(v & 1) + 1 is 0 for an even v and all ones for an odd
        // one, so 5 becomes 2 with all bits flipped, which is -3.
        return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    uint32_t u32() {
        if (!ok || remaining() < 4) return fail(), 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(*p_++) << (8 * i);
        return v;
    }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string str() {
        // count() has already limited n to the bytes left, so the copy and the step forward stay
        // inside the buffer.
        const std::size_t n = count();
        if (!ok) return {};
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    Color4B color() {
        // Separate declarations fix the reading order; calls placed directly in the constructor's
        // parentheses could run in any order.
        const uint8_t r = u8(), g = u8(), b = u8(), a = u8();
        return Color4B(r, g, b, a);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Writes each key's time, then lets `values` write the rest. The callback must write to the same
// `out`, in the order its counterpart in readAnimation reads.
template <class Key, class Write>
void writeKeys(ByteOut& out, const std::vector<Key>& keys, Write values) {
    out.count(keys.size());
    for (const Key& k : keys) {
        out.f32(k.time);
        values(k);
    }
}

// The fewest bytes each item can take in the file.
constexpr std::size_t kMinBone = 27, kMinSlot = 8, kMinEvent = 7, kMinSkin = 2, kMinSkinEntry = 35,
                      kMinAnimation = 8, kMinBoneTimeline = 4, kMinSlotTimeline = 3;
// The smallest key is an attachment key with an empty name: 4 bytes of time and a zero length.
template <class Key>
constexpr std::size_t kMinKey = 4 + 1;  // a time and at least one byte of value

template <class Key, class Read>
std::vector<Key> readKeys(ByteIn& in, Read values) {
    std::vector<Key> keys(in.count(kMinKey<Key>));
    // After a failure the loop still runs to its end, filling keys with zeros; its length is
    // bounded by the count check.
    for (Key& k : keys) {
        k.time = in.f32();
        values(k);
    }
    return keys;
}

// The format has no field tags, so the order here must match readAnimation exactly. A change on
// one side alone shifts everything after it.
void writeAnimation(ByteOut& out, const Animation& a) {
    out.str(a.name);
    out.f32(a.duration);
    auto vec2 = [&](const Vec2Key& k) { out.f32(k.value.x), out.f32(k.value.y); };
    out.count(a.bones.size());
    for (const BoneTimeline& t : a.bones) {
        out.count(t.bone);
        writeKeys(out, t.translate, vec2);
        writeKeys(out, t.rotate, [&](const FloatKey& k) { out.f32(k.value); });
        writeKeys(out, t.scale, vec2);
    }
    out.count(a.slots.size());
    for (const SlotTimeline& t : a.slots) {
        out.count(t.slot);
        writeKeys(out, t.attachment, [&](const AttachmentKey& k) { out.str(k.attachment); });
        writeKeys(out, t.color, [&](const ColorKey& k) { out.color(k.color); });
    }
    writeKeys(out, a.events, [&](const EventKey& k) {
        out.count(k.event);
        out.svarint(k.intValue);
        out.f32(k.floatValue);
        out.str(k.stringValue);
    });
}

// `data` supplies the limits for bone, slot and event indices, so those lists must already have
// their final size.
Animation readAnimation(ByteIn& in, const SkeletonData& data) {
    Animation a;
    a.name = in.str();
    a.duration = in.f32();
    auto vec2 = [&](Vec2Key& k) { k.value.x = in.f32(), k.value.y = in.f32(); };
    a.bones.resize(in.count(kMinBoneTimeline));
    for (BoneTimeline& t : a.bones) {
        t.bone = in.index(data.bones.size());
        t.translate = readKeys<Vec2Key>(in, vec2);
        t.rotate = readKeys<FloatKey>(in, [&](FloatKey& k) { k.value = in.f32(); });
        t.scale = readKeys<Vec2Key>(in, vec2);
    }
    a.slots.resize(in.count(kMinSlotTimeline));
    for (SlotTimeline& t : a.slots) {
        t.slot = in.index(data.slots.size());
        t.attachment = readKeys<AttachmentKey>(in, [&](AttachmentKey& k) { k.attachment = in.str(); });
        t.color = readKeys<ColorKey>(in, [&](ColorKey& k) { k.color = in.color(); });
    }
    a.events = readKeys<EventKey>(in, [&](EventKey& k) {
        k.event = in.index(data.events.size());
        k.intValue = in.svarint();
        k.floatValue = in.f32();
        k.stringValue = in.str();
    });
    return a;
}

void writeAttachment(ByteOut& out, const RegionAttachment& a) {
    out.str(a.name);
    out.str(a.region);
    // The same seven fields in the same order as in readAttachment; corners are not stored.
    for (float v : {a.x, a.y, a.rotation, a.scaleX, a.scaleY, a.width, a.height}) out.f32(v);
    out.color(a.color);
}

RegionAttachment readAttachment(ByteIn& in) {
    RegionAttachment a;
    a.name = in.str();
    a.region = in.str();
    for (float* v : {&a.x, &a.y, &a.rotation, &a.scaleX, &a.scaleY, &a.width, &a.height}) *v = in.f32();
    a.color = in.color();
    return a;
}

bool readBody(ByteIn& in, SkeletonData& data) {
    data.name = in.str();
    // A bone takes at least 27 bytes: name length 1, parent 1, six floats 24, aim 1. A new field
    // must raise the minimum too, or the count check becomes looser than it could be.
    data.bones.resize(in.count(kMinBone));
    for (BoneData& b : data.bones) {
        b.name = in.str();
        // The list already has its full size, so the limit covers all bones, including those not
        // read yet. This checks the range, not that a parent precedes its child.
        b.parent = in.optionalIndex(data.bones.size());
        for (float* v : {&b.x, &b.y, &b.rotation, &b.scaleX, &b.scaleY, &b.length}) *v = in.f32();
        b.aim = in.optionalIndex(data.bones.size());
    }
    data.slots.resize(in.count(kMinSlot));
    for (SlotData& s : data.slots) {
        s.name = in.str();
        s.bone = in.index(data.bones.size());
        s.color = in.color();
        s.attachment = in.str();
        const uint8_t blend = in.u8();
        bool known = false;
        // The byte is accepted only if it matches a listed mode, so an unknown number never
        // becomes an enum value.
        for (const BlendModeName& entry : kBlendModeNames)
            if (static_cast<uint8_t>(entry.mode) == blend) known = true, s.blend = entry.mode;
        if (!known) in.fail();
    }
    data.events.resize(in.count(kMinEvent));
    for (EventData& e : data.events) {
        e.name = in.str();
        e.intValue = in.svarint();
        e.floatValue = in.f32();
        e.stringValue = in.str();
    }
    data.skins.resize(in.count(kMinSkin));
    for (SkinData& skin : data.skins) {
        skin.name = in.str();
        // One attachment list per slot, even where the skin has nothing, so that lists can be
        // indexed by slot number.
        skin.slots.resize(data.slots.size());
        const std::size_t entries = in.count(kMinSkinEntry);
        for (std::size_t i = 0; i < entries && in.ok; ++i) {
            const int slot = in.index(data.slots.size());
            // A failed index comes back as 0, which must not be used: with no slots there is no
            // list 0 to append to.
            if (!in.ok) break;
            skin.slots[slot].push_back(readAttachment(in));
        }
    }
    data.animations.resize(in.count(kMinAnimation));
    for (Animation& a : data.animations) {
        if (!in.ok) break;
        a = readAnimation(in, data);
    }
    return in.ok;
}

} // namespace

// The usual reflected CRC-32: the ASCII digits "123456789" give CBF43926, and empty input gives 0.
// The table is built on the first call and reused.
uint32_t skeletonChecksum(const uint8_t* bytes, std::size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Shifts one bit out per round and applies the polynomial when that bit was 1, giving
            // the effect of a whole byte in one table entry.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> writeSkeletonBinary(const SkeletonData& data) {
    ByteOut out;
    for (char c : kSkeletonBinaryMagic) out.u8(static_cast<uint8_t>(c));
    out.u8(static_cast<uint8_t>(kSkeletonFormatVersion));
    out.str(data.name);
    out.count(data.bones.size());
    for (const BoneData& b : data.bones) {
        out.str(b.name);
        out.optionalIndex(b.parent);
        for (float v : {b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.length}) out.f32(v);
        out.optionalIndex(b.aim);
    }
    out.count(data.slots.size());
    for (const SlotData& s : data.slots) {
        out.str(s.name);
        out.count(s.bone);
        out.color(s.color);
        out.str(s.attachment);
        out.u8(static_cast<uint8_t>(s.blend));
    }
    out.count(data.events.size());
    for (const EventData& e : data.events) {
        out.str(e.name);
        out.svarint(e.intValue);
        out.f32(e.floatValue);
        out.str(e.stringValue);
    }
    out.count(data.skins.size());
    for (const SkinData& skin : data.skins) {
        out.str(skin.name);
        std::size_t entries = 0;
        // The file holds one flat list per skin, so the total goes first and each entry names its
        // slot: slots with 2, 0 and 1 attachments give count 3 and slot numbers 0, 0, 2.
        for (const auto& attachments : skin.slots) entries += attachments.size();
        out.count(entries);
        for (std::size_t slot = 0; slot < skin.slots.size(); ++slot)
            for (const RegionAttachment& a : skin.slots[slot]) {
                out.count(slot);
                writeAttachment(out, a);
            }
    }
    out.count(data.animations.size());
    for (const Animation& a : data.animations) writeAnimation(out, a);
    // The sum is computed before its own four bytes are appended, so it covers the header and body
    // but not itself.
    out.u32(skeletonChecksum(out.bytes.data(), out.bytes.size()));
    // A member of a local is not moved on return by itself; without std::move the whole buffer
    // would be copied.
    return std::move(out.bytes);
}

SkeletonDataPtr readSkeletonBinary(const uint8_t* bytes, std::size_t size, std::shared_ptr<const SkeletonAtlas> atlas,
                                   float scale, const std::string& source) {
    auto reject = [&](const std::string& why) -> SkeletonDataPtr {
        log("skeleton %s: %s", source.c_str(), why.c_str());
        return nullptr;
    };
    // The size test comes first, so the magic, the version byte and the checksum can be read
    // without leaving the buffer.
    if (!bytes || size < kHeaderSize + kChecksumSize || std::memcmp(bytes, kSkeletonBinaryMagic, 4) != 0)
        return reject("not a compact skeleton");
    if (bytes[4] != kSkeletonFormatVersion) return reject("unknown version " + std::to_string(bytes[4]));
    // For a file of 100 bytes the sum covers bytes 0 to 95 and is stored in 96 to 99; with a
    // header of 5, the body reader gets the 91 bytes from 5 to 95.
    const std::size_t bodyEnd = size - kChecksumSize;
    ByteIn tail(bytes + bodyEnd, kChecksumSize);
    if (tail.u32() != skeletonChecksum(bytes, bodyEnd)) return reject("damaged (checksum mismatch)");

    auto data = std::make_shared<SkeletonData>();
    ByteIn in(bytes + kHeaderSize, bodyEnd - kHeaderSize);
    if (!readBody(in, *data)) return reject("truncated or malformed");
    // A body that reads well but leaves bytes over does not match this layout, so it is refused as
    // well.
    if (in.remaining() != 0) return reject("unexpected bytes after the data");
    // Runs only on fully read data; an empty string means success. On a problem the half-finished
    // data is dropped and the caller gets null.
    if (std::string problem = finishSkeletonData(*data, scale, std::move(atlas)); !problem.empty())
        return reject(problem);
    return data;
}

} // namespace ve

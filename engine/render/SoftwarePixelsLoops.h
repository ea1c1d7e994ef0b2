// Internal to engine/render/SoftwarePixels.cpp, which includes it once for
// each vector width, inside a namespace that defines the lanes `L`: the
// vector loops over whole blocks of L::kPixels pixels. Each returns how many
// pixels of the row it did; the caller does the rest one by one. No include
// guard on purpose.

// `inva` × each channel / 255 plus `add` (per channel, blue first).
inline int fillRow(uint32_t* row, int wide, unsigned inva, const unsigned add[4]) {
    const L::V weight = L::set16(short(inva)), reciprocal = L::set16(short(kDiv255));
    const L::V plus = L::pixel16(short(add[0]), short(add[1]), short(add[2]), short(add[3]));
    auto half = [&](L::V v) { return L::add(L::shr16<7>(L::mulhi(L::mullo(v, weight), reciprocal)), plus); };
    int x = 0;
    for (; x + L::kPixels <= wide; x += L::kPixels) {
        const L::V d = L::load(row + x);
        L::store(row + x, L::pack(half(L::low(d)), half(L::high(d))));
    }
    return x;
}

// `from` (`tints` multiplied in unless `plain`) blended over `to`.
inline int copyRow(const uint32_t* from, uint32_t* to, int wide, unsigned alphaWeight, bool plain,
                   const unsigned tints[4]) {
    const L::V zero = L::zero(), alphaMask = L::set32(kAlphaMask), full = L::set16(255), one = L::set16(1);
    const L::V colourLanes = L::pixel16(-1, -1, -1, 0);
    const L::V alphaLane = L::pixel16(0, 0, 0, short(alphaWeight));
    const L::V tintLanes = L::pixel16(short(tints[0]), short(tints[1]), short(tints[2]), short(tints[3]));
    auto blend = [&](L::V s, L::V d) {
        const L::V a = L::alphaOf(s);
        const L::V sourceWeight = L::bitOr(L::bitAnd(a, colourLanes), alphaLane);
        return L::add(L::shr16<8>(L::mullo(s, sourceWeight)), L::shr16<8>(L::mullo(d, L::sub(full, a))));
    };
    auto tint = [&](L::V v) {
        v = L::mullo(v, tintLanes);
        return L::shr16<8>(L::add(L::add(v, one), L::shr16<8>(v)));
    };
    int x = 0;
    for (; x + L::kPixels <= wide; x += L::kPixels) {
        L::V s = L::load(from + x);
        if (!plain) s = L::pack(tint(L::low(s)), tint(L::high(s)));
        const L::V alpha = L::bitAnd(s, alphaMask);
        const L::V clear = L::equal32(alpha, zero);
        if (L::allSet(clear)) continue;
        const L::V opaque = L::equal32(alpha, alphaMask);
        if (L::allSet(opaque)) {
            L::store(to + x, s);
            continue;
        }
        const L::V d = L::load(to + x);
        L::V out = L::pack(blend(L::low(s), L::low(d)), blend(L::high(s), L::high(d)));
        out = L::select(opaque, s, out);
        L::store(to + x, L::select(clear, d, out));
    }
    return x;
}

// The pixels of a scaled row, L::kSampled at a time, each from its pair of
// vertically weighed texels (`pairs`, 8 lanes each, at `columnTexel`) and the
// two columns' weights (`columnWeights`), blended over `to`: as SDL blends a
// picture of its own alpha, or with `mods` (per channel, blue first)
// multiplied in as SDL blends a picture with a colour and alpha multiplied in.
inline int scaledRow(const uint16_t* pairs, const int* columnTexel, const uint32_t* columnWeights, uint32_t* to,
                     int wide, unsigned alphaWeight, const unsigned* mods) {
    const L::V zero = L::zero(), full = L::set16(255), reciprocal = L::set16(short(kDiv255));
    const L::V colourLanes = L::pixel16(-1, -1, -1, 0);
    const L::V alphaLane = L::pixel16(0, 0, 0, short(alphaWeight));
    const L::V modLanes = mods ? L::pixel16(short(mods[0]), short(mods[1]), short(mods[2]), short(mods[3])) : full;
    auto div255 = [&](L::V v) { return L::shr16<7>(L::mulhi(v, reciprocal)); };
    int x = 0;
    for (; x + L::kSampled <= wide; x += L::kSampled) {
        L::V s = L::sample(pairs, columnTexel + x, columnWeights + x);
        if (mods) {
            // Colour and alpha multiplied in, the colour then by its alpha,
            // and what is under it kept by what that leaves.
            s = div255(L::mullo(s, modLanes));
            const L::V a = L::alphaOf(s);
            if (L::allSet(L::equal16(a, zero))) continue;
            s = L::select(colourLanes, div255(L::mullo(s, a)), s);
            const L::V d = L::loadSampled(to + x);
            L::storeSampled(to + x, L::add(s, div255(L::mullo(d, L::sub(full, a)))));
            continue;
        }
        const L::V a = L::alphaOf(s);
        const L::V opaque = L::equal16(a, full), clear = L::equal16(a, zero);
        if (L::allSet(clear)) continue;
        if (L::allSet(opaque)) {
            L::storeSampled(to + x, s);
            continue;
        }
        const L::V d = L::loadSampled(to + x);
        const L::V sourceWeight = L::bitOr(L::bitAnd(a, colourLanes), alphaLane);
        L::V out = L::add(L::shr16<8>(L::mullo(s, sourceWeight)), L::shr16<8>(L::mullo(d, L::sub(full, a))));
        out = L::select(opaque, s, out);
        L::storeSampled(to + x, L::select(clear, d, out));
    }
    return x;
}

// Texels `above` and `below` weighed `upper` and `lower` (of 128), each
// beside the next one's as 8 lanes of `pairs`, L::kPaired at a time, for
// texels whose next one is among the `count` given.
inline int pairRow(const uint32_t* above, const uint32_t* below, unsigned upper, unsigned lower, uint16_t* pairs,
                   int count) {
    const L::V upperWeight = L::set16(short(upper)), lowerWeight = L::set16(short(lower));
    int t = 0;
    for (; t + L::kPaired <= count; t += L::kPaired)
        L::weighPairs(above + t, below + t, upperWeight, lowerWeight, pairs + std::size_t(t) * 8);
    return t;
}

// `pixel` into each of the row's pixels.
inline int solidRow(uint32_t* row, int wide, uint32_t pixel) {
    const L::V v = L::set32(pixel);
    int x = 0;
    for (; x + L::kPixels <= wide; x += L::kPixels) L::store(row + x, v);
    return x;
}

// Device pixels from premultiplied RGBA8 (`rgba`): each colour channel made
// straight, (c × 255 + a / 2) / a at most 255 (0 where a is 0), in the
// device's order, `tints` (blue first) multiplied in unless `plain`.
inline int straightRow(const uint8_t* rgba, uint32_t* to, int wide, bool plain, const unsigned tints[4]) {
    const L::V zero = L::zero(), one = L::set16(1), byteMask = L::set32(0xFF), alphaMask = L::set32(kAlphaMask);
    const L::V most = L::set32(255);
    const L::V tintLanes = L::pixel16(short(tints[0]), short(tints[1]), short(tints[2]), short(tints[3]));
    auto tint = [&](L::V v) {
        v = L::mullo(v, tintLanes);
        return L::shr16<8>(L::add(L::add(v, one), L::shr16<8>(v)));
    };
    int x = 0;
    for (; x + L::kPixels <= wide; x += L::kPixels) {
        const L::V p = L::load(reinterpret_cast<const uint32_t*>(rgba) + x);
        const L::V alpha = L::bitAnd(p, alphaMask);
        // Red and blue change places: RGBA bytes become the device's BGRA.
        const L::V swapped = L::bitOr(L::bitAnd(p, L::set32(0xFF00FF00u)),
                                      L::bitOr(L::bitAnd(L::shr32<16>(p), byteMask), L::shl32<16>(L::bitAnd(p, byteMask))));
        L::V s;
        if (L::allSet(L::equal32(alpha, alphaMask))) {
            s = swapped;
        } else if (L::allSet(L::equal32(alpha, zero))) {
            s = zero;
        } else {
            // Exact in single precision: the quotient of integers below 2^24
            // never rounds across a whole number.
            const L::V a = L::shr32<24>(p);
            const L::V half = L::shr32<1>(a);
            auto straight = [&](int shift) {
                const L::V c = L::bitAnd(L::shr32v(p, shift), byteMask);
                const L::V q = L::quotient(L::add32(L::times255(c), half), a);
                return L::select(L::greater32(q, most), most, q);
            };
            const L::V r = straight(0), g = straight(8), b = straight(16);
            s = L::bitOr(alpha, L::bitOr(L::shl32<16>(r), L::bitOr(L::shl32<8>(g), b)));
            s = L::select(L::equal32(alpha, zero), zero, s);
        }
        if (!plain) s = L::pack(tint(L::low(s)), tint(L::high(s)));
        L::store(to + x, s);
    }
    return x;
}

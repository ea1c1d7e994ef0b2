/*
 * Builds a complete WAV file in memory: a 44-byte header, then one 16-bit sample per frame. The
 * header states the sizes before any sample exists, so the frame count is fixed first and the loop
 * must write exactly that many. An empty result means the request was refused.
 */
#include "assets/Sounds.h"

#include <algorithm>
#include <cmath>

namespace velvo_assets {

namespace {

constexpr int kRate = 22050;

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// FNV-1a: a stable pitch per name across runs and machines.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

} // namespace

std::vector<uint8_t> makeSound(const std::string& kind, double seconds, const std::string& name) {
    if (seconds <= 0 || seconds > 60) return {};
    if (kind != "beep" && kind != "chirp" && kind != "silence") return {};
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    const double f0 = 300.0 + hashOf(name) % 900;  // 300…1199 Hz

    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // Counts what follows this field: 36 more header bytes and two per frame, so 0.5 s has 11025
    // frames and gives 22086.
    put32(out, 36 + frames * 2);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, frames * 2);

    double phase = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        double sample = 0;
        if (kind != "silence") {
            const double t = static_cast<double>(i) / kRate;
            const double f = kind == "chirp" ? f0 * (1.0 + t / seconds) : f0;
            // Summing the phase keeps the wave continuous while the chirp's pitch climbs from f0
            // towards twice f0.
            phase += 2 * 3.141592653589793 * f / kRate;
            // The short ramps at both ends avoid clicks.
            const double attack = std::min(1.0, t / 0.005);
            const double release = std::min(1.0, (seconds - t) / 0.02);
            sample = 0.3 * std::sin(phase) * attack * release * std::exp(-3.0 * t / seconds);
        }
        // The 0.3 factor keeps samples within about ±9830, well inside 16 bits.
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767))));
    }
    return out;
}

} // namespace velvo_assets

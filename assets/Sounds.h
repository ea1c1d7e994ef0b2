#pragma once
// Placeholder sounds: short 16-bit mono WAV files. They are written under the
// game's ".mp3" names on purpose: the audio player recognises a file by its
// content (the "RIFF" header), not by its extension.
#include <cstdint>
#include <string>
#include <vector>

namespace velvo_assets {

// `kind`: "beep" (a tone whose pitch follows the name, so different sounds
// are told apart by ear), "chirp" (a rising sweep, for voices) or "silence"
// (background music). Empty for an unknown kind or a bad length.
std::vector<uint8_t> makeSound(const std::string& kind, double seconds, const std::string& name);

} // namespace velvo_assets

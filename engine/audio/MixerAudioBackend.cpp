// The audio device through the mixer library. Effects play on a fixed set of
// voices; each voice remembers the id it was last started with, so an id whose
// voice went on to another effect is known to be over.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"

namespace ve {
namespace {

constexpr int kVoices = 32;

int mixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// Linear-interpolation resampling of interleaved 16-bit frames: played back at
// the device rate, the result sounds `pitch` times faster and higher.
std::vector<Sint16> resample(const Mix_Chunk& source, float pitch, int channels) {
    const auto* in = reinterpret_cast<const Sint16*>(source.abuf);
    std::size_t frames = source.alen / (sizeof(Sint16) * channels);
    if (frames == 0) return {};
    std::size_t outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(frames / pitch));
    std::vector<Sint16> out(outFrames * channels);
    for (std::size_t f = 0; f < outFrames; ++f) {
        double position = f * static_cast<double>(pitch);
        std::size_t i = std::min(static_cast<std::size_t>(position), frames - 1);
        std::size_t j = std::min(i + 1, frames - 1);
        double t = position - static_cast<double>(i);
        for (int c = 0; c < channels; ++c) {
            double a = in[i * channels + c], b = in[j * channels + c];
            out[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
        }
    }
    return out;
}

// Decoded files by path. Each is read from a stream, so its format comes from
// its content, not its name (placeholder sounds are WAV data under ".mp3"
// names). A file that cannot be decoded is logged once.
template <class T>
struct DecodedFiles {
    std::unordered_map<std::string, T*> loaded;
    std::unordered_set<std::string> failed;

    template <class Decode>
    T* get(const std::string& fullPath, Decode decode) {
        if (auto it = loaded.find(fullPath); it != loaded.end()) return it->second;
        if (failed.count(fullPath)) return nullptr;
        T* item = decode(SDL_RWFromFile(fullPath.c_str(), "rb"));
        if (!item) {
            failed.insert(fullPath);
            log("audio: cannot decode %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        loaded.emplace(fullPath, item);
        return item;
    }

    // The item, no longer held here (null when none); a failed file may be tried again.
    T* take(const std::string& fullPath) {
        failed.erase(fullPath);
        auto it = loaded.find(fullPath);
        if (it == loaded.end()) return nullptr;
        T* item = it->second;
        loaded.erase(it);
        return item;
    }
};

class MixerAudioBackend final : public AudioBackend {
public:
    MixerAudioBackend() : channelIds_(kVoices, 0) {
        Mix_AllocateChannels(kVoices);
        Mix_QuerySpec(&frequency_, &format_, &channels_);
    }

    ~MixerAudioBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : chunks_.loaded) Mix_FreeChunk(chunk);
        for (auto& [key, pitched] : pitched_) Mix_FreeChunk(pitched.chunk);
        for (auto& [path, tune] : tunes_.loaded) Mix_FreeMusic(tune);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioEngine::Backend kind() const override { return AudioEngine::Backend::Device; }

    bool preloadEffect(const std::string& fullPath) override { return chunk(fullPath) != nullptr; }

    void unloadEffect(const std::string& fullPath) override {
        // Freeing a chunk halts the voices playing it.
        if (Mix_Chunk* chunk = chunks_.take(fullPath)) Mix_FreeChunk(chunk);
        std::erase_if(pitched_, [&](auto& entry) {
            if (entry.second.source != fullPath) return false;
            Mix_FreeChunk(entry.second.chunk);
            return true;
        });
    }

    bool playEffect(int id, const std::string& fullPath, const EffectSettings& settings) override {
        Mix_Chunk* sound = pitchedChunk(fullPath, settings.pitch);
        if (!sound) return false;
        int voice = freeVoice();
        if (voice < 0) return false;
        Mix_Volume(voice, mixVolume(settings.volume));
        float pan = settings.pan;
        Mix_SetPanning(voice, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan))),
                       static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan))));
        if (Mix_PlayChannel(voice, sound, settings.loop ? -1 : 0) < 0) return false;
        channelIds_[voice] = id;
        return true;
    }

    void stopEffect(int id) override {
        int voice = voiceOf(id);
        if (voice < 0) return;
        Mix_HaltChannel(voice);
        channelIds_[voice] = 0;
    }
    void pauseEffect(int id) override {
        if (int voice = voiceOf(id); voice >= 0) Mix_Pause(voice);
    }
    void resumeEffect(int id) override {
        if (int voice = voiceOf(id); voice >= 0) Mix_Resume(voice);
    }
    bool isEffectActive(int id) const override {
        int voice = voiceOf(id);
        return voice >= 0 && Mix_Playing(voice);
    }
    void setEffectVolume(int id, float volume) override {
        if (int voice = voiceOf(id); voice >= 0) Mix_Volume(voice, mixVolume(volume));
    }

    bool playMusic(const std::string& fullPath, bool loop) override {
        Mix_Music* music = tune(fullPath);
        if (!music) return false;
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            log("audio: cannot play %s: %s", fullPath.c_str(), Mix_GetError());
            return false;
        }
        currentTune_ = fullPath;
        return true;
    }
    void stopMusic(bool releaseData) override {
        Mix_HaltMusic();
        if (!releaseData) return;
        if (Mix_Music* music = tunes_.take(currentTune_)) Mix_FreeMusic(music);
    }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    bool hasMusicEnded() const override { return !Mix_PlayingMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }

private:
    struct Pitched {
        std::string source;
        std::vector<Sint16> samples;  // owned here; the chunk only points at them
        Mix_Chunk* chunk = nullptr;
    };

    Mix_Chunk* chunk(const std::string& fullPath) {
        return chunks_.get(fullPath, [](SDL_RWops* file) { return Mix_LoadWAV_RW(file, 1); });
    }

    Mix_Chunk* pitchedChunk(const std::string& fullPath, float pitch) {
        Mix_Chunk* base = chunk(fullPath);
        int hundredths = static_cast<int>(std::lround(pitch * 100));
        // The device was opened for 16-bit samples; anything else plays as recorded.
        if (!base || hundredths == 100 || SDL_AUDIO_BITSIZE(format_) != 16) return base;
        std::string key = fullPath + '|' + std::to_string(hundredths);
        if (auto it = pitched_.find(key); it != pitched_.end()) return it->second.chunk;
        Pitched pitched;
        pitched.source = fullPath;
        pitched.samples = resample(*base, hundredths / 100.0f, channels_);
        if (pitched.samples.empty()) return base;
        pitched.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pitched.samples.data()),
                                          static_cast<Uint32>(pitched.samples.size() * sizeof(Sint16)));
        if (!pitched.chunk) return base;
        return pitched_.emplace(key, std::move(pitched)).first->second.chunk;
    }

    Mix_Music* tune(const std::string& fullPath) {
        return tunes_.get(fullPath, [](SDL_RWops* file) { return Mix_LoadMUS_RW(file, 1); });
    }

    // A silent voice, or else the one that started longest ago.
    int freeVoice() {
        for (int voice = 0; voice < kVoices; ++voice)
            if (!Mix_Playing(voice)) return voice;
        int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) Mix_HaltChannel(oldest);
        return oldest;
    }

    int voiceOf(int id) const {
        auto it = std::find(channelIds_.begin(), channelIds_.end(), id);
        return it == channelIds_.end() ? -1 : static_cast<int>(it - channelIds_.begin());
    }

    std::vector<int> channelIds_;  // per voice, the id it was last started with (0: none)
    DecodedFiles<Mix_Chunk> chunks_;
    std::unordered_map<std::string, Pitched> pitched_;  // keyed "path|hundredths"
    DecodedFiles<Mix_Music> tunes_;
    std::string currentTune_;
    int frequency_ = 0, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
};

} // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Decoders are found by content; a codec that fails to load only costs its format.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    return std::make_unique<MixerAudioBackend>();
}

} // namespace ve

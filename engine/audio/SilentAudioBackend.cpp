// The output for headless runs: nothing is decoded or heard and the audio
// system is never touched. Without a clock, a looped effect lasts until it is
// stopped and any other effect is over as soon as it starts; a tune lasts
// until it is stopped.
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace ve {
namespace {

class SilentAudioBackend final : public AudioBackend {
public:
    AudioEngine::Backend kind() const override { return AudioEngine::Backend::Silent; }

    bool preloadEffect(const std::string&) override { return true; }
    void unloadEffect(const std::string& fullPath) override {
        std::erase_if(loops_, [&](const auto& loop) { return loop.second == fullPath; });
    }
    bool playEffect(int id, const std::string& fullPath, const EffectSettings& settings) override {
        if (settings.loop) loops_[id] = fullPath;
        return true;
    }
    void stopEffect(int id) override { loops_.erase(id); }
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    bool isEffectActive(int id) const override { return loops_.count(id) != 0; }
    void setEffectVolume(int, float) override {}

    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic(bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool hasMusicEnded() const override { return false; }
    void setMusicVolume(float) override {}

private:
    std::unordered_map<int, std::string> loops_;  // id → file
};

} // namespace

std::unique_ptr<AudioBackend> makeSilentAudioBackend() { return std::make_unique<SilentAudioBackend>(); }

} // namespace ve

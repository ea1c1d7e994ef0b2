// The audio engine as callers see it: ids, pause and playing states, volumes,
// the application leaving and returning, missing files, and the choice of
// output (a headless run never opens the audio system).
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioRecord.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "support/ServiceFixture.h"

namespace fs = std::filesystem;
using ve::AudioEngine;
using State = AudioEngine::EffectState;

namespace {

// A mono 16-bit WAV of `seconds` of a 440 Hz tone.
void writeWav(const fs::path& path, float seconds) {
    const int rate = 22050;
    // For 0.1 s this gives 22050 * 0.1 = 2205 samples, which is 4410 bytes of data and a RIFF size
    // of 36 + 4410 = 4446.
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    fs::create_directories(path.parent_path());
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 36 bytes of remaining header plus two
    // bytes per sample.
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second (rate
    // * 2), bytes per sample frame (2) and bits per sample (16). These fields must agree with each
    // other and with the samples written below.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    // The peak of 8000 stays well inside the 16-bit range, so the cast cannot overflow.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// Fresh engine services on the silent output, with a few sounds of our own
// as the only resources.
class AudioEngineTest : public velvo_test::EngineServicesTest {
protected:
    // With the temporary folder as the only root, "MP3/tick.mp3" resolves to the file written by
    // SetUp(). The silent output is the starting point; tests that need another one switch to it
    // themselves.
    velvo_test::ServiceOptions serviceOptions() const override {
        velvo_test::ServiceOptions options;
        options.resourceRoots = {folder.string()};
        options.audio = AudioEngine::Backend::Silent;
        return options;
    }
    // The files are written before the base class starts the services, so the engine comes up with
    // its sounds already in place.
    void SetUp() override {
        // Placeholder sounds are WAV data under ".mp3" names.
        writeWav(folder / "MP3" / "tick.mp3", 0.1f);
        writeWav(folder / "MP3" / "hum.mp3", 0.1f);
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the services start. The test on the device output uses this file, because only
        // real decoding can find it unusable.
        std::ofstream(folder / "MP3" / "broken.mp3") << "not a sound at all";
        velvo_test::EngineServicesTest::SetUp();
    }
    // The instance is looked up on each call and must not be kept in a reference: several tests
    // destroy the engine, and the next call here then reaches the new one.
    AudioEngine& audio() { return *AudioEngine::getInstance(); }

    velvo_test::TempFolder sounds;
    // This is computed from `sounds`, so it must stay declared after it; members are built in
    // order of declaration.
    const fs::path folder = fs::path(sounds.path()).parent_path();
};

// Each case sets the environment, picks an output and then makes every kind of call that could
// open a device: preload, effect, music, pause and resume. SDL's audio subsystem must still be
// closed afterwards, so a test run needs no sound card.
TEST_F(AudioEngineTest, HeadlessChoicesNeverTouchTheAudioSystem) {
    struct Case {
        const char* name;
        AudioEngine::Backend wanted;
        const char* env;  // VELVO_AUDIO, null = unset
        AudioEngine::Backend used;
    };
    const Case cases[] = {
        {"asked for silence", AudioEngine::Backend::Silent, nullptr, AudioEngine::Backend::Silent},
        {"silence wins over a device in the environment", AudioEngine::Backend::Silent, "device",
         AudioEngine::Backend::Silent},
        {"automatic with VELVO_AUDIO=silent", AudioEngine::Backend::Automatic, "silent", AudioEngine::Backend::Silent},
        {"recording wins over a device in the environment", AudioEngine::Backend::Recording, "device",
         AudioEngine::Backend::Recording},
    };
    // If audio were already open, the checks inside the loop would fail for a reason that has
    // nothing to do with the case, so the test stops here.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "another test left the audio system open";
    for (const Case& c : cases) {
        if (c.env) setenv("VELVO_AUDIO", c.env, 1);
        else unsetenv("VELVO_AUDIO");
        // The old engine goes away after the variable is set, so the output for this case is
        // chosen under this case's environment and not carried over from the case before.
        AudioEngine::destroyInstance();
        AudioEngine::setBackend(c.wanted);
        EXPECT_EQ(audio().getBackend(), c.used) << c.name;
        // A record exists exactly when the recording output is in use; the other outputs answer
        // null.
        EXPECT_EQ(audio().getRecord() != nullptr, c.used == AudioEngine::Backend::Recording) << c.name;
        audio().preloadEffect("MP3/tick.mp3");
        audio().playEffect("MP3/tick.mp3", true, 1.5f, -0.5f, 0.5f);
        audio().playBackgroundMusic("MP3/hum.mp3", true);
        audio().pauseAll();
        audio().resumeAll();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.name;
    }
    // The environment belongs to the whole process, so the variable must not reach the tests that
    // run after this one.
    unsetenv("VELVO_AUDIO");
}

TEST_F(AudioEngineTest, EffectIdsAndStates) {
    // The looped effect is the one to steer through states: on the silent output it has no end of
    // its own, while the one-shot below is over as soon as it starts.
    int loop = audio().playEffect("MP3/tick.mp3", true);
    int once = audio().playEffect("MP3/tick.mp3", false);
    ASSERT_GT(loop, 0);
    ASSERT_GT(once, 0);
    EXPECT_NE(loop, once);
    EXPECT_EQ(audio().getEffectState(once), State::Stopped) << "without a clock a one-shot is over at once";

    struct Step {
        const char* name;
        std::function<void()> act;
        State expected;
    };
    // The steps form one history of the same id, so their order matters: each expected state
    // builds on the step before. Pausing twice must need only one resume, an id that was not
    // handed out here must leave the loop alone, and a stopped effect must not come back through
    // resume.
    const Step steps[] = {
        {"started looped", [] {}, State::Playing},
        {"paused", [&] { audio().pauseEffect(loop); }, State::Paused},
        {"paused twice", [&] { audio().pauseEffect(loop); }, State::Paused},
        {"resumed", [&] { audio().resumeEffect(loop); }, State::Playing},
        {"all paused", [&] { audio().pauseAllEffects(); }, State::Paused},
        {"all resumed", [&] { audio().resumeAllEffects(); }, State::Playing},
        {"another id stopped", [&] { audio().stopEffect(loop + 100); }, State::Playing},
        {"stopped", [&] { audio().stopEffect(loop); }, State::Stopped},
        {"resumed after stop", [&] { audio().resumeEffect(loop); }, State::Stopped},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(audio().getEffectState(loop), s.expected) << s.name;
    }
}

TEST_F(AudioEngineTest, StopAllAndUnloadEndLoops) {
    // Two loops from different files tell the two ways of stopping apart: unloading ends only the
    // effects of its own file, and stopAllEffects() ends the one that is left.
    int a = audio().playEffect("MP3/tick.mp3", true);
    int b = audio().playEffect("MP3/hum.mp3", true);
    audio().unloadEffect("MP3/tick.mp3");
    EXPECT_EQ(audio().getEffectState(a), State::Stopped) << "unloading a file stops its effects";
    EXPECT_EQ(audio().getEffectState(b), State::Playing) << "and only those";
    audio().stopAllEffects();
    EXPECT_EQ(audio().getEffectState(b), State::Stopped);
}

TEST_F(AudioEngineTest, MutedPlaysStillCount) {
    // Volume 0 is the player's switch turned off: sounds keep their ids and
    // states so that turning it on again is heard at once.
    audio().setEffectsVolume(0);
    audio().setBackgroundMusicVolume(0);
    // The last argument is the effect's own gain, so this play is silent twice over: gain 0 times
    // effects volume 0. It must still get a valid id and count as playing.
    int id = audio().playEffect("MP3/tick.mp3", true, 1, 0, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(audio().getEffectState(id), State::Playing);
    audio().playBackgroundMusic("MP3/hum.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, UnusableFilesGiveNoIdAndAreLoggedOnce) {
    std::vector<std::string> lines;
    ve::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Three rounds of play and preload make six requests for the same missing file, and the engine
    // may write one line for all of them. Playing and preloading must therefore share what they
    // remember about failed files.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio().playEffect("MP3/no_such_sound.mp3"), AudioEngine::kInvalidEffectId);
        audio().preloadEffect("MP3/no_such_sound.mp3");
    }
    EXPECT_EQ(audio().playEffect(""), AudioEngine::kInvalidEffectId);
    audio().playBackgroundMusic("MP3/no_such_tune.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Lines are counted by the name they mention, not in total, so a line about something else,
    // such as the empty name above, does not disturb the result.
    auto mentions = [&](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_EQ(mentions("no_such_sound"), 1);
    EXPECT_EQ(mentions("no_such_tune"), 1);
}

TEST_F(AudioEngineTest, MusicStateThroughPlayPauseResumeStop) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool playing;
    };
    // As with the effects, the steps run in order on one engine. Paused music does not count as
    // playing, but muted music does. Resume continues only what was paused: it starts nothing
    // before the first play or after a stop. A missing tune is turned down before the current one
    // is touched, so the music goes on. After its data is released, the same tune can be played
    // again.
    const Step steps[] = {
        {"nothing played yet", [] {}, false},
        {"pause before any play", [&] { audio().pauseBackgroundMusic(); }, false},
        {"resume before any play", [&] { audio().resumeBackgroundMusic(); }, false},
        {"played looped", [&] { audio().playBackgroundMusic("MP3/hum.mp3", true); }, true},
        {"paused", [&] { audio().pauseBackgroundMusic(); }, false},
        {"resumed", [&] { audio().resumeBackgroundMusic(); }, true},
        {"resumed twice", [&] { audio().resumeBackgroundMusic(); }, true},
        {"muted", [&] { audio().setBackgroundMusicVolume(0); }, true},
        {"stopped, data kept", [&] { audio().stopBackgroundMusic(); }, false},
        {"resume after stop", [&] { audio().resumeBackgroundMusic(); }, false},
        {"played once", [&] { audio().playBackgroundMusic("MP3/hum.mp3", false); }, true},
        {"a missing tune replaces nothing", [&] { audio().playBackgroundMusic("MP3/gone.mp3", true); }, true},
        {"stopped, data released", [&] { audio().stopBackgroundMusic(true); }, false},
        {"played again after release", [&] { audio().playBackgroundMusic("MP3/hum.mp3", true); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), s.playing) << s.name;
    }
}

TEST_F(AudioEngineTest, VolumesClampToTheUnitRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN needs its own case, because every comparison with it is false and a plain clamp may let
    // it through; it has to come out as 0. The expected values are exact in binary, so the checks
    // below can use plain equality.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}, {nan, 0.0f}};
    for (auto [in, out] : cases) {
        audio().setEffectsVolume(in);
        audio().setBackgroundMusicVolume(in);
        EXPECT_EQ(audio().getEffectsVolume(), out) << in;
        EXPECT_EQ(audio().getBackgroundMusicVolume(), out) << in;
    }
}

// Each case leaves the application with pauseAll(), comes back with resumeAll() and checks that
// only sounds the game itself wanted to hear return. In the third case the music is sounding when
// the application leaves, the game pauses it meanwhile, and it must stay paused on return.
TEST_F(AudioEngineTest, LeavingAndReturningRestoresExactlyWhatWasSounding) {
    struct Case {
        const char* name;
        bool gamePausedMusicBefore, gamePausedEffectBefore, gamePausesWhileAway;
        bool musicAfter;
        State effectAfter;
    };
    const Case cases[] = {
        {"everything sounding", false, false, false, true, State::Playing},
        {"the game had paused them", true, true, false, false, State::Paused},
        {"the game paused them while away", false, false, true, false, State::Paused},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that neither sounds nor pauses are left from the case
        // before.
        AudioEngine::destroyInstance();
        audio().playBackgroundMusic("MP3/hum.mp3", true);
        // This effect is the control: it plays the same file as `id` but is never paused by the
        // game, so it must sound again in every case.
        int other = audio().playEffect("MP3/tick.mp3", true);
        int id = audio().playEffect("MP3/tick.mp3", true);
        if (c.gamePausedMusicBefore) audio().pauseBackgroundMusic();
        if (c.gamePausedEffectBefore) audio().pauseEffect(id);

        audio().pauseAll();
        // Leaving may be reported twice. The second call finds everything paused already and must
        // not take that for the game's own pauses, or resumeAll() would leave the sounds silent.
        audio().pauseAll();
        EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << c.name;
        EXPECT_EQ(audio().getEffectState(id), State::Paused) << c.name;
        EXPECT_EQ(audio().getEffectState(other), State::Paused) << c.name;
        if (c.gamePausesWhileAway) {
            // Both are paused already, so the states do not change here, but the request has to be
            // remembered: it cancels the return that resumeAll() would otherwise bring.
            audio().pauseBackgroundMusic();
            audio().pauseEffect(id);
        }
        audio().resumeAll();

        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.musicAfter) << c.name;
        EXPECT_EQ(audio().getEffectState(id), c.effectAfter) << c.name;
        EXPECT_EQ(audio().getEffectState(other), State::Playing) << c.name;
    }
}

TEST_F(AudioEngineTest, SwitchingOutputStopsSoundsAndKeepsVolumes) {
    audio().setEffectsVolume(0.5f);
    audio().setBackgroundMusicVolume(0.25f);
    int id = audio().playEffect("MP3/tick.mp3", true);
    audio().playBackgroundMusic("MP3/hum.mp3", true);
    // The fixture already uses the silent output, so this also shows that choosing the same output
    // again counts as a switch: the old ids read as stopped, while both volumes carry over.
    AudioEngine::setBackend(AudioEngine::Backend::Silent);
    EXPECT_EQ(audio().getEffectState(id), State::Stopped);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.25f);
}

// The recording output hears what reached the output, in order, with the
// resolved file and the settings, and keeps the silent output's states.
TEST_F(AudioEngineTest, RecordingOutputWritesDownEveryCallInOrder) {
    AudioEngine::setBackend(AudioEngine::Backend::Recording);
    ve::AudioRecord* record = audio().getRecord();
    ASSERT_NE(record, nullptr);
    // Starts from an empty record, so that the events below can be matched one by one from index
    // 0.
    record->clear();
    const std::string tick = (folder / "MP3" / "tick.mp3").string();
    const std::string hum = (folder / "MP3" / "hum.mp3").string();
    ve::setLogSink([](const std::string&) {});  // the missing file below is expected

    // Nothing is sounding yet, so this reaches the output only as a factor in later plays; the
    // expected list has no event for it.
    audio().setEffectsVolume(0.5f);
    audio().preloadEffect("MP3/tick.mp3");
    const int once = audio().playEffect("MP3/tick.mp3", false, 3.0f, -0.25f, 0.5f);
    const int loop = audio().playEffect("MP3/hum.mp3", true);
    EXPECT_EQ(audio().playEffect("MP3/no_such_sound.mp3"), AudioEngine::kInvalidEffectId);
    EXPECT_EQ(audio().getEffectState(once), State::Stopped) << "a one-shot is over at once, as when silent";
    EXPECT_EQ(audio().getEffectState(loop), State::Playing);
    audio().pauseEffect(loop);
    // The loop is paused but still alive, so it gets a volume event with gain 1 * volume 1 = 1.
    // The one-shot is already over and gets none.
    audio().setEffectsVolume(1.0f);
    audio().stopEffect(loop);
    // Unlike the effects volume, this is passed on even with no music playing, and the tune
    // started next carries 0.25 as well.
    audio().setBackgroundMusicVolume(0.25f);
    audio().playBackgroundMusic("MP3/hum.mp3", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "a tune lasts until stopped, as when silent";
    audio().stopBackgroundMusic();

    using Kind = ve::AudioEvent::Kind;
    // For kinds of event that have no use for a field, the expected values are the defaults: id 0,
    // no path, no loop, pitch 1, pan 0 and volume 1.
    struct Expected {
        Kind kind;
        int id;
        std::string path;
        bool loop;
        float pitch, pan, volume;
    };
    // In the first play the pitch 3 is cut to 2 and the volume is gain 0.5 * effects volume 0.5 =
    // 0.25. The looped play has the default gain 1, hence 1 * 0.5 = 0.5. A preload carries no
    // volume of its own and keeps 1, whatever the effects volume is.
    const Expected expected[] = {
        {Kind::PreloadEffect, 0, tick, false, 1, 0, 1},
        {Kind::PlayEffect, once, tick, false, 2.0f, -0.25f, 0.25f},  // pitch clamped; gain × effects volume
        {Kind::PlayEffect, loop, hum, true, 1, 0, 0.5f},
        {Kind::PauseEffect, loop, "", false, 1, 0, 1},
        {Kind::EffectVolume, loop, "", false, 1, 0, 1.0f},
        {Kind::StopEffect, loop, "", false, 1, 0, 1},
        {Kind::MusicVolume, 0, "", false, 1, 0, 0.25f},
        {Kind::PlayMusic, 0, hum, false, 1, 0, 0.25f},
        {Kind::StopMusic, 0, "", false, 1, 0, 1},
    };
    const std::vector<ve::AudioEvent>& heard = record->events();
    // This must stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(heard.size(), std::size(expected)) << "the missing file never reaches the output";
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Expected& e = expected[i];
        // Compared as integers so that a failure prints readable numbers.
        EXPECT_EQ(int(heard[i].kind), int(e.kind)) << "event " << i;
        EXPECT_EQ(heard[i].id, e.id) << "event " << i;
        EXPECT_EQ(heard[i].path, e.path) << "event " << i;
        EXPECT_EQ(heard[i].loop, e.loop) << "event " << i;
        EXPECT_FLOAT_EQ(heard[i].pitch, e.pitch) << "event " << i;
        EXPECT_FLOAT_EQ(heard[i].pan, e.pan) << "event " << i;
        EXPECT_FLOAT_EQ(heard[i].volume, e.volume) << "event " << i;
    }
    EXPECT_EQ(record->effectsPlayed(), (std::vector<std::string>{tick, hum}));
    EXPECT_EQ(record->musicPlayed(), std::vector<std::string>{hum});
    EXPECT_EQ(record->count(Kind::PlayEffect), 2u);
    // The record still knows the file of an effect that was stopped long before; an id it has not
    // seen gives an empty path.
    EXPECT_EQ(record->pathOf(loop), hum);
    EXPECT_EQ(record->pathOf(loop + 100), "");

    AudioEngine::setBackend(AudioEngine::Backend::Silent);
    EXPECT_EQ(audio().getRecord(), nullptr) << "only the recording output keeps a record";
}

// The real output on SDL's dummy driver, which plays in real time without a
// sound card: decoding by content, voices, sounds that end by themselves.
TEST_F(AudioEngineTest, DeviceOutputOnTheDummyDriver) {
    // SDL picks its driver when audio is initialised, so the variable has to be set before the
    // engine opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::destroyInstance();
    AudioEngine::setBackend(AudioEngine::Backend::Device);
    // When the device cannot be opened, the engine reports another output in its place. That says
    // nothing about the code under test, so the test is skipped, after putting the environment
    // back.
    if (audio().getBackend() != AudioEngine::Backend::Device) {
        unsetenv("SDL_AUDIODRIVER");
        GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    std::vector<std::string> lines;
    ve::setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(audio().playEffect("MP3/broken.mp3"), AudioEngine::kInvalidEffectId);
    EXPECT_EQ(audio().playEffect("MP3/broken.mp3"), AudioEngine::kInvalidEffectId);
    EXPECT_EQ(lines.size(), 1u) << "an undecodable file is logged once";

    // The arguments after the loop flag are pitch, pan and gain. Double pitch halves the 0.1 s
    // tone, and half pitch stretches one round of the loop to 0.2 s.
    int once = audio().playEffect("MP3/tick.mp3", false, 2.0f, 0.75f, 1.0f);
    int loop = audio().playEffect("MP3/hum.mp3", true, 0.5f, -1.0f, 0.5f);
    ASSERT_GT(once, 0);
    ASSERT_GT(loop, 0);
    EXPECT_EQ(audio().getEffectState(once), State::Playing);
    audio().playBackgroundMusic("MP3/hum.mp3", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseEffect(loop);
    EXPECT_EQ(audio().getEffectState(loop), State::Paused);
    audio().resumeEffect(loop);

    // 0.1 s of sound (0.05 s at double pitch) ends by itself; the looped one
    // is still sounding then.
    EXPECT_TRUE(velvo_test::waitUntil([&] { return audio().getEffectState(once) == State::Stopped; }))
        << "a one-shot never ended";
    EXPECT_TRUE(velvo_test::waitUntil([&] { return !audio().isBackgroundMusicPlaying(); }))
        << "a tune played once never ended by itself";
    EXPECT_EQ(audio().getEffectState(loop), State::Playing);

    // Every voice busy: the newest effect plays and one older one gives way.
    std::vector<int> ids{loop};
    // With the loop from above this makes 41 effects. They are all looped, so none ends by itself
    // and each stopped one must have given up its voice: 41 - 32 = 9.
    for (int i = 0; i < 40; ++i) ids.push_back(audio().playEffect("MP3/tick.mp3", true));
    int stopped = 0;
    for (int id : ids) {
        ASSERT_GT(id, 0);
        // The comparison adds 1 for a stopped effect and 0 for one that still sounds.
        stopped += audio().getEffectState(id) == State::Stopped;
    }
    EXPECT_EQ(audio().getEffectState(ids.back()), State::Playing);
    EXPECT_EQ(stopped, static_cast<int>(ids.size()) - 32) << "32 voices";

    AudioEngine::destroyInstance();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "closing the engine closes the audio system";
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace

/*
 * Plays clips through SDL2_mixer by encoding each as a WAV file in memory, which the mixer turns
 * into a chunk that is cached for later plays. Open brings up the audio subsystem and the mixer
 * before it constructs the backend, and the destructor takes them down again. A voice number
 * indexes both the mixer's channels and the list kept here, which must stay the same size. A
 * channel counts as taken until StopVoice, even when its sound has already run out.
 */
#include "engine/audio/detail/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/detail/alsa_messages.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kFirstChannelCount = 16;

// The mixer's state is global to the process, so this flag is too; the destructor clears it, after
// which Open can succeed again.
bool g_deviceOpen = false;

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The clip as a 16-bit mono WAV file in memory; the mixer converts it to the device's format.
std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.SampleCount() * 2);
  const uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
  std::vector<uint8_t> wav;
  wav.reserve(44 + dataBytes);
  auto tag = [&](const char* text) { wav.insert(wav.end(), text, text + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes, so it is the 44 header bytes less 8, plus the
  // data: 882 samples give 1764 data bytes and 1800 here.
  PutLittleEndian(wav, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLittleEndian(wav, 16, 4);  // format chunk size
  PutLittleEndian(wav, 1, 2);   // PCM
  PutLittleEndian(wav, 1, 2);   // mono
  PutLittleEndian(wav, rate, 4);
  PutLittleEndian(wav, rate * 2, 4);  // bytes per second
  PutLittleEndian(wav, 2, 2);         // bytes per frame
  PutLittleEndian(wav, 16, 2);        // bits per sample
  tag("data");
  PutLittleEndian(wav, dataBytes, 4);
  for (float sample : clip.Samples()) {
    // Scaling by 32767 keeps both ends inside 16 bits: 1 gives 32767 and -1 gives -32767.
    auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    PutLittleEndian(wav, static_cast<uint16_t>(value), 2);
  }
  return wav;
}

int MixerVolume(float gain) {
  // With MIX_MAX_VOLUME at 128, a gain of 0.5 gives 64. The clamp also matters because Mix_Volume
  // takes a negative value as a query and sets nothing.
  return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

Result<std::unique_ptr<SdlMixerBackend>> SdlMixerBackend::Open() {
  if (g_deviceOpen) return Error{"Cannot open the audio device: it is already open"};
  // Before SDL looks for a device: a machine without a sound card would otherwise get the
  // ALSA library's account of its search on the console.
  RouteAlsaMessagesToLog();
  bool ownsSubsystem = false;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      return Error{fmt::format("Cannot open the audio device: {}", SDL_GetError())};
    }
    ownsSubsystem = true;
  }
  if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
    // Copied before the subsystem is shut down, which could overwrite the error text.
    std::string why = Mix_GetError();
    if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Error{fmt::format("Cannot open the audio device: {}", why)};
  }
  int channels = Mix_AllocateChannels(kFirstChannelCount);
  g_deviceOpen = true;
  return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(ownsSubsystem, channels));
}

SdlMixerBackend::SdlMixerBackend(bool ownsAudioSubsystem, int channels)
    : _channels(static_cast<size_t>(std::max(channels, 0))),
      _ownsAudioSubsystem(ownsAudioSubsystem)
#ifndef __EMSCRIPTEN__
      ,
      _maker([clips = AudioClips::NotYetMade()](const std::stop_token& stop) {
        for (const auto& clip : clips) {
          // Checked between clips, so closing the device waits at most for the clip being made.
          if (stop.stop_requested()) return;
          (void)clip->Samples();
        }
      })
#endif
{
}

SdlMixerBackend::~SdlMixerBackend() {
#ifndef __EMSCRIPTEN__
  // Joined here and not left to the member's destructor, which would run only after the mixer is
  // closed. Below, channels are halted before their chunks are freed, and chunks are freed before
  // the mixer closes.
  _maker.request_stop();
  if (_maker.joinable()) _maker.join();
#endif
  Mix_HaltChannel(-1);
  for (auto& entry : _chunks) Mix_FreeChunk(entry.second.chunk);
  Mix_CloseAudio();
  if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_deviceOpen = false;
}

// Keyed by the clip's address, not its name, so a clip registered later under the same name gets
// its own chunk. A failure is not cached: the next play tries again.
Mix_Chunk* SdlMixerBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto found = _chunks.find(clip.get()); found != _chunks.end()) return found->second.chunk;
  std::vector<uint8_t> wav = EncodeWav(*clip);
  SDL_RWops* stream = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  // The 1 makes the mixer close the stream, also on failure. The chunk holds its own converted
  // samples, so wav may go when this returns.
  Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
  if (!chunk) {
    Log::Error(fmt::format("Cannot prepare audio clip \"{}\" for the mixer: {}", clip->Name(),
                           Mix_GetError()));
    return nullptr;
  }
  _chunks.emplace(clip.get(), CachedChunk{clip, chunk});
  return chunk;
}

int SdlMixerBackend::FreeChannel() {
  for (size_t i = 0; i < _channels.size(); ++i) {
    if (!_channels[i].taken) return static_cast<int>(i);
  }
  // Doubles the channels, 16 to 32 for example. If the mixer grants no more than there were, the
  // caller gets no voice; otherwise the first new channel is the old size.
  int wanted = std::max(kFirstChannelCount, static_cast<int>(_channels.size()) * 2);
  int made = Mix_AllocateChannels(wanted);
  if (made <= static_cast<int>(_channels.size())) return kNoVoice;
  size_t first = _channels.size();
  _channels.resize(static_cast<size_t>(made));
  return static_cast<int>(first);
}

SdlMixerBackend::Channel* SdlMixerBackend::Taken(int voice) {
  if (voice < 0 || voice >= static_cast<int>(_channels.size())) return nullptr;
  Channel& channel = _channels[static_cast<size_t>(voice)];
  return channel.taken ? &channel : nullptr;
}

int SdlMixerBackend::StartVoice(const std::shared_ptr<const AudioClip>& clip, bool loop,
                                float gain) {
  if (!clip || clip->SampleCount() == 0) return kNoVoice;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return kNoVoice;
  int voice = FreeChannel();
  if (voice == kNoVoice) return kNoVoice;
  // Set before playing, because a channel keeps its volume from the sound it played before.
  Mix_Volume(voice, MixerVolume(gain));
  if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0) {
    Log::Error(fmt::format("Cannot play audio clip \"{}\": {}", clip->Name(), Mix_GetError()));
    return kNoVoice;
  }
  _channels[static_cast<size_t>(voice)] = Channel{true, loop, chunk};
  ++_voiceCount;
  return voice;
}

// A second stop finds the channel no longer taken and does nothing, so the voice count is lowered
// once per voice.
void SdlMixerBackend::StopVoice(int voice) {
  Channel* channel = Taken(voice);
  if (!channel) return;
  Mix_HaltChannel(voice);
  *channel = Channel{};
  --_voiceCount;
}

void SdlMixerBackend::PauseVoice(int voice) {
  if (Taken(voice)) Mix_Pause(voice);
}

void SdlMixerBackend::ResumeVoice(int voice) {
  if (Taken(voice)) Mix_Resume(voice);
}

void SdlMixerBackend::SetVoiceGain(int voice, float gain) {
  if (Taken(voice)) Mix_Volume(voice, MixerVolume(gain));
}

void SdlMixerBackend::SetVoiceLoop(int /*voice*/, bool /*loop*/) {
  // A channel cannot change its loop count while it plays. One that loops and
  // should not any more is halted when its playback ends; one that should loop
  // and does not is started again when its playback comes round (VoiceLooped).
}

// Handles a loop switched on during play: the mixer was told to play once, so at the first wrap
// the chunk is started again with endless looping, and later wraps return early. If that start
// fails, looping stays false and the next wrap tries again.
void SdlMixerBackend::VoiceLooped(int voice) {
  Channel* channel = Taken(voice);
  if (!channel || channel->looping) return;
  Mix_HaltChannel(voice);
  if (Mix_PlayChannel(voice, channel->chunk, -1) >= 0) channel->looping = true;
}

}  // namespace engine

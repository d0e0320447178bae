/*
 * Builds the small world the audio tests run in and gives them typed access to its services. The
 * constructor puts fresh settings and an empty preferences store in place and then calls Restart,
 * which creates the services; the destructor takes the world down first and the two globals after
 * it. The accessors go through each service's Instance(), so they follow the world that is current
 * after a Restart.
 */
#include "audio_test_support.h"

#include "engine/core/node.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween_system.h"
#include "framework/data/data_manager.h"
#include "framework/plinth_settings.h"
#include "framework/time_manager.h"

namespace Plinth::test {

std::shared_ptr<const engine::AudioClip> Clip(std::string_view name, double seconds) {
  return engine::AudioClips::AddSilence(std::string(name), seconds);
}

AudioTest::AudioTest() {
  PlinthSettings::SetInstance(std::make_shared<PlinthSettings>());
  engine::SetPrefsStore(nullptr);
  Restart();
}

AudioTest::~AudioTest() {
  _world.reset();
  PlinthSettings::SetInstance(nullptr);
  engine::SetPrefsStore(nullptr);
}

void AudioTest::Restart() {
  // Assigning a new world directly would construct it while the old one still existed; dropping
  // the old one first keeps the two from overlapping.
  _world.reset();
  _world = std::make_unique<engine::World>();
  _world->GetSystem<engine::TweenSystem>();
  _world->CreateNode("TimeManager").AddComponent<TimeManager>();
  _world->CreateNode("DataManager").AddComponent<DataManager>();
  _world->CreateNode("AudioGroupManager").AddComponent<AudioGroupManager>();
  _world->CreateNode("AudioSettingsManager").AddComponent<AudioSettingsManager>();
  _world->CreateNode("AudioStreamManager").AddComponent<AudioStreamManager>();
}

// A fixed step makes frame counts exact: half a second is 30 frames.
void AudioTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) _world->Step(1.0f / 60.0f);
}

AudioGroupManager& AudioTest::Groups() const {
  return *dynamic_cast<AudioGroupManager*>(AudioGroupManager::Instance());
}

AudioSettingsManager& AudioTest::Master() const {
  return *dynamic_cast<AudioSettingsManager*>(AudioSettingsManager::Instance());
}

AudioStreamManager& AudioTest::Streams() const {
  return *dynamic_cast<AudioStreamManager*>(AudioStreamManager::Instance());
}

AudioSettingsLayer& AudioTest::MasterLayer() const {
  return AudioContainerExtensions::Layer(Master());
}

AudioGroup& AudioTest::Music() const {
  return *dynamic_cast<AudioGroup*>(Groups().MusicGroup());
}

AudioGroup& AudioTest::Default() const {
  return *dynamic_cast<AudioGroup*>(Groups().DefaultGroup());
}

Pool& AudioTest::StreamPool() const {
  return *Streams().StreamPool();
}

AudioStream& Concrete(IAudioStream* stream) {
  auto* concrete = dynamic_cast<AudioStream*>(stream);
  EXPECT_NE(concrete, nullptr);
  return *concrete;
}

}  // namespace Plinth::test

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/result.h"
#include "framework/data/json_client.h"
#include "framework/single_instance.h"

namespace Plinth {

// The JSON service: holds the converter the settings name. It keeps its node alive across
// scene loads.
class JsonManager final : public engine::Component, public SingleInstance<JsonManager> {
 public:
  // The configured client, or null when the settings name none (it keeps its template alive).
  [[nodiscard]] const std::shared_ptr<Plinth::JsonClient>& JsonClient() const {
    return _jsonClient;
  }

  template <class T>
  [[nodiscard]] engine::Result<std::string> Serialize(const T& value) const {
    if (!_jsonClient) return NoClient();
    return _jsonClient->Serialize(value);
  }
  template <class T>
  [[nodiscard]] engine::Result<T> Deserialize(std::string_view json) const {
    if (!_jsonClient) return NoClient();
    return _jsonClient->template Deserialize<T>(json);
  }

  void Awake() override;

 private:
  static engine::Error NoClient();

  std::shared_ptr<Plinth::JsonClient> _jsonClient;
};

}  // namespace Plinth

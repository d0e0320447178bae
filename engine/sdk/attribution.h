#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// The app's link to the install-attribution service, one per API key.
class AttributionClient {
 public:
  explicit AttributionClient(std::string apiKey, int number)
      : _apiKey(std::move(apiKey)), _number(number) {}
  AttributionClient(const AttributionClient&) = delete;
  AttributionClient& operator=(const AttributionClient&) = delete;

  // Records a connect and writes it to the analytics outbox (without the key).
  void Connect();
  [[nodiscard]] int Connects() const { return _connects; }

 private:
  std::string _apiKey;  // identifies the app to the service; written nowhere
  int _number;          // which instance, in order of creation, for the outbox
  int _connects = 0;
};

// Our install-attribution library.
class Attribution {
 public:
  static constexpr size_t kKeyLength = 32;

  // 32 characters, each an uppercase letter A to Z or a digit.
  [[nodiscard]] static bool IsWellFormedKey(std::string_view apiKey);
  // The instance for this key: made on the first request, the same one afterwards. Null for a
  // malformed key.
  [[nodiscard]] static AttributionClient* SharedInstance(std::string_view apiKey);
  // Connects of every instance.
  [[nodiscard]] static int ConnectCount();
  // Forgets every instance (for tests).
  static void ResetForTests();
};

}  // namespace engine

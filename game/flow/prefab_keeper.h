#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/scene/fields.h"

namespace game {

// Keeps the clean-clothes models the finish stacks into its tower (it uses the first).
class PrefabKeeper final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;

  [[nodiscard]] const std::vector<engine::TemplateRef>& CleanClothes() const {
    return cleanClothes;
  }

 private:
  std::vector<engine::TemplateRef> cleanClothes;
};

}  // namespace game

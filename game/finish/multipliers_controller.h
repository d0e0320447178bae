#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/level_settings.h"

namespace game {

// The finish area's multiplier bands, ordered from the x2 band upward. When it starts it
// hands every band a material of its own, so the finish can flash the band reached without
// lighting another band that shared the same source material.
//
// Bands are authored to match the level's thresholds: a band spanning the thresholds a to b
// stands unitClothHeight x MAXClothes x (b - a) high, so the top of the pile lands on the
// band whose multiplier is paid. Nothing applies that rule at run time.
class MultipliersController final : public engine::Component {
 public:
  void Reflect(engine::Fields& f) override;
  void Start() override;

  // Element k is the material of band k, which belongs to multiplier k + 2; empty before start.
  [[nodiscard]] const std::vector<std::shared_ptr<engine::Material>>& MultipliersMaterials() const {
    return _multipliersMaterials;
  }
  [[nodiscard]] float UnitClothHeight() const { return unitClothHeight; }
  [[nodiscard]] LevelSettings* ThisLevelSettings() const { return thisLevelSettings.Get(); }

 private:
  std::vector<engine::Ref<engine::MeshRenderer>> multipliersRenderers;
  engine::Ref<LevelSettings> thisLevelSettings;
  float unitClothHeight = 0.3f;

  std::vector<std::shared_ptr<engine::Material>> _multipliersMaterials;
};

}  // namespace game

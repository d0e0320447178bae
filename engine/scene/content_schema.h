#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace engine {

// A kind of data file read through reflection (a material, a settings file): its name in the
// schema's $defs and how to reflect a fresh object of it.
struct DataFileSchema {
  std::string name;
  std::function<void(Fields&)> reflectFresh;
};

// A JSON Schema (draft 2020-12) of the content files, made from the engine's own reflection:
// the root is a template file (a scene, a level and a template alike); $defs holds one entry per
// registered component type with its stored fields, and one per data file kind given. The text
// is pretty-printed with sorted keys, so it only changes when the reflected types do.
std::string ContentSchema(const std::vector<DataFileSchema>& dataFiles = {});

}  // namespace engine

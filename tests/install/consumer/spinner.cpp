/*
 * Turns the angle by speed times frame time, with speed read from scene data.
 */
#include "spinner.h"

#include "engine/core/time.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"

ENGINE_REGISTER_COMPONENT(Spinner)

void Spinner::Reflect(engine::Fields& fields) {
  fields("speed", speed);
}

void Spinner::Update() {
  angle += speed * GetTime().Delta();
}

#include "engine/core/log.h"

int main() {
  engine::Log::Info("washer: nothing to run yet");
  return 0;
}

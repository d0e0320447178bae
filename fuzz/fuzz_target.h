#pragma once

// Each fuzz target defines this entry point. Under libFuzzer it is called with generated
// inputs; in the ordinary build the replay driver calls it with every saved input.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#pragma once

#include "game/machine/gem.h"

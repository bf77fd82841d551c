#pragma once

// Part of the engine's map detection; not for use outside it.

#include "engine/map_detection.h"

namespace engine {

// Standard mode's decision with its reasons: the keyword that decided, and
// the map keyword nearest the end of the stem when that one lost.
MapTypeDecision explain_standard(QStringView stem);

} // namespace engine

#pragma once

// Material sets: the images of one material, whose stems agree once the map
// word and the resolution and format words are taken away
// (rusty_metal_02_diff_2k and rusty_metal_02_nor_gl_2k are rusty_metal_02).

#include "engine/map_detection.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace engine {

// The name of the set an image belongs to, as written in its stem: the part
// before the word that decided its map type, less the separators and the
// resolution and format words at its end. The whole stem (so cleaned) for a
// bare name that was decided by its siblings; empty when the stem is a map
// word alone ("albedo", "normal_2k").
QString set_name(QStringView stem, const MapTypeDecision& decision);

// The form in which set names are compared: letter case and the separators
// between words do not count (Rusty_Metal and rusty-metal are one set).
QString set_key(QStringView name);

// A stem cleaned of the separators and resolution and format words at its end
// (Rock_2K-JPG -> Rock): the set name of an image named like its set alone.
QString trim_set_name(QStringView text);

// True for a word that says an image's resolution or format, never what it
// is: 1K, 2k, 4096, 2048x2048, jpg, png, exr.
bool is_resolution_or_format_word(QStringView word);

// The resolution a name states, in pixels along a side (2K: 2048, 4096,
// 2048x1024: 2048), the largest where it states several; nothing when it
// states none.
std::optional<int> resolution_of(QStringView text);

} // namespace engine

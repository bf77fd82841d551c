#pragma once

// Reading a folder's images together, as material sets: the detector's state
// for one folder in extended mode. Part of the engine's map detection; not for
// use outside it.

#include "engine/map_detection.h"
#include "engine/map_reading.h"
#include "engine/map_rules.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace engine {

struct MapTypeDetector::Folder
{
    struct Image
    {
        QStringView stem;
        vocabulary::Reading reading;
    };
    std::shared_ptr<const MapVocabulary> vocabulary;
    std::vector<Image> images;
    // Lookups: the pass asks in the order it was given the stems, so the next
    // image is tried first; otherwise a binary search in an index made on the
    // first miss. (A detector is not for use from several threads at once.)
    mutable std::size_t next = 0;
    mutable std::vector<std::size_t> by_stem;

    QList<QString> owned; // the stems, when the detector was given them as texts

    Folder(const std::vector<QStringView>& stems, std::shared_ptr<const MapVocabulary> vocabulary);
    Folder(const QList<QString>& stems, std::shared_ptr<const MapVocabulary> vocabulary);
    const Image* find(QStringView stem) const;
    // The name of the material set of a typed image (see MapTypeDecision::set_name).
    QString set_name(const Image& image) const;

private:
    void read();
    void read_shared_parts();
    void resolve_letters();
    void resolve_bare_names();
    void hold_back_series();
};

} // namespace engine

// Measures extended map detection on the image names of 38 real texture
// libraries, labelled by hand (tests/engine/data/texture_names.tsv), with
// each real folder's images read together as the rename pass reads a variant
// folder. Prints every miss and the three figures: maps given their type,
// maps given a wrong type, and images that are no maps given a type.

#include "engine/map_detection.h"
#include "engine/path.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Labelled
{
    QString name;
    QString label;
};

// Labels that ask for no type.
bool wants_no_type(const QString& label)
{
    return label == u"other" || label == u"not_a_map" || label == u"unknown";
}

} // namespace

class MapDetectionAccuracyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extended_detection_on_real_libraries();
};

void MapDetectionAccuracyTest::extended_detection_on_real_libraries()
{
    QFile file(QStringLiteral(TEXTURE_NAMES_TSV));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QMap<QString, QList<Labelled>> folders;
    int lines = 0;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        folders[fields[0]].append({fields[1], fields[2]});
        ++lines;
    }
    QVERIFY(lines > 2000);

    int maps = 0;
    int right = 0;
    int wrong = 0;
    int no_maps = 0;
    int typed_no_maps = 0;
    QStringList misses;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        QList<QString> stems;
        for (const Labelled& image : *folder)
            stems << engine::stem_of(image.name);
        const engine::MapTypeDetector detector(engine::Detection::Extended, stems);
        for (const Labelled& image : *folder) {
            const std::optional<QString> type = detector.detect(engine::stem_of(image.name));
            const QString got = type.value_or(u"-"_s);
            if (wants_no_type(image.label)) {
                ++no_maps;
                if (type) {
                    ++typed_no_maps;
                    misses << u"  typed %1: %2/%3 -> %4"_s.arg(image.label, folder.key(), image.name, got);
                }
                continue;
            }
            ++maps;
            if (got == image.label) {
                ++right;
            } else if (type) {
                ++wrong;
                misses << u"  WRONG %1: %2/%3 -> %4"_s.arg(image.label, folder.key(), image.name, got);
            } else {
                misses << u"  untyped %1: %2/%3"_s.arg(image.label, folder.key(), image.name);
            }
        }
    }

    const double right_share = 100.0 * right / maps;
    const double wrong_share = 100.0 * wrong / maps;
    const double typed_share = 100.0 * typed_no_maps / no_maps;
    for (const QString& miss : std::as_const(misses))
        qInfo("%s", qPrintable(miss));
    qInfo("labelled maps given the labelled type: %.2f %% (%d of %d)", right_share, right, maps);
    qInfo("labelled maps given a wrong type: %.2f %% (%d of %d)", wrong_share, wrong, maps);
    qInfo("other / not_a_map / unknown images given a type: %.2f %% (%d of %d)", typed_share, typed_no_maps,
          no_maps);
    // 40 of the labelled maps cannot get their type without breaking a rule
    // that protects users: 33 colour maps whose names carry no map word at
    // all (darkWood.jpg, wall_marble.jpg, cloth.png), which stay untouched,
    // and 7 images of a numbered series of one type (Pattern_Alpha_01 to
    // _06), which is no material set. 97.9 % is the most the rules allow.
    QVERIFY2(right_share >= 97.5, "fewer than 97.5 % of the maps get their type");
    QVERIFY2(wrong_share <= 0.3, "more than 0.3 % of the maps get a wrong type");
    QVERIFY2(typed_share <= 0.5, "more than 0.5 % of the images that are no typed maps get a type");
}

QTEST_GUILESS_MAIN(MapDetectionAccuracyTest)
#include "test_map_detection_accuracy.moc"

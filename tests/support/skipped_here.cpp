// The stand-in for a test program whose cases rest on another system's
// behaviour: one case, skipped with the reason its CMakeLists.txt gives.

#include <QTest>

class SkippedHere : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void skipped_on_this_system() { QSKIP(TESSORAN_SKIP_REASON); }
};

QTEST_APPLESS_MAIN(SkippedHere)
#include "skipped_here.moc"

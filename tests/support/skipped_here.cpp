// The stand-in for a test program whose cases rest on another system's
// behaviour: the whole program is skipped with the reason its CMakeLists.txt
// gives.

#include <QTest>

class SkippedHere : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QSKIP(TESSORAN_SKIP_REASON); }
    void skipped_on_this_system() {}
};

QTEST_APPLESS_MAIN(SkippedHere)
#include "skipped_here.moc"

// The state files under faults: a home the user cannot write, a per-user
// folder or file that is read-only, writes that fail, files cut short at
// every byte, and damaged, huge and hostile JSON. Nothing may crash, hang or
// be overwritten; every case ends in the plain negative result or the value
// the file really holds.

#include "state/state_files.h"
#include "tests/faults/fault_support.h"

#include <QTest>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace faults;

Q_DECLARE_METATYPE(faults::Bytes)

namespace {

const Bytes WINDOW = R"({"width": 960, "height": 810, "x": 480, "y": 135})";
const Bytes DISCLAIMER = R"({"disclaimer_acknowledged": true})";

// Runs `body` in a child process as the unprivileged user (when the suite
// is root) and gives its exit status; 255 when the child crashed.
int as_unprivileged(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (running_as_root() && (::setgroups(0, nullptr) != 0 || ::setgid(UNPRIVILEGED_ID) != 0 ||
                                  ::setuid(UNPRIVILEGED_ID) != 0))
            ::_exit(254);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Both readers and both writers, run as the unprivileged user. Bit 1: the
// notice counts as accepted; bit 2: a geometry was read (and it is the
// one in WINDOW).
int read_and_write_as_user()
{
    return as_unprivileged([] {
        int result = 0;
        if (state::has_acknowledged_disclaimer())
            result |= 1;
        if (const auto w = state::load_window_state()) {
            result |= 2;
            if (w->width != 960 || w->height != 810 || w->x != 480 || w->y != 135)
                result |= 64;
        }
        state::store_disclaimer_acknowledged();
        state::save_window_state(1, 2, 3, 4);
        return result;
    });
}

} // namespace

class FaultsStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void home_not_writable();
    void folder_and_files_read_only();
    void write_fails();
    void truncated_at_every_byte();
    void hostile_data();
    void hostile();

private:
    std::unique_ptr<Scratch> m_scratch;
    Bytes m_home;
    Bytes m_dir;
};

void FaultsStateTest::init()
{
    m_scratch = std::make_unique<Scratch>();
    m_home = *m_scratch / "home";
    m_dir = m_home + "/.pellucar_tessoran";
    make(m_scratch->path(), {"home/"});
    give_to_unprivileged(m_scratch->path());
    qputenv("HOME", QByteArray::fromStdString(m_home));
}

void FaultsStateTest::cleanup()
{
    m_scratch.reset();
}

void FaultsStateTest::home_not_writable()
{
    if (running_as_root())
        QCOMPARE(::lchown(m_home.c_str(), 0, 0), 0);
    QCOMPARE(::chmod(m_home.c_str(), 0555), 0);
    QCOMPARE(read_and_write_as_user(), 0);
    ::chmod(m_home.c_str(), 0755);
    QCOMPARE(snapshot(m_home), Snapshot()); // nothing made, and nothing crashed
}

void FaultsStateTest::folder_and_files_read_only()
{
    // Accepted earlier, then the folder and files became read-only: the
    // readers still read them, the writers change nothing.
    make(m_home, {".pellucar_tessoran/"});
    write_file(m_dir + "/disclaimer_state.json", DISCLAIMER);
    write_file(m_dir + "/window_state.json", WINDOW);
    give_to_unprivileged(m_home);
    ::chmod((m_dir + "/window_state.json").c_str(), 0444);
    ::chmod((m_dir + "/disclaimer_state.json").c_str(), 0444);
    ::chmod(m_dir.c_str(), 0555);
    QCOMPARE(read_and_write_as_user(), 1 | 2);
    ::chmod(m_dir.c_str(), 0755);
    QCOMPARE(snapshot(m_dir),
             (Snapshot{{"disclaimer_state.json", "F:" + DISCLAIMER}, {"window_state.json", "F:" + WINDOW}}));

    // A per-user folder the user can write but not read or enter.
    ::chmod(m_dir.c_str(), 0200);
    QCOMPARE(read_and_write_as_user(), 0);
    ::chmod(m_dir.c_str(), 0755);
    QCOMPARE(snapshot(m_dir),
             (Snapshot{{"disclaimer_state.json", "F:" + DISCLAIMER}, {"window_state.json", "F:" + WINDOW}}));
}

void FaultsStateTest::write_fails()
{
    // The device is full: the write fails part-way and nothing is reported.
    if (::access("/dev/full", W_OK) != 0)
        QSKIP("no /dev/full");
    make(m_home, {".pellucar_tessoran/"});
    QCOMPARE(::symlink("/dev/full", (m_dir + "/window_state.json").c_str()), 0);
    QCOMPARE(::symlink("/dev/full", (m_dir + "/disclaimer_state.json").c_str()), 0);
    state::save_window_state(960, 810, 480, 135);
    state::store_disclaimer_acknowledged();
    QCOMPARE(snapshot(m_dir),
             (Snapshot{{"disclaimer_state.json", "L:/dev/full"}, {"window_state.json", "L:/dev/full"}}));
}

void FaultsStateTest::truncated_at_every_byte()
{
    // A write cut short leaves a prefix: every proper prefix reads as nothing.
    make(m_home, {".pellucar_tessoran/"});
    for (std::size_t n = 0; n < WINDOW.size(); ++n) {
        write_file(m_dir + "/window_state.json", WINDOW.substr(0, n));
        QVERIFY2(!state::load_window_state(), WINDOW.substr(0, n).c_str());
    }
    for (std::size_t n = 0; n < DISCLAIMER.size(); ++n) {
        write_file(m_dir + "/disclaimer_state.json", DISCLAIMER.substr(0, n));
        QVERIFY2(!state::has_acknowledged_disclaimer(), DISCLAIMER.substr(0, n).c_str());
    }
    write_file(m_dir + "/window_state.json", WINDOW);
    write_file(m_dir + "/disclaimer_state.json", DISCLAIMER);
    QVERIFY(state::load_window_state().has_value());
    QVERIFY(state::has_acknowledged_disclaimer());
}

void FaultsStateTest::hostile_data()
{
    QTest::addColumn<Bytes>("window");     // content of window_state.json
    QTest::addColumn<qint64>("width");     // 0: no value
    QTest::addColumn<Bytes>("disclaimer"); // content of disclaimer_state.json
    QTest::addColumn<bool>("accepted");

    const Bytes deep(200000, '[');
    QTest::newRow("nested 200000 deep") << deep << qint64(0) << deep << false;
    QTest::newRow("nested 200000 deep, closed")
        << R"({"width": )" + deep + Bytes(200000, ']') + R"(, "height": 5})" << qint64(0)
        << R"({"disclaimer_acknowledged": )" + deep + Bytes(200000, ']') + "}" << false;
    QTest::newRow("16 MB of white space around")
        << Bytes(4 << 20, ' ') + WINDOW + Bytes(4 << 20, '\n') << qint64(960)
        << Bytes(4 << 20, '\t') + DISCLAIMER + Bytes(4 << 20, '\r') << true;
    QTest::newRow("4 MB string") << R"({"width": 7, "height": 7, "pad": ")" + Bytes(4 << 20, 'x') + "\"}"
                                 << qint64(7)
                                 << R"({"disclaimer_acknowledged": ")" + Bytes(4 << 20, 'x') + "\"}" << true;
    Bytes many = "{";
    for (int i = 0; i < 100000; ++i)
        many += "\"width\": " + std::to_string(i + 1) + ", ";
    QTest::newRow("100000 repeats of a key, the last counts")
        << many + R"("height": 1})" << qint64(100000) << many + R"("disclaimer_acknowledged": 0})" << false;
    QTest::newRow("number of 100000 digits")
        << R"({"width": )" + Bytes(100000, '9') + R"(, "height": 2})" << std::numeric_limits<qint64>::max()
        << R"({"disclaimer_acknowledged": 0.)" + Bytes(100000, '0') + "}" << false;
    QTest::newRow("exponent beyond a double") << Bytes(R"({"width": 1e400, "height": 2})") << qint64(0)
                                              << Bytes(R"({"disclaimer_acknowledged": 1e-400})") << false;
    QTest::newRow("NUL byte inside") << Bytes("{\"width\": 5,\0 \"height\": 5}", 26) << qint64(0)
                                     << Bytes("{\"disclaimer_acknowledged\"\0: true}", 34) << false;
    QTest::newRow("escaped NUL and lone surrogate")
        << Bytes(R"({"width\u0000": 9, "height": 9, "width": 4, "x\ud800": 1})") << qint64(4)
        << Bytes(R"({"disclaimer_acknowledged": "\udc80"})") << true;
    QTest::newRow("not UTF-8") << Bytes("{\"width\": 5, \"height\": 5, \"n\": \"\xff\"}") << qint64(0)
                               << Bytes("{\"disclaimer_acknowledged\": \"\xc0\xae\"}") << false;
    QTest::newRow("surrogate encoded in UTF-8")
        << Bytes("{\"width\": 5, \"height\": 5, \"n\": \"\xed\xa0\x80\"}") << qint64(0)
        << Bytes("{\"disclaimer_acknowledged\": \"\xed\xb2\x80\"}") << false;
    QTest::newRow("UTF-16 with its byte-order mark")
        << Bytes("\xff\xfe{\0}\0", 6) << qint64(0) << Bytes("\xff\xfe{\0}\0", 6) << false;
    QTest::newRow("trailing garbage") << WINDOW + "x" << qint64(0) << DISCLAIMER + "}" << false;
    QTest::newRow("two objects") << WINDOW + WINDOW << qint64(0) << DISCLAIMER + DISCLAIMER << false;
    QTest::newRow("non-finite tokens") << Bytes(R"({"width": NaN, "height": 5})") << qint64(0)
                                       << Bytes(R"({"disclaimer_acknowledged": -Infinity})") << true;
    QTest::newRow("top level not an object")
        << Bytes("[960, 810, 480, 135]") << qint64(0) << Bytes("true") << false;
}

void FaultsStateTest::hostile()
{
    QFETCH(Bytes, window);
    QFETCH(qint64, width);
    QFETCH(Bytes, disclaimer);
    QFETCH(bool, accepted);

    make(m_home, {".pellucar_tessoran/"});
    write_file(m_dir + "/window_state.json", window);
    write_file(m_dir + "/disclaimer_state.json", disclaimer);
    const auto w = state::load_window_state();
    QCOMPARE(w ? w->width : 0, width);
    QCOMPARE(state::has_acknowledged_disclaimer(), accepted);

    // Writing replaces whatever was there with the exact bytes.
    state::save_window_state(960, 810, 480, 135);
    state::store_disclaimer_acknowledged();
    QCOMPARE(read_file(m_dir + "/window_state.json"), WINDOW);
    QCOMPARE(read_file(m_dir + "/disclaimer_state.json"), DISCLAIMER);
}

QTEST_GUILESS_MAIN(FaultsStateTest)
#include "test_faults_state.moc"

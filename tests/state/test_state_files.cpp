/*
 * Tests the per-user state files in ~/.pellucar_tessoran: the disclaimer flag, the window geometry
 * and settings.json. init removes the directory, or a plain file standing at its path, so every
 * test starts with neither. The helpers write raw bytes, to build hand-made or damaged files, and
 * read them back for byte-exact comparison with what the writers produce. Data tables pin down how
 * each reader treats every shape of JSON value and every malformed file. Other tests check that
 * writers replace a file fully, leave unrelated files alone and fail without harm when a file or
 * folder blocks the path.
 */
#include "state/state_files.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Built from QDir::homePath() independently of state::, so the paths the module reports are
// checked against a separate derivation.
QString config_dir()
{
    return QDir::homePath() + QStringLiteral("/.pellucar_tessoran");
}

// Missing or unreadable files read as an empty array.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Makes the parent directory and truncates, so longer earlier content never lingers.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// settings.json as the program writes it: one line, members in a fixed order.
QByteArray settings_bytes(bool extended, bool keep, const QStringList& files)
{
    // Backslashes are escaped before quotes; the other order would double the backslash just added
    // before each quote. Example: READ "ME"* becomes "READ \"ME\"*".
    QByteArray list;
    for (const QString& file : files) {
        if (!list.isEmpty())
            list += ", ";
        list += '"' + file.toUtf8().replace("\\", "\\\\").replace("\"", "\\\"") + '"';
    }
    // Members go in the order extended_map_detection, keep_library_files, library_files, separated
    // by ", ", with no trailing newline.
    return QByteArray(R"({"extended_map_detection": )") + (extended ? "true" : "false") +
           R"(, "keep_library_files": )" + (keep ? "true" : "false") + R"(, "library_files": [)" + list +
           "]}";
}

// The bounds that out-of-range window values saturate to.
constexpr qint64 MAX64 = std::numeric_limits<qint64>::max();
constexpr qint64 MIN64 = std::numeric_limits<qint64>::min();

} // namespace

class StateFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void paths();
    void readers_create_the_directory_and_find_nothing();
    void has_acknowledged_disclaimer_data();
    void has_acknowledged_disclaimer();
    void disclaimer_unreadable_places();
    void store_writes_exact_bytes();
    void load_window_state_data();
    void load_window_state();
    void save_writes_exact_bytes_and_reads_back();
    void file_in_place_of_the_directory();
    void extended_detection_setting_data();
    void extended_detection_setting();
    void library_files_setting_data();
    void library_files_setting();
};

void StateFilesTest::init()
{
    // Each test starts without the per-user directory (or a file of its name).
    QFile::remove(config_dir());
    QDir(config_dir()).removeRecursively();
    QVERIFY(!QFileInfo::exists(config_dir()));
}

void StateFilesTest::paths()
{
    QCOMPARE(state::_get_config_dir(), config_dir());
    QCOMPARE(state::config_dir(), config_dir());
    QCOMPARE(state::_get_disclaimer_flag_path(), config_dir() + QStringLiteral("/disclaimer_state.json"));
    QCOMPARE(state::_get_window_state_path(), config_dir() + QStringLiteral("/window_state.json"));
    // Asking for the paths has created the directory, which init had removed.
    QVERIFY(QFileInfo(config_dir()).isDir());
}

void StateFilesTest::readers_create_the_directory_and_find_nothing()
{
    // A reader that finds no file still creates the directory and leaves no file in it.
    QVERIFY(!state::load_window_state().has_value());
    QVERIFY(QFileInfo(config_dir()).isDir());
    // The directory is removed again, so the disclaimer reader is seen to create it on its own.
    QDir(config_dir()).removeRecursively();
    QVERIFY(!state::has_acknowledged_disclaimer());
    QVERIFY(QFileInfo(config_dir()).isDir());
    QCOMPARE(tests::list_tree(config_dir()), QStringList());
}

void StateFilesTest::has_acknowledged_disclaimer_data()
{
    // false, null, any zero, "", [] and {} read as not acknowledged; any other value counts,
    // including -3, NaN, "false", "0" and [0]. A damaged file, a byte-order mark, bytes that are
    // not UTF-8 or a top level that is not an object all read as not acknowledged.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("written form") << QByteArray(R"({"disclaimer_acknowledged": true})") << true;
    QTest::newRow("false") << QByteArray(R"({"disclaimer_acknowledged": false})") << false;
    QTest::newRow("null") << QByteArray(R"({"disclaimer_acknowledged": null})") << false;
    QTest::newRow("member missing") << QByteArray(R"({"other": true})") << false;
    QTest::newRow("empty object") << QByteArray("{}") << false;
    QTest::newRow("zero") << QByteArray(R"({"disclaimer_acknowledged": 0})") << false;
    QTest::newRow("zero real") << QByteArray(R"({"disclaimer_acknowledged": 0.0})") << false;
    QTest::newRow("negative zero") << QByteArray(R"({"disclaimer_acknowledged": -0})") << false;
    // 1e-400 underflows to zero and reads as false, while 1e400 overflows and reads as true.
    QTest::newRow("underflow is zero") << QByteArray(R"({"disclaimer_acknowledged": 1e-400})") << false;
    QTest::newRow("zero with huge exponent") << QByteArray(R"({"disclaimer_acknowledged": 0e999})") << false;
    QTest::newRow("other integer") << QByteArray(R"({"disclaimer_acknowledged": -3})") << true;
    QTest::newRow("small fraction") << QByteArray(R"({"disclaimer_acknowledged": 0.001})") << true;
    QTest::newRow("overflowing real") << QByteArray(R"({"disclaimer_acknowledged": 1e400})") << true;
    QTest::newRow("huge integer") << QByteArray(R"({"disclaimer_acknowledged": 99999999999999999999999})")
                                  << true;
    QTest::newRow("NaN") << QByteArray(R"({"disclaimer_acknowledged": NaN})") << true;
    QTest::newRow("-Infinity") << QByteArray(R"({"disclaimer_acknowledged": -Infinity})") << true;
    QTest::newRow("empty string") << QByteArray(R"({"disclaimer_acknowledged": ""})") << false;
    QTest::newRow("string no") << QByteArray(R"({"disclaimer_acknowledged": "no"})") << true;
    QTest::newRow("string false") << QByteArray(R"({"disclaimer_acknowledged": "false"})") << true;
    QTest::newRow("string 0") << QByteArray(R"({"disclaimer_acknowledged": "0"})") << true;
    QTest::newRow("empty array") << QByteArray(R"({"disclaimer_acknowledged": []})") << false;
    QTest::newRow("array of zero") << QByteArray(R"({"disclaimer_acknowledged": [0]})") << true;
    QTest::newRow("empty nested object") << QByteArray(R"({"disclaimer_acknowledged": {}})") << false;
    QTest::newRow("nested object") << QByteArray(R"({"disclaimer_acknowledged": {"a": null}})") << true;
    // Of duplicate keys the later one decides, in both directions.
    QTest::newRow("later duplicate wins, false")
        << QByteArray(R"({"disclaimer_acknowledged": true, "disclaimer_acknowledged": false})") << false;
    QTest::newRow("later duplicate wins, true")
        << QByteArray(R"({"disclaimer_acknowledged": false, "disclaimer_acknowledged": true})") << true;
    QTest::newRow("escaped key") << QByteArray(R"({"disclaimer\u005facknowledged": true})") << true;
    QTest::newRow("huge number elsewhere")
        << QByteArray(R"({"x": 1e400, "disclaimer_acknowledged": true})") << true;
    QTest::newRow("white space around") << QByteArray(" \r\n\t{\"disclaimer_acknowledged\":true}\n ") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"disclaimer_acknowledged\": true}")
                                     << false;
    // Bytes that are not UTF-8 reject the whole file, even inside an unrelated key.
    QTest::newRow("not UTF-8") << QByteArray("{\"disclaimer_acknowledged\": \"\xFF\"}") << false;
    QTest::newRow("not UTF-8 in another key")
        << QByteArray("{\"\xC3\": 1, \"disclaimer_acknowledged\": true}") << false;
    QTest::newRow("UTF-8 text is fine")
        << QByteArray("{\"n\xC3\xA4me\": 1, \"disclaimer_acknowledged\": true}") << true;
    QTest::newRow("trailing garbage") << QByteArray(R"({"disclaimer_acknowledged": true} x)") << false;
    QTest::newRow("two values") << QByteArray(R"({"disclaimer_acknowledged": true}{})") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"disclaimer_acknowledged": true,})") << false;
    // Leading zeros, plus signs, single quotes, raw tabs in strings, unknown escapes and trailing
    // commas all make the file unreadable. NaN and Infinity, in contrast, are read as numbers.
    QTest::newRow("leading zero") << QByteArray(R"({"disclaimer_acknowledged": 01})") << false;
    QTest::newRow("plus sign") << QByteArray(R"({"disclaimer_acknowledged": +1})") << false;
    QTest::newRow("single quotes") << QByteArray(R"({'disclaimer_acknowledged': true})") << false;
    QTest::newRow("raw control in string") << QByteArray("{\"disclaimer_acknowledged\": \"a\tb\"}") << false;
    QTest::newRow("bad escape") << QByteArray(R"({"disclaimer_acknowledged": "\x"})") << false;
    QTest::newRow("truncated") << QByteArray(R"({"disclaimer_acknowledged": tr)") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("top-level array") << QByteArray(R"([{"disclaimer_acknowledged": true}])") << false;
    QTest::newRow("top-level true") << QByteArray("true") << false;
    QTest::newRow("top-level string") << QByteArray(R"("disclaimer_acknowledged")") << false;
    // 100000 nested arrays must give false like any other unreadable file.
    QTest::newRow("deep nesting") << QByteArray("{\"disclaimer_acknowledged\": " + QByteArray(100000, '[') +
                                                QByteArray(100000, ']') + "}")
                                  << false;
}

void StateFilesTest::has_acknowledged_disclaimer()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    // The file name is written out literally rather than taken from state::, so the name on disk
    // is fixed by this test.
    write_bytes(config_dir() + QStringLiteral("/disclaimer_state.json"), content);
    QCOMPARE(state::has_acknowledged_disclaimer(), accepted);
}

void StateFilesTest::disclaimer_unreadable_places()
{
    // A folder where the file should be.
    QVERIFY(QDir().mkpath(config_dir() + QStringLiteral("/disclaimer_state.json")));
    // A folder at the file's path reads as not acknowledged, and storing leaves the folder where
    // it is.
    QVERIFY(!state::has_acknowledged_disclaimer());
    state::store_disclaimer_acknowledged();
    QVERIFY(QFileInfo(config_dir() + QStringLiteral("/disclaimer_state.json")).isDir());

    // A file without read permission.
    QDir(config_dir()).removeRecursively();
    const QString path = config_dir() + QStringLiteral("/disclaimer_state.json");
    write_bytes(path, QByteArray(R"({"disclaimer_acknowledged": true})"));
    // Only the owner's write permission is left, so opening for reading should fail.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    // When the probe can still read, as with elevated privileges, the case cannot be shown and is
    // skipped.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with privileges that ignore file permissions");
    QVERIFY(!state::has_acknowledged_disclaimer());
}

void StateFilesTest::store_writes_exact_bytes()
{
    const QString path = config_dir() + QStringLiteral("/disclaimer_state.json");
    state::store_disclaimer_acknowledged();
    const QByteArray expected("{\"disclaimer_acknowledged\": true}");
    // The stored form is exactly 33 bytes, with no trailing newline.
    QCOMPARE(expected.size(), 33);
    QCOMPARE(read_bytes(path), expected);
    QVERIFY(state::has_acknowledged_disclaimer());

    // Whatever was there before is replaced, longer content included.
    write_bytes(path,
                QByteArray(R"({"disclaimer_acknowledged": false, "note": "a much longer hand-made file"})"));
    // The stored form is written anew, and the longer hand-made file does not leave a tail behind.
    state::store_disclaimer_acknowledged();
    QCOMPARE(read_bytes(path), expected);
}

void StateFilesTest::load_window_state_data()
{
    QTest::addColumn<QByteArray>("content");     // null: no file
    // A null QByteArray means no file is written; an empty list means load_window_state gives no
    // value, otherwise the order is width, height, x, y.
    QTest::addColumn<QList<qint64>>("expected"); // empty: no value

    using L = QList<qint64>;
    QTest::newRow("no file") << QByteArray() << L{};
    QTest::newRow("written form") << QByteArray(R"({"width": 960, "height": 810, "x": 480, "y": 135})")
                                  << L{960, 810, 480, 135};
    // Reals are truncated and numeric strings parsed; a missing x or y becomes 0.
    QTest::newRow("mixed forms") << QByteArray(R"({"width": 1000.9, "height": "700", "x": -50})")
                                 << L{1000, 700, -50, 0};
    // true reads as 1 and false as 0, which is why a false width is refused like a zero width.
    QTest::newRow("booleans") << QByteArray(R"({"width": true, "height": true})") << L{1, 1, 0, 0};
    QTest::newRow("false width") << QByteArray(R"({"width": false, "height": 5})") << L{};
    // Width and height must be positive; x and y may be negative.
    QTest::newRow("zero width") << QByteArray(R"({"width": 0, "height": 600})") << L{};
    QTest::newRow("negative height") << QByteArray(R"({"width": 10, "height": -1})") << L{};
    QTest::newRow("empty object") << QByteArray("{}") << L{};
    QTest::newRow("only x and y") << QByteArray(R"({"x": 10, "y": 20})") << L{};
    QTest::newRow("null width") << QByteArray(R"({"width": null, "height": 600})") << L{};
    QTest::newRow("array height") << QByteArray(R"({"width": 5, "height": [600]})") << L{};
    QTest::newRow("object y") << QByteArray(R"({"width": 5, "height": 6, "y": {}})") << L{};
    QTest::newRow("exponent") << QByteArray(R"({"width": 8e2, "height": 6E+1})") << L{800, 60, 0, 0};
    QTest::newRow("truncation toward zero")
        << QByteArray(R"({"width": 5, "height": 6, "x": -1.7, "y": -0.5})") << L{5, 6, -1, 0};
    // 0.9 truncates to 0 and is refused as a width.
    QTest::newRow("fraction below one") << QByteArray(R"({"width": 0.9, "height": 6})") << L{};
    // "\t-0\n" gives height 0 and refuses the whole state; the next row shows that surrounding
    // white space, a plus sign and leading zeros are otherwise accepted.
    QTest::newRow("string with sign and spaces")
        << QByteArray(R"({"width": " +42 ", "height": "\t-0\n", "x": "-7"})") << L{};
    QTest::newRow("string with spaces")
        << QByteArray(R"({"width": " +42 ", "height": "\t9\n", "x": "-7", "y": "007"})") << L{42, 9, -7, 7};
    // Strings must hold a whole decimal integer: no fraction, exponent, hex prefix, empty text,
    // lone sign or inner space.
    QTest::newRow("string 12.5") << QByteArray(R"({"width": "12.5", "height": 6})") << L{};
    QTest::newRow("string 1e3") << QByteArray(R"({"width": "1e3", "height": 6})") << L{};
    QTest::newRow("string 0x10") << QByteArray(R"({"width": "0x10", "height": 6})") << L{};
    QTest::newRow("empty string") << QByteArray(R"({"width": "", "height": 6})") << L{};
    QTest::newRow("sign only") << QByteArray(R"({"width": "-", "height": 6})") << L{};
    QTest::newRow("inner space") << QByteArray(R"({"width": "1 2", "height": 6})") << L{};
    // An infinite or NaN value in any of the four members refuses the state, while 1e400 in an
    // unused member is ignored; finite values out of range saturate instead, as the rows below
    // show.
    QTest::newRow("overflowing real") << QByteArray(R"({"width": 5, "height": 6, "x": 1e400})") << L{};
    QTest::newRow("NaN") << QByteArray(R"({"width": NaN, "height": 6})") << L{};
    QTest::newRow("Infinity") << QByteArray(R"({"width": 5, "height": 6, "y": -Infinity})") << L{};
    QTest::newRow("huge number in another member")
        << QByteArray(R"({"width": 5, "height": 6, "note": 1e400})") << L{5, 6, 0, 0};
    // Integers beyond qint64 clamp to the nearest bound: 9223372036854775808 becomes MAX64 and
    // -9223372036854775809 becomes MIN64.
    QTest::newRow("huge integers saturate")
        << QByteArray(R"({"width": 123456789012345678901234567890, "height": 9223372036854775807,)"
                      R"( "x": -9223372036854775809, "y": 9223372036854775808})")
        << L{MAX64, MAX64, MIN64, MAX64};
    // 1e300 clamps to MAX64, -1.5e19 to MIN64, and 1e-400 underflows to 0.
    QTest::newRow("huge reals saturate")
        << QByteArray(R"({"width": 1e300, "height": 6, "x": -1.5e19, "y": 1e-400})") << L{MAX64, 6, MIN64, 0};
    QTest::newRow("huge integer strings saturate")
        << QByteArray(R"({"width": "99999999999999999999", "height": 6, "x": "-99999999999999999999"})")
        << L{MAX64, 6, MIN64, 0};
    QTest::newRow("later duplicate wins")
        << QByteArray(R"({"width": 0, "height": 6, "width": 7})") << L{7, 6, 0, 0};
    QTest::newRow("unicode escapes") << QByteArray(R"({"w\u0069dth": "\u0034", "height": 6})")
                                     << L{4, 6, 0, 0};
    // A byte-order mark makes the file unreadable here too.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF{\"width\": 960, \"height\": 810, \"x\": 480, \"y\": 135}") << L{};
    QTest::newRow("top-level array") << QByteArray(R"([960, 810, 480, 135])") << L{};
    QTest::newRow("top-level null") << QByteArray("null") << L{};
    QTest::newRow("partial write") << QByteArray(R"({"width": 960, "hei)") << L{};
    QTest::newRow("empty file") << QByteArray("") << L{};
}

void StateFilesTest::load_window_state()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, expected);
    if (!content.isNull())
        write_bytes(config_dir() + QStringLiteral("/window_state.json"), content);
    const std::optional<state::WindowState> loaded = state::load_window_state();
    QList<qint64> actual;
    // actual stays empty when nothing loads, matching the table's empty list for no value.
    if (loaded)
        actual = {loaded->width, loaded->height, loaded->x, loaded->y};
    QCOMPARE(actual, expected);
}

void StateFilesTest::save_writes_exact_bytes_and_reads_back()
{
    const QString path = config_dir() + QStringLiteral("/window_state.json");
    state::save_window_state(960, 810, 480, 135);
    // Exactly 49 bytes in a fixed member order; the next save drops the hand-made "extra" member.
    QCOMPARE(read_bytes(path), QByteArray(R"({"width": 960, "height": 810, "x": 480, "y": 135})"));
    QCOMPARE(read_bytes(path).size(), 49);

    write_bytes(path,
                QByteArray(R"({"width": 1, "height": 1, "x": 0, "y": 0, "extra": "hand-made member"})"));
    state::save_window_state(1200, 700, -1280, -40);
    QCOMPARE(read_bytes(path), QByteArray(R"({"width": 1200, "height": 700, "x": -1280, "y": -40})"));
    const std::optional<state::WindowState> loaded = state::load_window_state();
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->width, 1200);
    QCOMPARE(loaded->height, 700);
    QCOMPARE(loaded->x, -1280);
    QCOMPARE(loaded->y, -40);

    // The extremes are written in full digits, so reading them back needs no clamping.
    state::save_window_state(MAX64, 1, MIN64, 0);
    QCOMPARE(read_bytes(path),
             QByteArray(R"({"width": 9223372036854775807, "height": 1, "x": -9223372036854775808, "y": 0})"));
}

void StateFilesTest::file_in_place_of_the_directory()
{
    const QByteArray content("not a directory");
    // A plain file stands where the directory should be.
    write_bytes(config_dir(), content);
    QVERIFY(!state::has_acknowledged_disclaimer());
    QVERIFY(!state::load_window_state().has_value());
    state::store_disclaimer_acknowledged();
    state::save_window_state(960, 810, 480, 135);
    QVERIFY(QFileInfo(config_dir()).isFile());
    // Readers find nothing and writers do not replace the file: its bytes are unchanged and the
    // flag still reads false.
    QCOMPARE(read_bytes(config_dir()), content);
    QVERIFY(!state::has_acknowledged_disclaimer());
}

void StateFilesTest::extended_detection_setting_data()
{
    // Unlike the window table, an empty array here means no file is written.
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("expected");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("ticked") << QByteArray(R"({"extended_map_detection": true})") << true;
    QTest::newRow("unticked") << QByteArray(R"({"extended_map_detection": false})") << false;
    QTest::newRow("not a boolean") << QByteArray(R"({"extended_map_detection": "yes"})") << false;
    QTest::newRow("damaged") << QByteArray(R"({"extended_map_detection": tru)") << false;
    QTest::newRow("other members kept apart")
        << QByteArray(R"({"x": 1, "extended_map_detection": true})") << true;
}

// A studio's own list of the files Cleanup keeps survives the window saving
// its check boxes; a list in another form gives the built-in one.
void StateFilesTest::library_files_setting_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("files");
    // Without a file, keep_library_files is false and the list is the built-in one.
    QTest::newRow("no file") << QByteArray() << false << state::DEFAULT_LIBRARY_FILES;
    QTest::newRow("a studio's list")
        << QByteArray(R"({"keep_library_files": true, "library_files": ["*.spp", "READ \"ME\"*"]})") << true
        << QStringList{u"*.spp"_s, u"READ \"ME\"*"_s};
    // An empty list is kept as empty rather than replaced by the built-in one.
    QTest::newRow("an empty list") << QByteArray(R"({"library_files": []})") << false << QStringList();
    // One entry that is not a text discards the whole list in favour of the built-in one; a keep
    // value that is not a boolean reads as false.
    QTest::newRow("not only texts") << QByteArray(R"({"library_files": ["*.mtlx", 3]})") << false
                                    << state::DEFAULT_LIBRARY_FILES;
    QTest::newRow("not a list") << QByteArray(R"({"keep_library_files": "yes", "library_files": "*.mtlx"})")
                                << false << state::DEFAULT_LIBRARY_FILES;
}

void StateFilesTest::library_files_setting()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keep);
    QFETCH(QStringList, files);
    const QString path = config_dir() + QStringLiteral("/settings.json");
    if (!content.isEmpty())
        write_bytes(path, content);
    const state::Settings loaded = state::load_settings();
    QCOMPARE(loaded.keep_library_files, keep);
    QCOMPARE(loaded.library_files, files);

    // Saving the detection flag rewrites settings.json with the keep flag and list just loaded, so
    // a studio's own list survives.
    state::save_extended_detection(true);
    QCOMPARE(read_bytes(path), settings_bytes(true, keep, files));
    QCOMPARE(state::load_settings().library_files, files);
}

void StateFilesTest::extended_detection_setting()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    const QString path = config_dir() + QStringLiteral("/settings.json");
    if (!content.isEmpty())
        write_bytes(path, content);
    QCOMPARE(state::load_extended_detection(), expected);

    // The flipped value is written with the fallbacks, keep false and the built-in list, since no
    // file or an unreadable one supplied others.
    state::save_extended_detection(!expected);
    QCOMPARE(read_bytes(path), settings_bytes(!expected, false, state::DEFAULT_LIBRARY_FILES));
    QCOMPARE(state::load_extended_detection(), !expected);
    // The two older files are not touched.
    QVERIFY(!QFile::exists(config_dir() + QStringLiteral("/window_state.json")));
    QVERIFY(!QFile::exists(config_dir() + QStringLiteral("/disclaimer_state.json")));
}

QTEST_GUILESS_MAIN(StateFilesTest)
#include "test_state_files.moc"

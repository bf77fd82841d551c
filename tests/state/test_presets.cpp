// Presets: saved, read back, replaced and deleted in presets.json; a damaged
// file is reported with its place, read as no presets and never overwritten.

#include "state/presets.h"
#include "state/state_files.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent directory first and truncates, so shorter bytes fully replace a longer file.
// A failed QVERIFY or QCOMPARE here returns only from this helper, but the test is still marked as
// failed.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare alike.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every member gets a value, so a round trip through presets.json compares all of them. The quotes
// in the category and the backslash in the subcategory exercise escaping in the written JSON.
state::Preset full_preset(const QString& name)
{
    state::Preset p;
    p.name = name;
    p.naming_mode = u"group_existing"_s;
    p.category = u"Wood \"Oak\""_s;
    p.subcategory = u"Planks\\Old"_s;
    p.start_index = u"3"_s;
    p.index_width = u"4"_s;
    p.remove_tokens = u"Tiles, Vol1"_s;
    p.base_tokens_left = u"0"_s;
    p.rename_folders = false;
    p.rename_files = true;
    p.extended_detection = true;
    p.map_names = u"unreal"_s;
    p.keep_library_files = true;
    p.library_files = QStringList{u"LICENSE*"_s, u"*.spp"_s};
    return p;
}

} // namespace

class PresetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void no_file_no_presets();
    void save_and_load_every_value();
    void save_replaces_by_name_and_keeps_order();
    void delete_removes_only_that_preset();
    void partial_preset_leaves_members_out();
    void damaged_files_data();
    void damaged_files();
    void damaged_file_is_never_overwritten();
    void names_data();
    void names();
};

// The removal runs only after home is checked to be this test's own home directory, so each test
// starts without presets.json and no other home is touched.
void PresetsTest::init()
{
    QVERIFY(QDir::homePath().contains(u"home-test_presets"_s));
    QFile::remove(state::presets_path());
}

void PresetsTest::no_file_no_presets()
{
    // A missing file means no presets and no error.
    const state::PresetsRead read = state::load_presets();
    QVERIFY(read.presets.isEmpty());
    QVERIFY(!read.error);
    QVERIFY(state::presets_path().endsWith(u"/.pellucar_tessoran/presets.json"_s));
}

void PresetsTest::save_and_load_every_value()
{
    const state::Preset preset = full_preset(u"Unreal props"_s);
    // save_preset gives std::nullopt on success and an error text otherwise.
    QCOMPARE(state::save_preset(preset), std::nullopt);
    const state::PresetsRead read = state::load_presets();
    QVERIFY2(!read.error, qPrintable(read.error.value_or(QString())));
    QCOMPARE(read.presets.size(), 1);
    QVERIFY(read.presets.front() == preset);
    // The file opens with the format member "tessoran_presets": 1, then "presets" as an object
    // keyed by name, indented by two spaces.
    QVERIFY(
        read_bytes(state::presets_path()).startsWith("{\n  \"tessoran_presets\": 1,\n  \"presets\": {\n"));
}

void PresetsTest::save_replaces_by_name_and_keeps_order()
{
    state::Preset a = full_preset(u"A"_s);
    state::Preset b = full_preset(u"B"_s);
    QCOMPARE(state::save_preset(a), std::nullopt);
    QCOMPARE(state::save_preset(b), std::nullopt);
    a.category = u"Stone"_s;
    // Saving under an existing name replaces that entry in place: "A" stays first although it was
    // saved last.
    QCOMPARE(state::save_preset(a), std::nullopt);
    const state::PresetsRead read = state::load_presets();
    QCOMPARE(read.presets.size(), 2);
    QCOMPARE(read.presets.at(0).name, u"A"_s);
    QCOMPARE(read.presets.at(0).category, std::optional(u"Stone"_s));
    QCOMPARE(read.presets.at(1).name, u"B"_s);
    // find_preset returns a pointer into the given list, and names match case-sensitively, so "b"
    // finds nothing.
    QVERIFY(state::find_preset(read.presets, u"B"_s) == &read.presets.at(1));
    QCOMPARE(state::find_preset(read.presets, u"b"_s), nullptr);
}

void PresetsTest::delete_removes_only_that_preset()
{
    QCOMPARE(state::save_preset(full_preset(u"A"_s)), std::nullopt);
    QCOMPARE(state::save_preset(full_preset(u"B"_s)), std::nullopt);
    QCOMPARE(state::delete_preset(u"A"_s), std::nullopt);
    // Deleting a name that is not there is not an error.
    QCOMPARE(state::delete_preset(u"not there"_s), std::nullopt);
    const state::PresetsRead read = state::load_presets();
    QCOMPARE(read.presets.size(), 1);
    QCOMPARE(read.presets.front().name, u"B"_s);
}

void PresetsTest::partial_preset_leaves_members_out()
{
    // A preset with a single member loads; the members it leaves out stay std::nullopt rather than
    // taking default values.
    write_bytes(state::presets_path(),
                R"({"tessoran_presets": 1, "presets": {"Scheme only": {"map_names": "godot"}}})");
    const state::PresetsRead read = state::load_presets();
    QVERIFY(!read.error);
    QCOMPARE(read.presets.size(), 1);
    QCOMPARE(read.presets.front().map_names, std::optional(u"godot"_s));
    QCOMPARE(read.presets.front().category, std::nullopt);
    QCOMPARE(read.presets.front().extended_detection, std::nullopt);
    QCOMPARE(read.presets.front().library_files, std::nullopt);
}

void PresetsTest::damaged_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The expected text is compared with startsWith after "<path>:", so a row gives "line:column:
    // message" or only its beginning. For example, the unknown-member row stops before the list of
    // members.
    QTest::addColumn<QString>("error"); // after "<path>:"

    QTest::newRow("not JSON") << QByteArray("{\"tessoran_presets\": 1,\n \"presets\": {") << u"2:14: "_s;
    QTest::newRow("no version")
        << QByteArray("{\"presets\": {}}")
        << u"1:1: the member \"tessoran_presets\" is missing: write \"tessoran_presets\": 1"_s;
    // Column 22 is where the value 2 begins: the key with its quotes covers columns 2 to 19, then
    // come ':', a space and the value.
    QTest::newRow("another version") << QByteArray("{\"tessoran_presets\": 2}")
                                     << u"1:22: this program reads version 1 of the presets file; "
                                        u"\"tessoran_presets\" must be 1"_s;
    // Counting the same way, column 59 is the opening quote of "yes". In the rows below, 58 is the
    // digit 3, 43 the key "colour", 61 the number inside the list and 37 the name " P".
    QTest::newRow("a flag as text")
        << QByteArray("{\"tessoran_presets\": 1, \"presets\": {\"P\": {\"rename_files\": \"yes\"}}}")
        << u"1:59: \"rename_files\" is true or false, not a text"_s;
    QTest::newRow("a text as number")
        << QByteArray("{\"tessoran_presets\": 1, \"presets\": {\"P\": {\"start_index\": 3}}}")
        << u"1:58: \"start_index\" is a text in double quotes, not a number"_s;
    QTest::newRow("an unknown member")
        << QByteArray("{\"tessoran_presets\": 1, \"presets\": {\"P\": {\"colour\": \"red\"}}}")
        << u"1:43: unknown member \"colour\" of the preset \"P\"; the members are "_s;
    QTest::newRow("a keep list of numbers")
        << QByteArray("{\"tessoran_presets\": 1, \"presets\": {\"P\": {\"library_files\": [1]}}}")
        << u"1:61: the entries of \"library_files\" are texts in double quotes, not a number"_s;
    QTest::newRow("a name with white space")
        << QByteArray("{\"tessoran_presets\": 1, \"presets\": {\" P\": {}}}")
        << u"1:37: the name ' P' has white space around it"_s;
}

void PresetsTest::damaged_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    write_bytes(state::presets_path(), bytes);
    const state::PresetsRead read = state::load_presets();
    // Any damage gives no presets at all, not the readable part of the file.
    QVERIFY(read.presets.isEmpty());
    QVERIFY(read.error);
    QVERIFY2(read.error->startsWith(state::presets_path() + u':' + error), qPrintable(*read.error));
}

void PresetsTest::damaged_file_is_never_overwritten()
{
    // The trailing comma and the missing closing brace make the file unreadable, although "Mine"
    // is visible in it.
    const QByteArray damaged = "{\"tessoran_presets\": 1, \"presets\": {\"Mine\": {\"category\": \"Wood\"},}";
    write_bytes(state::presets_path(), damaged);
    const std::optional<QString> saved = state::save_preset(full_preset(u"New"_s));
    QVERIFY(saved);
    QVERIFY2(saved->startsWith(state::presets_path() + u":1:"_s), qPrintable(*saved));
    // Deleting a preset the damaged file seems to hold also fails, so neither writer rewrites the
    // file; the bytes compare equal afterwards.
    QVERIFY(state::delete_preset(u"Mine"_s));
    QCOMPARE(read_bytes(state::presets_path()), damaged);
}

void PresetsTest::names_data()
{
    QTest::addColumn<QString>("name");
    // sound is whether the name is accepted.
    QTest::addColumn<bool>("sound");
    QTest::newRow("words and spaces") << u"Unreal props 2"_s << true;
    QTest::newRow("not ASCII") << u"Holz \u00e4lter"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("spaces only") << u"   "_s << false;
    QTest::newRow("trailing space") << u"A "_s << false;
    // A name of 65 characters is refused.
    QTest::newRow("too long") << QString(65, u'a') << false;
    QTest::newRow("a line break") << u"A\nB"_s << false;
}

void PresetsTest::names()
{
    QFETCH(QString, name);
    QFETCH(bool, sound);
    // check_preset_name gives an empty text for an accepted name.
    QCOMPARE(state::check_preset_name(name).isEmpty(), sound);
    state::Preset preset;
    preset.name = name;
    QCOMPARE(!state::save_preset(preset).has_value(), sound);
    // init removed presets.json, so after a refused save the name is not found; after an accepted
    // one it is.
    QCOMPARE(state::find_preset(state::load_presets().presets, name) != nullptr, sound);
}

QTEST_GUILESS_MAIN(PresetsTest)
#include "test_presets.moc"

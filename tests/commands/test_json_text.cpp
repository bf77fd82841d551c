#include "commands/json_text.h"
#include "engine/native_name.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

// The journal's names as JSON: whatever the name, the member reads back as
// the same text, and a name with bytes that are not valid UTF-8 carries them
// exactly in "<key>_b64". The fast copy of plain names tests eight units at
// a time, so the rows put each kind of unit at every place in such a group
// and in the tail after the last one.
class TestJsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void name_reads_back_data();
    void name_reads_back();
};

void TestJsonText::name_reads_back_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain") << QByteArray("Asphalt_Brushed_basecolor 2K.jpg");
    QTest::newRow("shorter than a group") << QByteArray("ao.png");
    QTest::newRow("quote, shorter than a group") << QByteArray("a\"o.png");
    QTest::newRow("two whole groups") << QByteArray("Oak_Bark_ao.tiff");
    QTest::newRow("two groups and one unit, quoted") << QByteArray("Oak_Bark_ao.tiff\"");
    const struct
    {
        const char* tag;
        char unit;
    } specials[] = {{"quote", '"'},      {"backslash", '\\'},        {"newline", '\n'}, {"tab", '\t'},
                    {"control", '\x01'}, {"unit separator", '\x1f'}, {"delete", '\x7f'}};
    for (const auto& special : specials) {
        for (int at = 0; at < 20; ++at) {
            QByteArray name("Rock_Moss_normal.png");
            name[at] = special.unit;
            QTest::addRow("%s at %d", special.tag, at) << name;
        }
    }
    // A space is the smallest plain unit, '!' and '#' sit beside the quote,
    // '[' and ']' beside the backslash.
    QTest::newRow("neighbours of the escaped units") << QByteArray(" !#[]~ ! #[]~");
    QTest::newRow("accent in a group") << QByteArray("Bois_\xc3\xa9rable_roughness.png");
    QTest::newRow("accent in the tail") << QByteArray("Ground_roughness.pn\xc3\xa9");
    QTest::newRow("outside the BMP") << QByteArray("Tile_\xf0\x9f\xa7\xb1_ao.png");
    QTest::newRow("raw byte in a group") << QByteArray("Wood\xff_albedo.png");
    QTest::newRow("raw byte in the tail") << QByteArray("Wood_albedo.pn\xe9");
}

void TestJsonText::name_reads_back()
{
    QFETCH(QByteArray, bytes);
    const QString name = engine::decode_bytes(bytes);

    std::string line = "{";
    commands::append_json_name(line, "old", QStringView(name));
    line += '}';

    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), qsizetype(line.size())), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, line.c_str());
    const QJsonObject object = document.object();
    if (commands::has_raw_bytes(name)) {
        QCOMPARE(QByteArray::fromBase64(object.value(u"old_b64"_s).toString().toLatin1()), bytes);
    } else {
        QCOMPARE(object.value(u"old"_s).toString(), name);
        QVERIFY(!object.contains(u"old_b64"_s));
    }
    // The journal's writer and --json's give the same text.
    QByteArray json("{");
    commands::append_json_name(json, "old", name);
    json += '}';
    QCOMPARE(QByteArray(line.data(), qsizetype(line.size())), json);
}

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_json_text.moc"

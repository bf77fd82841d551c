// The system trash in-process: where items land, what their records say, what
// is left when a move fails, and the way back out.

#include "commands/trash.h"
#include "tests/support/temp_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using commands::Path;
using commands::TrashedItem;

namespace {

using Bytes = std::string;

// A file with raw bytes in its name (Qt's file names are text).
void write_bytes(const Bytes& path, const Bytes& content)
{
    // Writes through a raw descriptor because the name may hold bytes that are not UTF-8, which
    // Qt's text file names cannot carry. O_TRUNC makes a second call on the same name replace the
    // old content. A failed QVERIFY here returns only from this helper, not from the calling test.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.c_str());
    // Only one write is made, so a short write counts as a failure just like an error.
    QCOMPARE(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
}

// Reads the whole file by its byte name. If the file cannot be opened, it returns a marker that no
// expected content equals, so the comparison fails instead of the test stopping.
Bytes read_bytes(const Bytes& path)
{
    // The loop ends on end of file (0) or on an error (-1); either way the bytes read so far are
    // returned.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<unreadable>";
    Bytes content;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, std::size_t(n));
    ::close(fd);
    return content;
}

// The raw bytes of a Path, so comparisons stay exact for names that are not valid text.
Bytes bytes(const Path& path)
{
    return path.native().native();
}

// lstat does not follow links, so a dangling symlink still counts as a taken name.
bool name_taken(const Bytes& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The Path= value of a record.
Bytes recorded(const Path& info)
{
    // The search needs a line before Path=, so it only finds the key after the header line. It
    // returns empty if the key is missing.
    const Bytes text = read_bytes(bytes(info));
    const std::size_t at = text.find("\nPath=");
    if (at == Bytes::npos)
        return {};
    // 6 is the length of "\nPath=". For "[Trash Info]\nPath=/l/a\n…", at is 12 and the value runs
    // from 18 to the next newline. With no newline after it, npos makes substr take the rest of
    // the text.
    return text.substr(at + 6, text.find('\n', at + 6) - at - 6);
}

// A library folder and a private data folder below the test's home, so both
// sit on the device of the home trash, which this test owns alone.
class Fixture
{
public:
    // m_lib and m_data are made first because they are declared first. The old XDG_DATA_HOME is
    // kept and then pointed at m_data, so the home trash resolves to m_data/Trash for the
    // Fixture's whole life.
    Fixture()
        : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }
    ~Fixture()
    {
        // The variable is restored first, so later tests see the old trash location even if
        // removal fails.
        qputenv("XDG_DATA_HOME", m_saved);
        // QTemporaryDir removes by text names; names that are not UTF-8 need bytes.
        std::error_code ec;
        // The error_code overload does not throw. Whatever these calls leave is what the
        // QTemporaryDir members find when they are destroyed after this body.
        std::filesystem::remove_all(lib(), ec);
        std::filesystem::remove_all(trash(), ec);
    }
    Bytes lib() const { return QFile::encodeName(m_lib.path()).toStdString(); }
    // Mirrors the home trash under XDG_DATA_HOME, so tests can check paths by their bytes.
    Bytes trash() const { return QFile::encodeName(m_data.path()).toStdString() + "/Trash"; }

    // Makes the file Oak/NAME holding "binned" and moves it to the trash:
    // `item` is its path, `where` where it went.
    void bin_file(const Bytes& name, Bytes& item, TrashedItem& where) const
    {
        // Oak is made only as needed, so a second call in one Fixture reuses it.
        item = lib() + "/Oak/" + name;
        QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(lib() + "/Oak"))));
        write_bytes(item, "binned");
        commands::SystemTrash trash;
        const auto error = trash.move_to_trash(Path::from_native(item), &where);
        // A failure returns only from bin_file; callers check QTest::currentTestFailed() before
        // going on.
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
    }

private:
    // Both folders sit under the home path, so they share the device of the home trash and a move
    // into the trash can be a rename.
    QTemporaryDir m_lib{QDir::homePath() + u"/lib-XXXXXX"_s};
    QTemporaryDir m_data{QDir::homePath() + u"/data-XXXXXX"_s};
    QByteArray m_saved;
};

} // namespace

class TrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both temporary folders are made below the home path, which must exist before any Fixture is
    // built.
    void initTestCase() { QVERIFY(QDir().mkpath(QDir::homePath())); }
    void record_of_a_name_data();
    void record_of_a_name();
    void same_names_get_their_own_entries();
    void failed_move_leaves_no_record();
    void trash_removed_between_runs();
    void restore_data();
    void restore();
    void record_read_back();
    void find_in_trash_data();
    void find_in_trash();
};

void TrashTest::record_of_a_name_data()
{
    // The name's bytes, and how its record writes them after the folder.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << QByteArray("notes.txt") << QByteArray("notes.txt");
    QTest::newRow("unreserved marks") << QByteArray("a-b_c.d~e") << QByteArray("a-b_c.d~e");
    // Each reserved byte becomes %XX in upper-case hex. Here a space becomes %20 and the percent
    // sign itself becomes %25, so a literal % is never taken for an escape.
    QTest::newRow("space and percent") << QByteArray("100% done.txt") << QByteArray("100%25%20done.txt");
    QTest::newRow("URL delimiters") << QByteArray("a#b?c&d=e+f;g:h@i,j")
                                    << QByteArray("a%23b%3Fc%26d%3De%2Bf%3Bg%3Ah%40i%2Cj");
    QTest::newRow("quotes and brackets")
        << QByteArray("'x'(y)[z]\"!*") << QByteArray("%27x%27%28y%29%5Bz%5D%22%21%2A");
    QTest::newRow("UTF-8") << QByteArray("\xc3\xa9t\xc3\xa9") << QByteArray("%C3%A9t%C3%A9");
    // Bytes that are not UTF-8 are encoded byte by byte, just like valid multi-byte UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("notes\xff\x80.txt") << QByteArray("notes%FF%80.txt");
    QTest::newRow("newline and tab") << QByteArray("a\nb\tc") << QByteArray("a%0Ab%09c");
    // A leading dot is kept as it is.
    QTest::newRow("starts with a dot") << QByteArray(".DS_Store") << QByteArray(".DS_Store");
}

void TrashTest::record_of_a_name()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    Fixture f;
    const Bytes item = f.lib() + "/Oak/" + name.toStdString();
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(f.lib() + "/Oak"))));
    write_bytes(item, "content");

    commands::SystemTrash trash;
    TrashedItem where;
    const auto error = trash.move_to_trash(Path::from_native(item), &where);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QVERIFY(!name_taken(item));
    // With no clash in the trash, the entry keeps the item's own name.
    QCOMPARE(bytes(where.file), f.trash() + "/files/" + name.toStdString());
    QCOMPARE(bytes(where.info), f.trash() + "/info/" + name.toStdString() + ".trashinfo");
    QCOMPARE(read_bytes(bytes(where.file)), Bytes("content"));
    const Bytes record = read_bytes(bytes(where.info));
    // rfind at position 0 is a starts-with check: the header must be the first line, followed
    // straight away by Path=.
    QVERIFY2(record.rfind("[Trash Info]\nPath=", 0) == 0, record.c_str());
    // Only the name is encoded in these rows. The library folder is compared as its own bytes.
    QCOMPARE(recorded(where.info), f.lib() + "/Oak/" + encoded.toStdString());
    // DeletionDate=YYYY-MM-DDThh:mm:ss, the record's last line.
    const std::size_t at = record.find("\nDeletionDate=");
    QVERIFY(at != Bytes::npos);
    // 14 is the length of "\nDeletionDate=". The substring runs to the end of the record, so
    // anything after the date would show up here.
    const QString date = QString::fromStdString(record.substr(at + 14));
    QVERIFY2(QDateTime::fromString(date.trimmed(), u"yyyy-MM-ddThh:mm:ss"_s).isValid(), qPrintable(date));
    // The pattern is 19 characters long, so a size of 20 allows exactly one trailing newline and
    // nothing more.
    QCOMPARE(date.size(), 20); // and the newline
}

void TrashTest::same_names_get_their_own_entries()
{
    // Items of one name from many folders, and from a second run that meets
    // them in the trash: every one gets its own entry and its own record,
    // and nothing in the trash is replaced.
    Fixture f;
    // 60 folders times 3 names times 2 runs is 360 items, all sharing just three names.
    constexpr int count = 60;
    for (int run = 0; run < 2; ++run) {
        // A fresh SystemTrash each run, so the second run can only learn of the first run's
        // entries from the disk.
        commands::SystemTrash trash;
        for (int i = 0; i < count; ++i) {
            const Bytes folder = f.lib() + "/F" + std::to_string(i);
            QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folder))));
            // The content holds the run and the folder, so an entry that was overwritten or mixed
            // up shows wrong content.
            for (const Bytes name : {"readme.txt", ".DS_Store", "Thumbs"})
                write_bytes(folder + '/' + name, std::to_string(run) + folder + name);
        }
        for (int i = 0; i < count; ++i) {
            const Bytes folder = f.lib() + "/F" + std::to_string(i);
            for (const Bytes name : {"readme.txt", ".DS_Store", "Thumbs"}) {
                TrashedItem where;
                const auto error = trash.move_to_trash(Path::from_native(folder + '/' + name), &where);
                QVERIFY2(!error, qPrintable(error.value_or(QString())));
                QCOMPARE(read_bytes(bytes(where.file)), std::to_string(run) + folder + name);
                QCOMPARE(recorded(where.info), folder + '/' + name);
                // 7 is the length of "/files/", so this takes the entry name. The record must be
                // named after that entry plus .trashinfo.
                QCOMPARE(bytes(where.info), f.trash() + "/info/" +
                                                bytes(where.file).substr(f.trash().size() + 7) +
                                                ".trashinfo");
            }
        }
    }
    const QStringList files = QDir(QString::fromStdString(f.trash() + "/files"))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList infos = QDir(QString::fromStdString(f.trash() + "/info"))
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // 2 * 3 * 60 = 360 entries, one for every item moved; any replaced entry would lower the
    // count.
    QCOMPARE(files.size(), 2 * 3 * count);
    QCOMPARE(infos.size(), files.size());
    // Numbered names keep their suffix where there is one.
    QVERIFY(files.contains(u"readme.txt"_s) && files.contains(u"readme.2.txt"_s));
    QVERIFY(files.contains(u".DS_Store"_s) && files.contains(u".DS_Store.2"_s));
    QVERIFY(files.contains(u"Thumbs"_s) && files.contains(u"Thumbs.2"_s));
}

void TrashTest::failed_move_leaves_no_record()
{
    // The data folder lies inside the item, so the item cannot be moved into
    // its own trash: the move fails after the record was written, and the
    // record goes again.
    Fixture f;
    const Bytes item = f.lib() + "/Oak/nested";
    const Bytes data = item + "/share";
    // The trash and its info folder already exist inside the item, so the move fails at the move
    // itself and not while setting up.
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(data + "/Trash/info"))));
    write_bytes(item + "/x.png", "x");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
    commands::SystemTrash trash;
    // The preset file path shows whether a failed call wrote to `where`.
    TrashedItem where{Path(u"untouched"_s), {}};
    const auto error = trash.move_to_trash(Path::from_native(item), &where);
    // The variable is restored right after the call, before any check can return early.
    qputenv("XDG_DATA_HOME", saved);

    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    QCOMPARE(where.file.text(), u"untouched"_s);
    QCOMPARE(read_bytes(item + "/x.png"), Bytes("x"));
    // Both subfolders stay, and no record or entry is left in them.
    QCOMPARE(tests::list_tree(QString::fromStdString(data + "/Trash")),
             (QStringList{u"files/"_s, u"info/"_s}));
}

void TrashTest::trash_removed_between_runs()
{
    // The window keeps one trash for all its Cleanups; a trash folder the
    // user removed in between is made again.
    Fixture f;
    QVERIFY(QDir().mkpath(QString::fromStdString(f.lib() + "/Oak")));
    write_bytes(f.lib() + "/Oak/first.txt", "1");
    write_bytes(f.lib() + "/Oak/second.txt", "2");
    commands::SystemTrash trash;
    // An empty optional means success.
    QVERIFY(!trash.move_to_trash(Path::from_native(f.lib() + "/Oak/first.txt")));
    // The whole trash is removed while the same SystemTrash object lives on, so it must not rely
    // on folders it made for the first move.
    std::filesystem::remove_all(f.trash());
    TrashedItem where;
    const auto error = trash.move_to_trash(Path::from_native(f.lib() + "/Oak/second.txt"), &where);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QCOMPARE(read_bytes(f.trash() + "/files/second.txt"), Bytes("2"));
    QCOMPARE(recorded(where.info), f.lib() + "/Oak/second.txt");
}

void TrashTest::restore_data()
{
    // What happens between binning and restoring, and whether the item comes back.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("comes_back");
    QTest::newRow("nothing") << u""_s << true;
    QTest::newRow("a file took the old name") << u"file"_s << false;
    QTest::newRow("a folder took the old name") << u"folder"_s << false;
    QTest::newRow("a dangling link took the old name") << u"link"_s << false;
    QTest::newRow("the item left the trash") << u"gone"_s << false;
    QTest::newRow("the old folder is gone") << u"no folder"_s << false;
}

void TrashTest::restore()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, comes_back);
    Fixture f;
    const Bytes folder = f.lib() + "/Oak";
    Bytes item;
    TrashedItem where;
    // The name holds the byte 0xff, so the restore has to work with byte names.
    f.bin_file("notes\xff.txt", item, where);
    // bin_file's checks return only from bin_file; this stops the test after a failed setup.
    if (QTest::currentTestFailed())
        return;
    if (meanwhile == u"file")
        write_bytes(item, "new");
    else if (meanwhile == u"folder")
        QCOMPARE(::mkdir(item.c_str(), 0755), 0);
    else if (meanwhile == u"link")
        QCOMPARE(::symlink("nowhere", item.c_str()), 0);
    else if (meanwhile == u"gone")
        QCOMPARE(::unlink(bytes(where.file).c_str()), 0);
    else if (meanwhile == u"no folder")
        QCOMPARE(::rmdir(folder.c_str()), 0);

    const auto error = commands::restore_from_trash(where, Path::from_native(item));
    if (comes_back) {
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(read_bytes(item), Bytes("binned"));
        // A successful restore removes both the trash entry and its record.
        QVERIFY(!name_taken(bytes(where.file)));
        QVERIFY(!name_taken(bytes(where.info)));
        return;
    }
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    // Nothing was replaced, and the trash keeps what it still had.
    if (meanwhile == u"file")
        QCOMPARE(read_bytes(item), Bytes("new"));
    struct stat st;
    if (meanwhile == u"folder")
        QVERIFY(::lstat(item.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    if (meanwhile == u"link")
        QVERIFY(::lstat(item.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    // In every failing case but "gone", the entry stays in the trash with its content.
    if (meanwhile != u"gone")
        QCOMPARE(read_bytes(bytes(where.file)), Bytes("binned"));
    // A failed restore keeps the record in all cases.
    QVERIFY(name_taken(bytes(where.info)));
}

void TrashTest::record_read_back()
{
    // What move_to_trash writes, read_trash_record and list_trash read back.
    Fixture f;
    Bytes item;
    TrashedItem where;
    // Space, the byte 0xff and a percent sign together test that encoding and decoding give back
    // the exact name.
    f.bin_file("notes \xff%.txt", item, where);
    if (QTest::currentTestFailed())
        return;

    const std::optional<commands::TrashRecord> record = commands::read_trash_record(where.info);
    QVERIFY(record);
    // The record's percent-encoded Path must decode back to the item's exact bytes.
    QCOMPARE(bytes(record->original), item);
    QCOMPARE(bytes(record->item.file), bytes(where.file));
    QCOMPARE(bytes(record->item.info), bytes(where.info));
    QVERIFY2(QDateTime::fromString(record->deleted, u"yyyy-MM-ddThh:mm:ss"_s).isValid(),
             qPrintable(record->deleted));

    const std::vector<commands::TrashRecord> listed = commands::list_trash(Path::from_native(f.trash()));
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(bytes(listed.front().original), item);
    // An item that left the trash is no longer listed.
    QCOMPARE(::unlink(bytes(where.file).c_str()), 0);
    // A record whose entry is missing from files/ is left out of the list.
    QVERIFY(commands::list_trash(Path::from_native(f.trash())).empty());
}

void TrashTest::find_in_trash_data()
{
    // Records written by hand, "ENTRY|PATH|DATE" (PATH below the library),
    // the entries present in files/, the original asked for, and the entry
    // it must be found as ("" none).
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("found");
    // The dates differ by one second, so only their order decides which record is newest.
    const QString old_date = u"2026-01-02T03:04:05"_s;
    const QString new_date = u"2026-01-02T03:04:06"_s;
    QTest::newRow("the one record") << QStringList{u"a.txt|Oak/a.txt|"_s + old_date}
                                    << QStringList{u"a.txt"_s} << u"Oak/a.txt"_s << u"a.txt"_s;
    QTest::newRow("the newest of two")
        << QStringList{u"a.2.txt|Oak/a.txt|"_s + new_date, u"a.txt|Oak/a.txt|"_s + old_date}
        << QStringList{u"a.txt"_s, u"a.2.txt"_s} << u"Oak/a.txt"_s << u"a.2.txt"_s;
    // The newer record's entry a.2.txt is missing, so the search falls back to the older record
    // whose entry exists.
    QTest::newRow("the newest whose item is still there")
        << QStringList{u"a.2.txt|Oak/a.txt|"_s + new_date, u"a.txt|Oak/a.txt|"_s + old_date}
        << QStringList{u"a.txt"_s} << u"Oak/a.txt"_s << u"a.txt"_s;
    QTest::newRow("another item's record") << QStringList{u"a.txt|Elm/a.txt|"_s + old_date}
                                           << QStringList{u"a.txt"_s} << u"Oak/a.txt"_s << QString();
    // Paths must match whole; a record for a longer path with the same beginning does not count.
    QTest::newRow("a path that only begins the same")
        << QStringList{u"a.txt|Oak/a.txt.bak|"_s + old_date} << QStringList{u"a.txt"_s} << u"Oak/a.txt"_s
        << QString();
    QTest::newRow("a name that is not UTF-8")
        << QStringList{u"n\xdc\xff.txt|Oak/n\xdc\xff.txt|"_s + old_date} << QStringList{u"n\xdc\xff.txt"_s}
        << u"Oak/n\xdc\xff.txt"_s << u"n\xdc\xff.txt"_s;
    QTest::newRow("given relative to the working folder")
        << QStringList{u"a.txt|Oak/a.txt|"_s + old_date} << QStringList{u"a.txt"_s} << u"./Oak/a.txt"_s
        << u"a.txt"_s;
}

void TrashTest::find_in_trash()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, entries);
    QFETCH(QString, original);
    QFETCH(QString, found);
    Fixture f;
    const Bytes trash = f.trash();
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(trash + "/files"))));
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(trash + "/info"))));
    QVERIFY(QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(f.lib() + "/Oak"))));
    // Converts a test string to the bytes that Path would use for it on disk.
    auto native = [](const QString& text) { return Path(text).native().native(); };
    for (const QString& record : records) {
        const QStringList parts = record.split(u'|');
        // Slashes stay as they are while every other reserved byte is escaped, matching how the
        // records in record_of_a_name write paths.
        const QByteArray path =
            QByteArray::fromStdString(f.lib() + '/' + native(parts[1])).toPercentEncoding("/");
        // The records are written by hand, with no SystemTrash involved, so find_in_trash is
        // tested only against what it reads from disk.
        write_bytes(trash + "/info/" + native(parts[0]) + ".trashinfo",
                    "[Trash Info]\nPath=" + path.toStdString() + "\nDeletionDate=" + parts[2].toStdString() +
                        '\n');
    }
    for (const QString& entry : entries)
        write_bytes(trash + "/files/" + native(entry), "binned");

    // The working folder is set to the library so "./Oak/a.txt" points at the same item as the
    // absolute path.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(f.lib()))));
    // Relative rows pass the path as given; the others are built from the library's bytes.
    const Path asked =
        original.startsWith(u"./"_s) ? Path(original) : Path::from_native(f.lib() + '/' + native(original));
    // Only the original path is given, so the home trash has to be found from XDG_DATA_HOME, which
    // the Fixture set.
    const std::optional<TrashedItem> where = commands::find_in_trash(asked);
    // The working folder is restored before any check can return early.
    QVERIFY(QDir::setCurrent(saved));
    // An empty expected name means no record should match.
    if (found.isEmpty()) {
        QVERIFY(!where);
        return;
    }
    QVERIFY(where);
    QCOMPARE(bytes(where->file), trash + "/files/" + native(found));
    QCOMPARE(bytes(where->info), trash + "/info/" + native(found) + ".trashinfo");
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TrashTest)
#include "test_trash.moc"

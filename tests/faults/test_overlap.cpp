// The overlapped pass against the serial one (workers = 1) on random
// libraries (seeded, so every failure can be replayed with
// TESSORAN_OVERLAP_SEED): two identical copies, the same Preview, Apply and
// second Apply on each, and the same events, lines, trees and outcome
// (exit status, or the failure that left the pass) every time. The libraries
// hold links to their own folders, to the root itself and twice to one folder
// outside; other programs strike at the last moment before renames, renames
// fail, and the file system may lack RENAME_NOREPLACE and hard links.
// Cleanup likewise: the same lines, tree and trash (names and records), with
// a trash that already holds some of the names, moves that fail, and an undo
// afterwards that brings back the tree as it was.

#include "commands/commands.h"
#include "commands/rename.h"
#include "commands/trash.h"
#include "commands/undo.h"
#include "tests/faults/fault_support.h"
#include "tests/faults/rename_shim.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace faults;

namespace {

QString q(const Bytes& b)
{
    return engine::decode_bytes(QByteArray::fromStdString(b));
}

const char* const FOLDER_TOKENS[] = {"Wood", "Oak", "wood", "Metal", "Corroded", "01",    "02",
                                     "1",    "7",   "Dark", "Vol2",  "\xff",     "Stone", "sp ace"};

// The failure message of a comparison: the case, then both sides.
QString side_by_side(const QByteArray& context, const QString& serial, const QString& overlapped)
{
    return QString::fromUtf8(context) + QStringLiteral("\n--- serial:\n") + serial +
           QStringLiteral("\n--- overlapped:\n") + overlapped;
}

// The random choices of a test, seeded by TESSORAN_OVERLAP_SEED when it is
// set, so that a failing case can be run again alone.
class Random
{
public:
    explicit Random(std::uint32_t seed)
        : m_seed(qEnvironmentVariableIsSet("TESSORAN_OVERLAP_SEED")
                     ? std::uint32_t(qEnvironmentVariableIntValue("TESSORAN_OVERLAP_SEED"))
                     : seed)
        , m_rng(m_seed)
    {}

    std::uint32_t seed() const { return m_seed; }

    int pick(int n) { return int(m_rng() % std::uint32_t(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    // A variant folder's name: one to three tokens, joined as libraries join them.
    Bytes folder_name()
    {
        Bytes name;
        const int tokens = 1 + pick(3);
        for (int t = 0; t < tokens; ++t) {
            if (t)
                name += chance(80) ? "_" : " ";
            name += FOLDER_TOKENS[pick(int(std::size(FOLDER_TOKENS)))];
        }
        return name;
    }

private:
    std::uint32_t m_seed;
    std::mt19937 m_rng;
};
const char* const KEYWORDS[] = {"nrm", "Normal", "albedo", "base color", "rough",   "metal",
                                "ao",  "disp",   "spec",   "gloss",      "preview", "Metallic"};
const char* const SUFFIXES[] = {".png", ".PNG", ".jpg", ".tif", ".txt", "", ".webp"};

struct Outcome
{
    QStringList lines;       // rendered, the root's text replaced by <root>
    QStringList events;      // every event, also those without a line
    bool error_line = false; // the command line's exit status 1
    QString failure;         // what left the pass, if anything
    Snapshot tree;
    Snapshot outside;
};

// Answers Yes, and fails the test on any other box.
class Yes : public commands::Prompter
{
public:
    void show_error(const QString& title, const QString&) override { boxes << title; }
    void show_warning(const QString& title, const QString&) override { boxes << title; }
    bool ask_yes_no(const QString&, const QString&) override { return true; }
    QStringList boxes;
};

Bytes replaced(Bytes text, const Bytes& from, const Bytes& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != Bytes::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The entries where two snapshots differ, for short failure messages.
QString difference(const Snapshot& a, const Snapshot& b)
{
    Snapshot only_a, only_b;
    for (const auto& [path, what] : a) {
        const auto other = b.find(path);
        if (other == b.end() || other->second != what)
            only_a[path] = what;
    }
    for (const auto& [path, what] : b) {
        const auto other = a.find(path);
        if (other == a.end() || other->second != what)
            only_b[path] = what;
    }
    return QStringLiteral("--- only in the first:\n") + describe(only_a) +
           QStringLiteral("--- only in the second:\n") + describe(only_b);
}

} // namespace

class OverlapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void same_as_serial();
    void cleanup_same_as_serial();
};

void OverlapTest::same_as_serial()
{
    const int cases = qEnvironmentVariableIsSet("TESSORAN_OVERLAP_CASES")
                          ? qEnvironmentVariableIntValue("TESSORAN_OVERLAP_CASES")
                          : 200;
    Random random(20261216);
    auto pick = [&](int n) { return random.pick(n); };
    auto chance = [&](int percent) { return random.chance(percent); };

    int compared_links = 0, compared_races = 0, compared_failures = 0, compared_throws = 0;
    for (int n = 0; n < cases; ++n) {
        const QByteArray context =
            "case " + QByteArray::number(n) + " of seed " + QByteArray::number(random.seed());

        // The library, written twice.
        std::vector<Bytes> folders;
        std::vector<Bytes> entries;
        int id = 0;
        const int folder_count = 1 + pick(12);
        while (int(folders.size()) < folder_count) {
            const Bytes name = random.folder_name();
            if (std::find(folders.begin(), folders.end(), name) != folders.end())
                continue;
            folders.push_back(name);
            entries.push_back(name + "/");
            const int files = pick(7);
            for (int f = 0; f < files; ++f) {
                const Bytes stem = "f" + std::to_string(id++) + (chance(50) ? "_" : " ") +
                                   KEYWORDS[pick(std::size(KEYWORDS))];
                entries.push_back(name + "/" + stem + SUFFIXES[pick(std::size(SUFFIXES))]);
            }
            if (chance(10))
                entries.push_back(name + "/nested" + std::to_string(id++) + "/x_nrm.png");
        }
        // Links among the variant folders: to one of them, to the root, to a
        // folder outside (twice).
        std::vector<std::pair<Bytes, Bytes>> links;
        if (chance(50)) {
            const int count = 1 + pick(3);
            for (int k = 0; k < count; ++k) {
                const int kind = pick(4);
                if (kind < 2)
                    links.push_back(
                        {folders[std::size_t(pick(int(folders.size())))] + "_L" + std::to_string(k),
                         folders[std::size_t(pick(int(folders.size())))]});
                else if (kind == 2)
                    links.push_back({"Self_" + std::to_string(k), "."});
                else
                    links.push_back({"Out_" + std::to_string(k), "../outside"});
            }
        }
        const std::vector<Bytes> outside_entries = {"a_nrm.png", "b_albedo.jpg", "notes.txt"};

        engine::RenameParameters p;
        const int mode = pick(10);
        p.naming_mode = mode < 5 ? engine::MODE_GROUP_EXISTING : engine::MODE_CATEGORY_SUBCATEGORY;
        const char* const categories[] = {"", "Wood", " Wood ", "Metal", "Wo/od"};
        p.category = QString::fromUtf8(categories[chance(8) ? 4 : pick(4)]);
        p.subcategory = QString::fromUtf8(categories[pick(4)]);
        p.start_index = pick(3);
        p.index_width = 1 + pick(2);
        p.rename_subfolders = chance(80);
        p.rename_files = chance(85);
        if (chance(60))
            p.base_tokens_from_left = pick(4);

        const bool race = chance(40);
        const bool fail = chance(30);
        const int shim = pick(6); // 0: plain renameat2; 1: none; 2: neither it nor hard links
        compared_links += links.empty() ? 0 : 1;
        compared_races += race ? 1 : 0;
        compared_failures += fail ? 1 : 0;

        // Another program, at the last moment before a rename: before every
        // rename to a "_normal" name it takes the "_roughness" name of the
        // same folder. Renames to "_metallic" names and to folder names
        // ending in "_02" fail. Each acts on the folder of the rename alone,
        // so serial and overlapped passes meet it at the same point.
        auto hook = [&](int dir, const char* name) -> int {
            const Bytes target(name);
            if (fail && (target.find("_metallic") != Bytes::npos ||
                         (target.size() > 3 && target.compare(target.size() - 3, 3, "_02") == 0)))
                return EIO;
            const std::size_t at = target.find("_normal");
            if (race && at != Bytes::npos) {
                Bytes taken = target;
                taken.replace(at, 7, "_roughness");
                const int fd = ::openat(dir, taken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    (void)::write(fd, "theirs", 6);
                    ::close(fd);
                }
            }
            return 0;
        };

        auto run_all = [&](int workers) {
            Scratch scratch;
            const Bytes root = scratch / "lib";
            make(scratch.path(), {"lib/", "outside/"});
            make(root, entries);
            make(scratch / "outside", outside_entries);
            for (const auto& [name, target] : links)
                ::symlink(target.c_str(), (root + "/" + name).c_str());
            const QString root_text = engine::Path(q(root)).text();

            Outcome outcome;
            shim_no_renameat2 = shim == 1 || shim == 2;
            shim_no_link = shim == 2;
            shim_before_rename = hook;
            for (const bool apply : {false, true, true}) {
                engine::RenameParameters run = p;
                run.root = engine::Path(q(root));
                run.apply_changes = apply;
                run.workers = workers;
                try {
                    commands::rename_assets(run, [&](const engine::Event& e) {
                        outcome.events << QString(QString::number(int(e.kind)) + u' ' + e.folder.text() +
                                                  u' ' + e.name + u' ' + e.new_name + u' ' + e.text)
                                              .replace(root_text, QStringLiteral("<root>"));
                        if (const auto line = commands::render_line(e))
                            outcome.lines << QString(*line).replace(root_text, QStringLiteral("<root>"));
                        outcome.error_line = outcome.error_line || commands::is_error(e.kind);
                    });
                } catch (const std::exception& e) {
                    outcome.failure += QString::fromUtf8(e.what()) + u'\n';
                }
            }
            shim_before_rename = nullptr;
            shim_no_renameat2 = shim_no_link = false;
            outcome.tree = snapshot(root);
            outcome.outside = snapshot(scratch / "outside");
            return outcome;
        };

        const Outcome serial = run_all(1);
        const Outcome overlapped = run_all(2 + pick(15));
        compared_throws += serial.failure.isEmpty() ? 0 : 1;
        QVERIFY2(overlapped.lines == serial.lines,
                 qPrintable(side_by_side(context, serial.lines.join(u'\n'), overlapped.lines.join(u'\n'))));
        QVERIFY2(overlapped.events == serial.events,
                 qPrintable(side_by_side(context, serial.events.join(u'\n'), overlapped.events.join(u'\n'))));
        QVERIFY2(overlapped.error_line == serial.error_line, context.constData());
        QVERIFY2(overlapped.failure == serial.failure,
                 qPrintable(QString::fromUtf8(context) + u' ' + serial.failure + u'/' + overlapped.failure));
        QVERIFY2(overlapped.tree == serial.tree,
                 qPrintable(side_by_side(context, describe(serial.tree), describe(overlapped.tree))));
        QVERIFY2(overlapped.outside == serial.outside, context.constData());
    }
    // The generator must reach every kind of case it is meant to compare.
    if (cases >= 100) {
        QVERIFY(compared_links > 0);
        QVERIFY(compared_races > 0);
        QVERIFY(compared_failures > 0);
        QVERIFY(compared_throws > 0);
    }
}

void OverlapTest::cleanup_same_as_serial()
{
    const int cases = qEnvironmentVariableIsSet("TESSORAN_OVERLAP_CASES")
                          ? qEnvironmentVariableIntValue("TESSORAN_OVERLAP_CASES")
                          : 100;
    Random random(20261217);
    auto pick = [&](int n) { return random.pick(n); };
    auto chance = [&](int percent) { return random.chance(percent); };
    const QByteArray data_home = qgetenv("XDG_DATA_HOME");

    // Clutter: names that many folders share, names whose numbered forms in
    // the trash meet ("a.txt" as number 2 is "a.2.txt"), a name that is not
    // UTF-8, a hidden file, and names whose moves fail ("fail").
    const char* const CLUTTER[] = {"readme.txt", "readme.txt", "notes.txt", "a.txt",       "a.2.txt",
                                   "Thumbs.db",  ".DS_Store",  "n\xff.txt", "fail_me.txt", "x"};
    const char* const NESTED[] = {"Previews/", "Previews.2/", "old/", "fail_dir/", "a/"};
    // Entries a trash may hold already: with their records, a record alone,
    // an entry without its record.
    const char* const IN_TRASH[] = {"readme.txt", "a.2.txt", "Previews", "notes.txt"};

    int compared_links = 0, compared_failures = 0, compared_old_trash = 0, moved = 0, undone = 0;
    for (int n = 0; n < cases; ++n) {
        const QByteArray context =
            "cleanup case " + QByteArray::number(n) + " of seed " + QByteArray::number(random.seed());

        std::vector<Bytes> folders;
        std::vector<Bytes> entries;
        const int folder_count = 1 + pick(12);
        while (int(folders.size()) < folder_count) {
            const Bytes name = random.folder_name();
            if (std::find(folders.begin(), folders.end(), name) != folders.end())
                continue;
            folders.push_back(name);
            entries.push_back(name + "/");
            if (chance(70))
                entries.push_back(name + "/" + name + "_nrm.png");
            for (int k = pick(4); k > 0; --k) {
                const Bytes item = name + "/" + CLUTTER[pick(std::size(CLUTTER))];
                if (std::find(entries.begin(), entries.end(), item) == entries.end())
                    entries.push_back(item);
            }
            for (int k = pick(3); k > 0; --k) {
                const Bytes nested = name + "/" + NESTED[pick(std::size(NESTED))];
                if (std::find(entries.begin(), entries.end(), nested) == entries.end()) {
                    entries.push_back(nested);
                    entries.push_back(nested + "inside.txt");
                }
            }
        }
        if (chance(20))
            entries.push_back("root_notes.txt");
        std::vector<std::pair<Bytes, Bytes>> links;
        if (chance(40)) {
            for (int k = 1 + pick(3); k > 0; --k) {
                const int kind = pick(4);
                const Bytes label = std::to_string(k);
                if (kind < 2)
                    links.push_back({folders[std::size_t(pick(int(folders.size())))] + "_L" + label,
                                     folders[std::size_t(pick(int(folders.size())))]});
                else if (kind == 2)
                    links.push_back({"Self_" + label, "."});
                else
                    links.push_back({"Out_" + label, "../outside"});
            }
        }
        std::vector<std::pair<Bytes, int>> old_trash; // name, 0 both, 1 record, 2 entry
        for (const char* name : IN_TRASH) {
            if (chance(40))
                old_trash.push_back({name, pick(3)});
        }
        const bool self_link =
            std::any_of(links.begin(), links.end(), [](const auto& link) { return link.second == "."; });
        const bool fail = chance(50);
        const int shim = pick(6); // 0: plain renameat2; 1: none; 2: neither it nor hard links
        compared_links += links.empty() ? 0 : 1;
        compared_failures += fail ? 1 : 0;
        compared_old_trash += old_trash.empty() ? 0 : 1;

        struct Result
        {
            QStringList lines;
            QStringList events;
            bool error_line = false;
            Snapshot tree;
            Snapshot outside;
            Snapshot trash; // records without their dates
            std::map<Bytes, Bytes> restores_to;
            Snapshot after_undo;
        };
        auto run = [&](int workers, Result& result) {
            Scratch scratch;
            const Bytes root = scratch / "lib";
            make(scratch.path(), {"lib/", "outside/", "data/Trash/files/", "data/Trash/info/"});
            make(root, entries);
            make(scratch / "outside", {"keep.txt", "deep/"});
            for (const auto& [name, target] : links)
                ::symlink(target.c_str(), (root + "/" + name).c_str());
            const Bytes trash = scratch / "data/Trash";
            for (const auto& [name, how] : old_trash) {
                if (how != 2)
                    write_file(trash + "/info/" + name + ".trashinfo",
                               "[Trash Info]\nPath=/elsewhere/" + name +
                                   "\nDeletionDate=2026-01-01T00:00:00\n");
                if (how != 1)
                    write_file(trash + "/files/" + name, "old");
            }
            const Snapshot before = snapshot(root);
            qputenv("XDG_DATA_HOME", QByteArray::fromStdString(scratch / "data"));

            shim_no_renameat2 = shim == 1 || shim == 2;
            shim_no_link = shim == 2;
            shim_before_rename = [&](int, const char* target) {
                const Bytes to(target);
                return fail && to.find("/Trash/files/") != Bytes::npos && to.find("fail") != Bytes::npos ? EIO
                                                                                                         : 0;
            };
            auto normal = [&](const QString& text) {
                return QString(text).replace(q(scratch.path()), QStringLiteral("<scratch>"));
            };
            Yes yes;
            const QString journal = q(scratch / "journal");
            commands::SystemTrash system_trash;
            QVERIFY(commands::run_cleanup(
                q(root), yes, {}, system_trash,
                [&](const engine::Event& e) {
                    result.events << normal(QString::number(int(e.kind)) + u' ' + e.path.text() + u' ' +
                                            QString::number(e.is_folder) + u' ' + e.text + u' ' +
                                            e.trashed.text() + u' ' + e.trash_info.text());
                    if (const auto line = commands::render_line(e))
                        result.lines << normal(*line);
                    result.error_line = result.error_line || commands::is_error(e.kind);
                    if (e.kind == commands::CommandKind::CleanupBinned) {
                        // Where the desktop would put it back: where it was.
                        const Bytes restores =
                            restore_target(trash, e.trashed.native().native().substr(trash.size() + 7));
                        QCOMPARE(q(restores), e.path.text());
                        ++moved;
                    }
                },
                journal, workers));
            QCOMPARE(yes.boxes, QStringList());
            result.tree = snapshot(root);
            result.outside = snapshot(scratch / "outside");
            result.trash = snapshot(trash);
            for (auto& [path, what] : result.trash) {
                if (path.rfind("info/", 0) == 0) {
                    what = replaced(what.substr(0, what.find("DeletionDate=")), scratch.path(), "<scratch>");
                } else if (path.rfind("files/", 0) == 0 && path.find('/', 6) == Bytes::npos) {
                    result.restores_to[path] =
                        replaced(restore_target(trash, path.substr(6)), scratch.path(), "<scratch>");
                }
            }

            // Undo puts every binned item back where it was (not where a link
            // to the root was binned by a path through itself: nothing can
            // lead back there).
            if (self_link)
                return;
            QStringList undo_lines;
            const commands::UndoResult undo = commands::run_undo(
                q(root), yes,
                [&](const engine::Event& e) {
                    if (const auto line = commands::render_line(e))
                        undo_lines << normal(*line);
                },
                journal);
            // Nothing to undo where nothing was moved.
            QVERIFY(undo == commands::UndoResult::Ran || undo == commands::UndoResult::NothingToUndo);
            result.after_undo = snapshot(root);
            ++undone;
            QVERIFY2(result.after_undo == before,
                     qPrintable(QString::fromUtf8(context) + QStringLiteral(", before and after undo:\n") +
                                difference(before, result.after_undo) + undo_lines.join(u'\n')));
        };

        Result serial, overlapped;
        run(1, serial);
        if (QTest::currentTestFailed())
            break;
        run(2 + pick(15), overlapped);
        if (QTest::currentTestFailed())
            break;
        shim_before_rename = nullptr;
        shim_no_renameat2 = shim_no_link = false;
        QVERIFY2(overlapped.lines == serial.lines,
                 qPrintable(side_by_side(context, serial.lines.join(u'\n'), overlapped.lines.join(u'\n'))));
        QVERIFY2(overlapped.events == serial.events,
                 qPrintable(side_by_side(context, serial.events.join(u'\n'), overlapped.events.join(u'\n'))));
        QVERIFY2(overlapped.error_line == serial.error_line, context.constData());
        QVERIFY2(overlapped.tree == serial.tree,
                 qPrintable(side_by_side(context, describe(serial.tree), describe(overlapped.tree))));
        QVERIFY2(overlapped.outside == serial.outside, context.constData());
        QVERIFY2(overlapped.trash == serial.trash,
                 qPrintable(side_by_side(context, describe(serial.trash), describe(overlapped.trash))));
        QVERIFY2(overlapped.restores_to == serial.restores_to, context.constData());
    }
    qputenv("XDG_DATA_HOME", data_home);
    shim_before_rename = nullptr;
    shim_no_renameat2 = shim_no_link = false;
    if (cases >= 100) {
        QVERIFY(compared_links > 0);
        QVERIFY(compared_failures > 0);
        QVERIFY(compared_old_trash > 0);
        QVERIFY(moved > cases);
        QVERIFY(undone > cases);
    }
}

QTEST_GUILESS_MAIN(OverlapTest)
#include "test_overlap.moc"

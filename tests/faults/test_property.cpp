// A property over random libraries and random options (seeded, so every
// failure can be replayed with TESSORAN_PROPERTY_SEED):
// - a Preview changes nothing on disk;
// - after Apply every file's content is still present exactly once, at the
//   path that the log lines say (the log replayed on the old tree gives the
//   new tree);
// - Preview and Apply on the same untouched tree report the same folder and
//   file lines, except for a target that an earlier rename of the same Apply
//   freed or took, and the file lines of a folder whose own line so differs.

#include "commands/rename.h"
#include "tests/faults/fault_support.h"

#include <QTest>

#include <random>
#include <set>

using namespace faults;

namespace {

QString q(const Bytes& b)
{
    return engine::decode_bytes(QByteArray::fromStdString(b));
}

Bytes b(const QString& s)
{
    return engine::encode_bytes(s).toStdString();
}

struct Options
{
    QString category, subcategory, mode;
    int start = 1, width = 2;
    bool folders = true, files = true;
    std::optional<QStringList> remove;
    std::optional<int> keep;
    std::optional<std::vector<Bytes>> selected; // folder names
};

struct Pair
{
    Bytes from, to;
};

// "'from' -> 'to'" after `prefix`, when `line` has that form.
std::optional<Pair> pair_after(const QString& line, const QString& prefix)
{
    if (!line.startsWith(prefix))
        return std::nullopt;
    const QString rest = line.mid(prefix.size());
    const qsizetype arrow = rest.indexOf(QStringLiteral("' -> '"));
    if (!rest.startsWith(u'\'') || !rest.endsWith(u'\'') || arrow < 0)
        return std::nullopt;
    return Pair{b(rest.mid(1, arrow - 1)), b(rest.mid(arrow + 6, rest.size() - arrow - 7))};
}

const QString FOLDER_RENAME = QStringLiteral("[RENAME] Folder: ");
const QString FOLDER_DRY = QStringLiteral("[DRY RUN] Folder: ");
const QString FOLDER_SKIP = QStringLiteral("[SKIP] Target folder already exists, skipping folder rename ");
const QString FILE_RENAME = QStringLiteral("RENAME file: ");
const QString FILE_DRY = QStringLiteral("DRY RUN file: ");
const QString FILE_SKIP = QStringLiteral("[SKIP] Target file already exists, skipping rename ");

void move_prefix(Snapshot& tree, const Bytes& from, const Bytes& to)
{
    Snapshot moved;
    for (auto it = tree.begin(); it != tree.end();) {
        if (it->first == from || it->first.rfind(from + "/", 0) == 0) {
            moved[to + it->first.substr(from.size())] = it->second;
            it = tree.erase(it);
        } else {
            ++it;
        }
    }
    tree.merge(moved);
}

// The tree that the Apply log says: its renames replayed on the old tree.
// Gives an empty optional with `why` set when a line cannot be placed.
std::optional<Snapshot> replay(Snapshot tree, const QStringList& log, QString& why)
{
    std::optional<Bytes> folder; // the folder the file lines belong to, once known
    for (const QString& line : log) {
        if (const auto p = pair_after(line, FOLDER_RENAME)) {
            if (p->from != p->to)
                move_prefix(tree, p->from, p->to);
            folder = p->to;
        } else if (const auto s = pair_after(line, FOLDER_SKIP)) {
            folder = s->from;
        } else if (const auto f = pair_after(line, FILE_RENAME)) {
            Bytes in = folder ? *folder : Bytes();
            if (!folder) {
                // No folder lines: the file's old name is unique in the library.
                int found = 0;
                for (const auto& [path, what] : tree) {
                    const std::size_t slash = path.find('/');
                    if (slash != Bytes::npos && path.substr(slash + 1) == f->from) {
                        in = path.substr(0, slash);
                        ++found;
                    }
                }
                if (found != 1) {
                    why = QStringLiteral("cannot place: ") + line;
                    return std::nullopt;
                }
            }
            const auto it = tree.find(in + "/" + f->from);
            if (it == tree.end() || tree.count(in + "/" + f->to)) {
                why = QStringLiteral("log names a file that is not there, or a taken target: ") + line;
                return std::nullopt;
            }
            tree[in + "/" + f->to] = it->second;
            tree.erase(it);
        }
    }
    return tree;
}

// Preview and Apply lines agree but where Apply itself freed or took a target.
QString compare_preview_and_apply(const QStringList& preview, const QStringList& apply)
{
    if (preview.size() != apply.size())
        return QStringLiteral("different number of lines");
    bool divergent_folder = false;
    for (qsizetype i = 0; i < preview.size(); ++i) {
        QString p = preview.at(i);
        const QString& a = apply.at(i);
        if (p.startsWith(FOLDER_DRY))
            p = FOLDER_RENAME + p.mid(FOLDER_DRY.size());
        else if (p.startsWith(FILE_DRY))
            p = FILE_RENAME + p.mid(FILE_DRY.size());
        const bool folder_line = p.startsWith(FOLDER_RENAME) || p.startsWith(FOLDER_SKIP);
        if (folder_line)
            divergent_folder = false;
        if (p == a)
            continue;

        // The same rename, skipped in one and made in the other: its target
        // must have been freed or taken by an earlier rename of this Apply.
        const bool folder = folder_line;
        const QString& rename_prefix = folder ? FOLDER_RENAME : FILE_RENAME;
        const QString& skip_prefix = folder ? FOLDER_SKIP : FILE_SKIP;
        auto made = pair_after(a, rename_prefix);
        auto planned = pair_after(p, skip_prefix);
        bool freed = true;
        if (!made || !planned) {
            made = pair_after(p, rename_prefix);
            planned = pair_after(a, skip_prefix);
            freed = false;
        }
        if (made && planned && made->from == planned->from && made->to == planned->to) {
            bool explained = false;
            for (qsizetype k = 0; k < i && !explained; ++k) {
                const auto earlier = pair_after(apply.at(k), rename_prefix);
                explained = earlier && earlier->from != earlier->to &&
                            (freed ? earlier->from == made->to : earlier->to == made->to);
            }
            if (!explained)
                return QStringLiteral("unexplained difference:\n  preview: ") + preview.at(i) +
                       QStringLiteral("\n  apply:   ") + a;
            divergent_folder = divergent_folder || folder;
            continue;
        }
        // Inside a folder whose line differed, the files carry other names;
        // each line still speaks of the same file.
        if (divergent_folder && !folder_line) {
            const auto old_of = [](const QString& line) {
                const qsizetype open = line.indexOf(u'\'');
                return line.mid(open, line.indexOf(QStringLiteral("' -> '")) - open);
            };
            if (old_of(p) == old_of(a))
                continue;
        }
        return QStringLiteral("lines differ:\n  preview: ") + preview.at(i) +
               QStringLiteral("\n  apply:   ") + a;
    }
    return {};
}

const char* const FOLDER_TOKENS[] = {
    "Wood", "Oak",    "wood", "OAK",   "Metal", "Corroded",    "01",
    "02",   "1",      "7",    "x7K2q", "Dark",  "Vol2",        "\xc3\xa9t\xc3\xa9",
    "-a",   "sp ace", "\xff", "\n",    "Stone", "\xef\xbc\x93"};
const char* const KEYWORDS[] = {"nrm",  "Normal", "albedo", "base color", "rough",   "metal", "ao",
                                "disp", "spec",   "gloss",  "emit",       "preview", "occ",   "BaseColour"};
const char* const SUFFIXES[] = {".png", ".PNG", ".jpg", ".tif", ".exr", ".txt", "", ".png.bak", ".webp"};

} // namespace

class PropertyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void random_libraries();
};

void PropertyTest::random_libraries()
{
    std::uint32_t seed = 20261215;
    if (qEnvironmentVariableIsSet("TESSORAN_PROPERTY_SEED"))
        seed = std::uint32_t(qEnvironmentVariableIntValue("TESSORAN_PROPERTY_SEED"));
    const int cases = qEnvironmentVariableIsSet("TESSORAN_PROPERTY_CASES")
                          ? qEnvironmentVariableIntValue("TESSORAN_PROPERTY_CASES")
                          : 300;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % std::uint32_t(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };

    for (int n = 0; n < cases; ++n) {
        const QByteArray context = "case " + QByteArray::number(n) + " of seed " + QByteArray::number(seed);
        Scratch scratch;
        const Bytes root = scratch / "lib";
        make(scratch.path(), {"lib/"});

        // The library: folders of random tokens; files with a unique id,
        // a keyword and a suffix; now and then a non-image or a nested folder.
        std::vector<Bytes> folders;
        std::vector<Bytes> entries;
        int id = 0;
        const int folder_count = 1 + pick(6);
        while (int(folders.size()) < folder_count) {
            Bytes name;
            const int tokens = 1 + pick(4);
            for (int t = 0; t < tokens; ++t) {
                if (t)
                    name += chance(80) ? "_" : " ";
                name += FOLDER_TOKENS[pick(std::size(FOLDER_TOKENS))];
            }
            if (chance(10))
                name = "_" + name;
            if (std::find(folders.begin(), folders.end(), name) != folders.end())
                continue;
            folders.push_back(name);
            entries.push_back(name + "/");
            const int files = pick(6);
            for (int f = 0; f < files; ++f) {
                const Bytes stem = "f" + std::to_string(id++) + (chance(50) ? "_" : " ") +
                                   KEYWORDS[pick(std::size(KEYWORDS))];
                entries.push_back(name + "/" + stem + SUFFIXES[pick(std::size(SUFFIXES))]);
            }
            if (chance(15)) {
                const Bytes nested = name + "/nested" + std::to_string(id++);
                entries.push_back(nested + "/f" + std::to_string(id++) + "_nrm.png");
            }
        }
        make(root, entries);

        Options o;
        const int mode = pick(10);
        o.mode = mode < 5 ? engine::MODE_GROUP_EXISTING
                          : (mode < 9 ? engine::MODE_CATEGORY_SUBCATEGORY : QStringLiteral("other"));
        const char* const categories[] = {"", "Wood", " Wood ", "Metal", "  "};
        o.category = QString::fromUtf8(categories[pick(5)]);
        o.subcategory = QString::fromUtf8(categories[pick(5)]);
        o.start = pick(4);
        o.width = 1 + pick(3);
        o.folders = chance(75);
        o.files = chance(85);
        if (chance(40)) {
            o.remove = QStringList();
            for (const char* token : {"wood", "Vol2", "x7K2q", "oak"}) {
                if (chance(40))
                    o.remove->append(QString::fromUtf8(token));
            }
        }
        if (chance(70))
            o.keep = pick(5) - 1;
        if (chance(30)) {
            o.selected = std::vector<Bytes>{"not there"};
            for (const Bytes& f : folders) {
                if (chance(60))
                    o.selected->push_back(f);
            }
        }

        auto run = [&](bool apply) {
            QStringList lines;
            engine::RenameParameters parameters;
            parameters.root = engine::Path(q(root));
            parameters.category = o.category;
            parameters.subcategory = o.subcategory;
            parameters.start_index = o.start;
            parameters.index_width = o.width;
            parameters.rename_subfolders = o.folders;
            parameters.rename_files = o.files;
            parameters.apply_changes = apply;
            parameters.naming_mode = o.mode;
            parameters.remove_tokens = o.remove;
            parameters.base_tokens_from_left = o.keep;
            if (o.selected) {
                parameters.selected_subfolders.emplace();
                for (const Bytes& f : *o.selected)
                    parameters.selected_subfolders->insert(engine::Path(q(root)).child(q(f)));
            }
            commands::rename_assets(parameters, [&](const QString& l) { lines << l; });
            return lines;
        };

        const Snapshot before = snapshot(root);
        const QStringList preview = run(false);
        QVERIFY2(snapshot(root) == before, context.constData());
        const QStringList apply = run(true);
        const Snapshot after = snapshot(root);

        QVERIFY2(apply.filter(QStringLiteral("[ERROR]")).isEmpty(),
                 qPrintable(QString::fromUtf8(context) + u'\n' + apply.join(u'\n')));
        // Every content exactly once.
        std::multiset<Bytes> contents_before, contents_after;
        for (const auto& [path, what] : before)
            contents_before.insert(what);
        for (const auto& [path, what] : after)
            contents_after.insert(what);
        QVERIFY2(contents_before == contents_after, context.constData());
        // At the place the log says.
        QString why;
        const auto said = replay(before, apply, why);
        QVERIFY2(said, qPrintable(QString::fromUtf8(context) + u' ' + why));
        QVERIFY2(*said == after, qPrintable(QString::fromUtf8(context) + u'\n' + apply.join(u'\n') + u'\n' +
                                            describe(after)));
        const QString difference = compare_preview_and_apply(preview, apply);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QString::fromUtf8(context) + u' ' + difference + u'\n' + preview.join(u'\n') +
                            QStringLiteral("\n---\n") + apply.join(u'\n')));

        // Once more over the result: a second Apply keeps every content too,
        // and where folder lines place the files, the log still says where.
        if (o.folders && !o.selected) {
            const QStringList again = run(true);
            const Snapshot final_tree = snapshot(root);
            const auto said_again = replay(after, again, why);
            QVERIFY2(said_again && *said_again == final_tree,
                     qPrintable(QString::fromUtf8(context) + u' ' + why + u'\n' + again.join(u'\n')));
        }
    }
}

QTEST_GUILESS_MAIN(PropertyTest)
#include "test_property.moc"

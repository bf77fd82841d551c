#include "engine/organize.h"

#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"
#include "engine/map_types.h"
#include "engine/material_sets.h"
#include "engine/rename_pass.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace engine {

namespace {

using namespace Qt::StringLiterals;

// Folders nested deeper than this are left as they are: no real library goes
// near it, and it bounds the walk.
constexpr int MAX_DEPTH = 32;

// A set's name must be this long for an image whose name begins with it to
// join the set: shorter names (a, T_) begin too many names.
constexpr int MIN_PREFIX_KEY = 3;

// How many numbered names a new folder or a moved file may try.
constexpr int MAX_NAME_TRIES = 10000;

struct Folder
{
    Path path;
    std::shared_ptr<const OpenFolder> open;
    int depth = 0;    // 0: the root, 1: a variant folder, more: nested
    int variant = -1; // the variant folder it lies in (itself at depth 1), -1 for the root
    int parent = -1;
    std::vector<int> children;
    std::vector<int> images; // indices of its images
    // The names of the folders from its variant folder (or the root) down to
    // it, for telling apart files that would meet.
    QStringList trail;
};

struct Image
{
    int folder = 0;
    const NamedEntry* entry = nullptr;
    QString stem;
    bool typed = false;
    // The key of the set its name reads as a map of, word by word, whether
    // or not the detection types it (standard keywords do not type
    // `Rock02_H`); empty when it is no map or named after its map word alone.
    QString word_key;
    QString type; // its map type, when it has one
    QString set;  // the set's name as written; empty: named after nothing but its map word
    QString key;  // set_key(set)
    bool moves = false;
    QString destination_name;
};

// One material set of one scope (the root, or one variant folder with the
// folders nested in it).
struct Set
{
    QString name;            // as written by its first image
    std::vector<int> images; // indices into the images, in scan order
};

class Planner
{
public:
    Planner(const OrganizeParameters& p, const OrganizeEventKinds& kinds)
        : m_p(p)
        , m_kinds(kinds)
    {}

    Plan plan(OrganizeCounts* counts, std::vector<OrganizeFinding>* findings)
    {
        auto root = std::make_shared<const OpenFolder>(m_p.root);
        if (root->error()) {
            Event event;
            event.kind = m_kinds.unlistable;
            event.path = m_p.root;
            event.is_folder = true;
            event.text = *root->error();
            m_plan.report(event);
            return std::move(m_plan);
        }
        const int workers = m_p.workers > 0 ? m_p.workers : (root->remote() ? DEFAULT_WORKERS : 1);
        m_plan.workers = workers;
        for (const NamedEntry& entry : root->entries())
            m_root_names.insert(fs::comparison_form(entry.name));
        m_folders.push_back({m_p.root, root, 0, -1, -1, {}, {}, {}});
        scan(0);

        // The root's own sets: each goes to a folder of its own.
        plan_scope(0);
        for (const int child : m_folders[0].children)
            plan_scope(child);
        plan_removals();
        if (counts)
            *counts = m_counts;
        if (findings)
            *findings = std::move(m_findings);
        return std::move(m_plan);
    }

private:
    // Reads `index` and the folders below it (the selected variant folders
    // below the root).
    void scan(int index)
    {
        const Folder folder = m_folders[std::size_t(index)];
        const std::vector<NamedEntry>& entries = folder.open->entries();
        std::vector<int> image_indices;
        std::vector<QStringView> stems;
        for (const NamedEntry& entry : entries) {
            if (entry.kind == EntryKind::File) {
                const QString suffix = suffix_of(entry.name);
                if (!is_image_suffix(suffix))
                    continue;
                Image image;
                image.folder = index;
                image.entry = &entry;
                image.stem = entry.name.left(entry.name.size() - suffix.size());
                image_indices.push_back(int(m_images.size()));
                m_folders[std::size_t(index)].images.push_back(int(m_images.size()));
                m_images.push_back(std::move(image));
            }
        }
        for (const int i : image_indices)
            stems.push_back(m_images[std::size_t(i)].stem);
        // Which images are maps is the detection's to say; where a set's
        // name ends is read word by word whatever the detection (a keyword
        // found anywhere in a name says nothing of where the name ends).
        const MapTypeDetector detector(m_p.detection, stems);
        std::optional<MapTypeDetector> words;
        if (m_p.detection != Detection::Extended)
            words.emplace(Detection::Extended, stems);
        for (const int i : image_indices) {
            Image& image = m_images[std::size_t(i)];
            const MapTypeDecision named = (words ? *words : detector).explain(image.stem);
            const std::optional<QString> type = words ? detector.detect(image.stem) : named.type;
            image.typed = type.has_value();
            image.type = type.value_or(QString());
            // A picture that reads as no map (a render, a preview) is never
            // moved as one, whatever keyword the detection finds in it.
            if (named.no_type_reason == NoTypeReason::NotAMap)
                image.typed = false;
            if (!image.typed || !named.type)
                image.set = trim_set_name(image.stem);
            else if (!named.set_name.isEmpty())
                image.set = trim_set_name(named.set_name);
            else
                image.set = set_name(image.stem, named);
            image.key = set_key(image.set);
            if (named.type && named.no_type_reason != NoTypeReason::NotAMap) {
                image.word_key = image.typed
                                     ? image.key
                                     : set_key(!named.set_name.isEmpty() ? trim_set_name(named.set_name)
                                                                         : set_name(image.stem, named));
            }
        }

        if (folder.depth >= MAX_DEPTH)
            return;
        for (const NamedEntry& entry : entries) {
            if (entry.kind != EntryKind::Folder || (folder.depth > 0 && entry.link))
                continue;
            Path path = folder.path.child(entry.native_name);
            if (folder.depth == 0 && m_p.selected_subfolders && !m_p.selected_subfolders->contains(path))
                continue;
            auto open = std::make_shared<const OpenFolder>(*folder.open, entry.name);
            if (open->error()) {
                if (folder.open->is_dir(entry.name)) {
                    Event event;
                    event.kind = m_kinds.unlistable;
                    event.path = path;
                    event.is_folder = true;
                    event.text = *open->error();
                    m_plan.report(event);
                }
                continue;
            }
            Folder child;
            child.path = std::move(path);
            child.open = std::move(open);
            child.depth = folder.depth + 1;
            child.parent = index;
            child.variant = folder.depth == 0 ? int(m_folders.size()) : folder.variant;
            if (folder.depth > 0) {
                child.trail = folder.trail;
                child.trail << entry.name;
            }
            const int child_index = int(m_folders.size());
            m_folders.push_back(std::move(child));
            m_folders[std::size_t(index)].children.push_back(child_index);
            scan(child_index);
        }
    }

    // The folders of a scope: the root alone, or a variant folder and every
    // folder nested in it.
    std::vector<int> scope_folders(int top) const
    {
        std::vector<int> folders{top};
        if (top == 0)
            return folders;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            for (const int child : m_folders[std::size_t(folders[i])].children)
                folders.push_back(child);
        }
        return folders;
    }

    void plan_scope(int top)
    {
        std::vector<int> images;
        for (const int folder : scope_folders(top)) {
            const std::vector<int>& in_folder = m_folders[std::size_t(folder)].images;
            images.insert(images.end(), in_folder.begin(), in_folder.end());
        }
        std::sort(images.begin(), images.end());

        // The typed images make the sets. An image named after its map word
        // alone belongs to the set its folder holds: in the scope's top
        // folder the top folder's own; below it, the scope's one named set.
        QSet<QString> named_keys;
        QString named;
        for (const int i : images) {
            const Image& image = m_images[std::size_t(i)];
            if (image.typed && !image.key.isEmpty()) {
                if (named_keys.isEmpty())
                    named = image.set;
                named_keys.insert(image.key);
            }
        }
        for (const int i : images) {
            Image& image = m_images[std::size_t(i)];
            if (!image.typed || !image.key.isEmpty())
                continue;
            if (named_keys.size() == 1) {
                image.key = *named_keys.cbegin();
                image.set = named;
                continue;
            }
            const Folder& named_after = image.folder == top || named_keys.isEmpty()
                                            ? m_folders[std::size_t(top)]
                                            : m_folders[std::size_t(image.folder)];
            image.set = named_after.path.name();
            image.key = set_key(image.set) + u'\x01'; // never meets a set named by its maps
        }

        std::vector<Set> sets;
        for (const int i : images) {
            const Image& image = m_images[std::size_t(i)];
            if (!image.typed)
                continue;
            const auto found = std::find_if(sets.begin(), sets.end(), [&](const Set& set) {
                return m_images[std::size_t(set.images.front())].key == image.key;
            });
            if (found == sets.end())
                sets.push_back({image.set, {i}});
            else
                found->images.push_back(i);
        }
        if (sets.empty())
            return;
        merge_quirks(sets);
        QHash<QString, std::size_t> by_key;
        for (std::size_t set = 0; set < sets.size(); ++set) {
            for (const int i : sets[set].images)
                by_key.insert(m_images[std::size_t(i)].key, set);
        }
        // An image that carries no map word but is named like a set, alone
        // or with more after it, is that set's too (its preview, its colour
        // map, a map of a kind no word names): the set with the longest such
        // name takes it. Below the scope's top folder only in a folder that
        // holds maps: a folder of previews is left as it is.
        QSet<int> map_folders;
        for (const Set& set : sets) {
            for (const int i : set.images)
                map_folders.insert(m_images[std::size_t(i)].folder);
        }
        for (const int i : images) {
            const Image& image = m_images[std::size_t(i)];
            if (image.typed || (image.folder != top && !map_folders.contains(image.folder)))
                continue;
            // The longest set name it begins with: its own beginnings looked up,
            // longest first.
            for (qsizetype length = image.key.size(); length >= MIN_PREFIX_KEY; --length) {
                const auto found = by_key.constFind(image.key.left(length));
                if (found != by_key.cend()) {
                    sets[*found].images.push_back(i);
                    break;
                }
            }
        }

        // The scope's own material. A variant folder holds several materials
        // only when two sets or more are whole materials (two map types or
        // more each); then its own is the only one with maps directly in it,
        // if there is one. Otherwise the folder is one material, named in
        // more than one way: its largest set, with the others in it. The
        // root has none.
        int own = -1;
        if (top != 0) {
            std::vector<std::size_t> whole;
            for (std::size_t set = 0; set < sets.size(); ++set) {
                if (types_of(sets[set]).size() >= 2)
                    whole.push_back(set);
            }
            if (whole.size() < 2) {
                std::size_t largest = 0;
                for (std::size_t set = 1; set < sets.size(); ++set) {
                    if (sets[set].images.size() > sets[largest].images.size())
                        largest = set;
                }
                for (std::size_t set = 0; set < sets.size(); ++set) {
                    if (set != largest)
                        sets[largest].images.insert(sets[largest].images.end(), sets[set].images.begin(),
                                                    sets[set].images.end());
                }
                Set one = std::move(sets[largest]);
                sets.clear();
                sets.push_back(std::move(one));
                own = 0;
            } else {
                for (std::size_t s = 0; s < sets.size(); ++s) {
                    const bool direct = std::any_of(sets[s].images.begin(), sets[s].images.end(), [&](int i) {
                        return m_images[std::size_t(i)].folder == top && m_images[std::size_t(i)].typed;
                    });
                    if (direct) {
                        own = own == -1 ? int(s) : -2;
                    }
                }
                own = std::max(own, -1);
            }
        }

        // A set found only in folders below the variant folder goes up into
        // it only when nothing there reads as another material's map: the
        // detection may not type `Rock02_H`, but its name says it is one, and
        // the set would share the folder with it. It then gets a folder of
        // its own, as the sets of a folder of several materials do.
        if (own >= 0 && lies_below(top, sets[std::size_t(own)]) &&
            holds_other_maps(top, sets[std::size_t(own)]))
            own = -1;

        if (own >= 0) {
            Set& set = sets[std::size_t(own)];
            // Images below the variant folder in a folder that holds this set
            // alone go up with it, whatever they are: what Cleanup would bin
            // there is most likely a map of it that no word names.
            QHash<int, int> sets_in_folder;
            for (std::size_t s = 0; s < sets.size(); ++s) {
                QSet<int> seen;
                for (const int i : sets[s].images)
                    seen.insert(m_images[std::size_t(i)].folder);
                for (const int f : seen)
                    ++sets_in_folder[f];
            }
            QSet<int> members(set.images.begin(), set.images.end());
            for (const int i : images) {
                const Image& image = m_images[std::size_t(i)];
                if (!members.contains(i) && image.folder != top && !image.typed &&
                    sets_in_folder.value(image.folder) == 1 && folder_holds(image.folder, set)) {
                    set.images.push_back(i);
                    members.insert(i);
                }
            }
            std::vector<int> up;
            for (const int i : set.images) {
                if (m_images[std::size_t(i)].folder != top)
                    up.push_back(i);
            }
            if (!up.empty())
                plan_move_up(top, up);
        }
        for (std::size_t s = 0; s < sets.size(); ++s) {
            if (int(s) != own)
                plan_new_folder(top, sets[s]);
        }
        find(top, sets);
    }

    // What a scope's sets tell explain: several materials in one folder, maps
    // in nested folders, one map type several times in a set.
    void find(int top, const std::vector<Set>& sets)
    {
        const Path& folder = m_folders[std::size_t(top)].path;
        if (top == 0 || sets.size() > 1) {
            OrganizeFinding finding;
            finding.kind = top == 0 ? OrganizeFinding::Kind::MapsInRoot : OrganizeFinding::Kind::FlatFolder;
            finding.folder = folder;
            for (const Set& set : sets)
                finding.sets << set.name;
            m_findings.push_back(std::move(finding));
        }
        qint64 nested = 0;
        for (const Set& set : sets) {
            for (const int i : set.images)
                nested += m_images[std::size_t(i)].folder != top && m_images[std::size_t(i)].typed ? 1 : 0;
        }
        if (nested > 0)
            m_findings.push_back({OrganizeFinding::Kind::NestedMaps, folder, {}, nested, {}});
        for (const Set& set : sets) {
            std::map<QString, qint64> types;
            for (const int i : set.images) {
                if (m_images[std::size_t(i)].typed)
                    ++types[m_images[std::size_t(i)].type];
            }
            for (const auto& [type, count] : types) {
                if (count > 1)
                    m_findings.push_back(
                        {OrganizeFinding::Kind::DuplicateType, folder, {set.name}, count, type});
            }
        }
    }

    // The map types of a set's images.
    QSet<QString> types_of(const Set& set) const
    {
        QSet<QString> types;
        for (const int i : set.images) {
            if (m_images[std::size_t(i)].typed)
                types.insert(m_images[std::size_t(i)].type);
        }
        return types;
    }

    // One material is sometimes named in two ways in one place: its maps
    // Asphalt_Color and Asphalt_Normal beside Asphalt_Ambient Occlusion. A
    // set whose name is another's with more words after it, and which has
    // none of that other's map types, is that one's.
    void merge_quirks(std::vector<Set>& sets) const
    {
        if (sets.size() < 2)
            return;
        auto words_of = [](const QString& name) {
            QStringList words;
            QString word;
            for (const QChar c : name) {
                if (c.isLetterOrNumber()) {
                    word += c.toCaseFolded();
                } else if (!word.isEmpty()) {
                    words << word;
                    word.clear();
                }
            }
            if (!word.isEmpty())
                words << word;
            return words;
        };
        std::vector<QStringList> words;
        for (const Set& set : sets)
            words.push_back(words_of(set.name));
        std::vector<int> into(sets.size(), -1);
        for (std::size_t longer = 0; longer < sets.size(); ++longer) {
            qsizetype best = 0;
            for (std::size_t shorter = 0; shorter < sets.size(); ++shorter) {
                const QStringList& a = words[shorter];
                const QStringList& b = words[longer];
                if (shorter == longer || a.isEmpty() || a.size() >= b.size() || a.size() <= best ||
                    b.mid(0, a.size()) != a)
                    continue;
                if (types_of(sets[longer]).intersects(types_of(sets[shorter])))
                    continue;
                into[longer] = int(shorter);
                best = a.size();
            }
        }
        // Follow chains to the set that stays, then move the images over.
        for (std::size_t set = 0; set < sets.size(); ++set) {
            int target = into[set];
            while (target >= 0 && into[std::size_t(target)] >= 0)
                target = into[std::size_t(target)];
            if (target >= 0)
                sets[std::size_t(target)].images.insert(sets[std::size_t(target)].images.end(),
                                                        sets[set].images.begin(), sets[set].images.end());
        }
        std::vector<Set> kept;
        for (std::size_t set = 0; set < sets.size(); ++set) {
            if (into[set] < 0)
                kept.push_back(std::move(sets[set]));
        }
        sets = std::move(kept);
    }

    bool lies_below(int top, const Set& set) const
    {
        return std::none_of(set.images.begin(), set.images.end(),
                            [&](int i) { return m_images[std::size_t(i)].folder == top; });
    }

    // Whether `folder` holds a map named after a material other than `set`'s.
    bool holds_other_maps(int folder, const Set& set) const
    {
        QSet<QString> keys;
        for (const int i : set.images)
            keys.insert(m_images[std::size_t(i)].key);
        const std::vector<int>& images = m_folders[std::size_t(folder)].images;
        return std::any_of(images.begin(), images.end(), [&](int i) {
            const QString& key = m_images[std::size_t(i)].word_key;
            return !key.isEmpty() && !keys.contains(key);
        });
    }

    bool folder_holds(int folder, const Set& set) const
    {
        return std::any_of(set.images.begin(), set.images.end(),
                           [&](int i) { return m_images[std::size_t(i)].folder == folder; });
    }

    // A name for `image` in a folder whose names (comparison forms) are
    // `taken`: its own, or when that is taken its own with the names of the
    // folders it comes from, then numbered.
    QString free_name(const Image& image, QSet<QString>& taken, bool with_trail) const
    {
        const QString& name = image.entry->name;
        const QString suffix = name.mid(image.stem.size());
        QStringList candidates;
        const QStringList& trail = m_folders[std::size_t(image.folder)].trail;
        if (!with_trail || trail.isEmpty())
            candidates << name;
        if (!trail.isEmpty())
            candidates << image.stem + u'_' + trail.join(u'_') + suffix;
        for (const QString& candidate : candidates) {
            if (!taken.contains(fs::comparison_form(candidate)) && valid(candidate)) {
                taken.insert(fs::comparison_form(candidate));
                return candidate;
            }
        }
        for (int n = 2; n < MAX_NAME_TRIES; ++n) {
            const QString candidate = candidates.back().left(candidates.back().size() - suffix.size()) +
                                      u'_' + QString::number(n) + suffix;
            if (!taken.contains(fs::comparison_form(candidate)) && valid(candidate)) {
                taken.insert(fs::comparison_form(candidate));
                return candidate;
            }
        }
        return {};
    }

    static bool valid(const QString& name)
    {
        try {
            check_name(name);
            return true;
        } catch (const InvalidName&) {
            return false;
        }
    }

    // The moves of `images` (and their sidecars) into `destination` under
    // their planned names. The names a sidecar takes are reserved in `taken`.
    struct Move
    {
        Path from_folder;
        QString name;
        QString to_name;
    };

    std::vector<Move> moves_of(const std::vector<int>& images, QSet<QString>& taken)
    {
        // A name that comes from several folders (1K/Rock_R.png, 4K/Rock_R.png),
        // or is taken where they go, keeps the names of the folders it comes
        // from for every one of them, so that each still says what it is.
        QHash<QString, int> counts;
        for (const int i : images)
            ++counts[fs::comparison_form(m_images[std::size_t(i)].entry->name)];
        std::vector<Move> moves;
        for (const int i : images) {
            Image& image = m_images[std::size_t(i)];
            const QString form = fs::comparison_form(image.entry->name);
            const QString to = free_name(image, taken, counts.value(form) > 1 || taken.contains(form));
            if (to.isEmpty())
                continue;
            image.moves = true;
            const Folder& folder = m_folders[std::size_t(image.folder)];
            moves.push_back({folder.path, image.entry->name, to});
            m_moved[image.folder].insert(image.entry->name);
            for (const QLatin1StringView suffix : SIDECAR_SUFFIXES) {
                const QString sidecar = image.entry->name + suffix;
                if (!has_file(image.folder, sidecar))
                    continue;
                const QString sidecar_to = to + suffix;
                if (taken.contains(fs::comparison_form(sidecar_to)))
                    continue; // stays behind: Cleanup finds it without its entry
                taken.insert(fs::comparison_form(sidecar_to));
                moves.push_back({folder.path, sidecar, sidecar_to});
                m_moved[image.folder].insert(sidecar);
            }
        }
        return moves;
    }

    // Whether folder `index` holds a file of this name; its names are gathered
    // once, on the first question.
    bool has_file(int index, const QString& name)
    {
        auto found = m_file_names.find(index);
        if (found == m_file_names.end()) {
            QSet<QString> names;
            for (const NamedEntry& e : m_folders[std::size_t(index)].open->entries()) {
                if (e.kind == EntryKind::File)
                    names.insert(e.name);
            }
            found = m_file_names.insert(index, std::move(names));
        }
        return found->contains(name);
    }

    static Step move_step(const Move& move, const Path& destination, EventKind kind)
    {
        Step step;
        step.action = Action::Move;
        step.event.kind = kind;
        step.event.folder = move.from_folder;
        step.event.name = move.name;
        step.event.path = destination.child(move.to_name);
        return step;
    }

    void plan_move_up(int top, const std::vector<int>& images)
    {
        const Folder& variant = m_folders[std::size_t(top)];
        QSet<QString> taken;
        for (const NamedEntry& entry : variant.open->entries())
            taken.insert(fs::comparison_form(entry.name));
        const std::vector<Move> moves = moves_of(images, taken);
        if (moves.empty())
            return;
        PlanUnit unit;
        for (const Move& move : moves)
            unit.work.steps.push_back(move_step(move, variant.path, m_kinds.move_planned));
        unit.alone = true;
        m_plan.units.push_back(std::move(unit));
        ++m_counts.sets;
        ++m_counts.moved_up;
        m_counts.files += qint64(moves.size());
    }

    void plan_new_folder(int top, const Set& set)
    {
        // Named after the set; a name that is taken gets the next free one.
        QString base = set.name;
        if (!valid(base))
            base = m_folders[std::size_t(top)].path.name();
        if (!valid(base))
            base = u"Material"_s;
        QString name = base;
        for (int n = 2; m_root_names.contains(fs::comparison_form(name)) && n < MAX_NAME_TRIES; ++n)
            name = base + u'_' + QString::number(n);
        m_root_names.insert(fs::comparison_form(name));

        QSet<QString> taken;
        std::vector<Move> moves = moves_of(set.images, taken);
        if (moves.empty())
            return;
        m_counts.files += qint64(moves.size());
        PlanUnit unit;
        Step make;
        make.action = Action::MakeFolder;
        make.event.kind = m_kinds.folder_planned;
        make.event.path = m_p.root.child(name);
        make.event.is_folder = true;
        unit.head.steps.push_back(std::move(make));
        unit.body = [moves = std::move(moves), kind = m_kinds.move_planned](const HeadResult& head) {
            StepGroup group;
            // Into the folder as it was made (or would be).
            const Outcome made = head.outcomes.front();
            if (made != Outcome::Done && made != Outcome::Planned)
                return group;
            const Path& destination = head.steps.front().event.path;
            for (const Move& move : moves)
                group.steps.push_back(move_step(move, destination, kind));
            return group;
        };
        unit.alone = true;
        m_plan.units.push_back(std::move(unit));
        ++m_counts.sets;
        ++m_counts.new_folders;
    }

    // Folders the moves leave empty, deepest first; never the root.
    void plan_removals()
    {
        std::vector<char> emptied(m_folders.size(), 0);
        // Folders come after their parents in m_folders: walk backwards.
        for (std::size_t f = m_folders.size(); f-- > 1;) {
            const Folder& folder = m_folders[f];
            const QSet<QString>& moved = m_moved[int(f)];
            if (moved.isEmpty() && folder.children.empty())
                continue;
            QSet<QString> emptied_children;
            for (const int child : folder.children) {
                if (emptied[std::size_t(child)])
                    emptied_children.insert(m_folders[std::size_t(child)].path.name());
            }
            bool empty = true;
            for (const NamedEntry& entry : folder.open->entries()) {
                if (!moved.contains(entry.name) && !emptied_children.contains(entry.name)) {
                    empty = false;
                    break;
                }
            }
            emptied[f] = empty && (!moved.isEmpty() || !emptied_children.isEmpty()) ? 1 : 0;
        }
        PlanUnit unit;
        // Deepest first: a folder after the folders in it.
        std::vector<std::size_t> order;
        for (std::size_t f = 1; f < m_folders.size(); ++f) {
            if (emptied[f])
                order.push_back(f);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return m_folders[a].depth > m_folders[b].depth;
        });
        for (const std::size_t f : order) {
            Step step;
            step.action = Action::RemoveFolder;
            step.event.kind = m_kinds.removal_planned;
            step.event.path = m_folders[f].path;
            step.event.is_folder = true;
            unit.work.steps.push_back(std::move(step));
            ++m_counts.removed;
        }
        if (!unit.work.steps.empty())
            m_plan.units.push_back(std::move(unit));
    }

    const OrganizeParameters& m_p;
    const OrganizeEventKinds m_kinds;
    Plan m_plan;
    OrganizeCounts m_counts;
    std::vector<OrganizeFinding> m_findings;
    std::vector<Folder> m_folders;
    std::vector<Image> m_images;
    QSet<QString> m_root_names;        // comparison forms of the root's names, and of the folders planned
    QHash<int, QSet<QString>> m_moved; // per folder, the names that move out of it
    QHash<int, QSet<QString>> m_file_names; // per folder asked about, the names of its files
};

} // namespace

Plan plan_organize(const OrganizeParameters& parameters,
                   const OrganizeEventKinds& kinds,
                   OrganizeCounts* counts,
                   std::vector<OrganizeFinding>* findings)
{
    return Planner(parameters, kinds).plan(counts, findings);
}

} // namespace engine

#include "engine/rename_pass.h"

#include "engine/base_names.h"
#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"
#include "engine/map_types.h"
#include "engine/material_sets.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

namespace {

// No file system accepts a name anywhere near this long, so wider padding
// could only fail at the rename; it would just cost memory first.
constexpr int MAX_INDEX_WIDTH = 4096;

QString folder_number(qint64 number, int width)
{
    return QString::number(number).rightJustified(std::clamp(width, 1, MAX_INDEX_WIDTH), u'0');
}

// Which of `targets` are taken before their turn: held by one of `entries`,
// or by an earlier target, as the file system compares names. Null targets
// take no part.
std::vector<bool> taken_targets(const std::vector<NamedEntry>& entries,
                                const std::vector<const QString*>& targets)
{
    // Every entry's name and every target, sorted so that equal names meet,
    // an entry before the targets and earlier targets before later ones: a
    // target is taken when it follows an equal name. One sort by length and
    // then by units costs less than hashing them all.
    struct Name
    {
        QString form;
        qsizetype target; // -1 for an entry
    };
    std::vector<Name> names;
    names.reserve(entries.size() + targets.size());
    for (const NamedEntry& entry : entries)
        names.push_back({fs::comparison_form(entry.name), -1});
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i])
            names.push_back({fs::comparison_form(*targets[i]), qsizetype(i)});
    }
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
        if (a.form.size() != b.form.size())
            return a.form.size() < b.form.size();
        if (const int order =
                std::memcmp(a.form.constData(), b.form.constData(), std::size_t(a.form.size()) * 2))
            return order < 0;
        return a.target < b.target;
    });
    std::vector<bool> taken(targets.size());
    for (std::size_t k = 1; k < names.size(); ++k) {
        if (names[k].target >= 0 && names[k].form == names[k - 1].form)
            taken[std::size_t(names[k].target)] = true;
    }
    return taken;
}

// Marks the renames of `steps` whose targets no entry and no earlier rename
// holds: the executor journals runs of such renames in one write.
void mark_free_targets(const std::vector<NamedEntry>& entries, std::vector<Step>& steps)
{
    std::vector<const QString*> targets(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].action == Action::Rename)
            targets[i] = &steps[i].event.new_name;
    }
    const std::vector<bool> taken = taken_targets(entries, targets);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i].target_free = steps[i].action == Action::Rename && !taken[i];
}

// The sidecar files among a folder's entries, by their names. Most folders
// have none, and then nothing is kept.
class Sidecars
{
public:
    explicit Sidecars(const std::vector<NamedEntry>& entries)
    {
        for (const NamedEntry& entry : entries) {
            // ".meta" and ".import" end in 'a' and 't': most names are passed
            // over at their last letter.
            const QString& name = entry.name;
            if (entry.kind == EntryKind::File && !name.isEmpty() &&
                (name.back() == u'a' || name.back() == u't') && !sidecar_owner(name).isEmpty())
                m_files.insert(name, &entry);
        }
    }

    // Adds a rename of each sidecar of `owner` (the step at `owner_index`
    // of `steps`, renamed to `new_name`) right after it.
    void follow(std::vector<Step>& steps,
                std::size_t owner_index,
                const QString& name,
                const QString& new_name,
                const Path& folder) const
    {
        if (m_files.isEmpty())
            return;
        for (const QLatin1StringView s : SIDECAR_SUFFIXES) {
            const auto found = m_files.constFind(name + s);
            if (found == m_files.cend())
                continue;
            Step step;
            step.action = Action::Rename;
            step.event.kind = EventKind::FilePlanned;
            step.event.folder = folder;
            step.event.name = (*found)->name;
            step.event.new_name = new_name + s;
            step.entry = *found;
            step.follows = int(owner_index);
            steps.push_back(std::move(step));
        }
    }

private:
    QHash<QString, const NamedEntry*> m_files;
};

// Where several images of a folder would take one name (resolutions and
// formats of one map: Rock_R_1K.png, Rock_R_4K.png), the one of the highest
// resolution, read from its name, goes first, so that it takes the name and
// the others keep theirs. The others stay in their order.
void highest_resolution_first(std::vector<Step>& steps)
{
    // Blocks: an image's rename and its sidecars' after it.
    struct Block
    {
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].follows >= 0 && !blocks.empty())
            blocks.back().end = i + 1;
        else
            blocks.push_back({i, i + 1});
    }
    QHash<QString, std::vector<std::size_t>> by_target;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Step& step = steps[blocks[b].begin];
        if (step.action == Action::Rename)
            by_target[fs::comparison_form(step.event.new_name)].push_back(b);
    }
    std::vector<std::size_t> order(blocks.size());
    for (std::size_t b = 0; b < order.size(); ++b)
        order[b] = b;
    bool moved = false;
    for (const std::vector<std::size_t>& group : std::as_const(by_target)) {
        if (group.size() < 2)
            continue;
        auto resolution = [&](std::size_t b) {
            const QString& name = steps[blocks[b].begin].event.name;
            return resolution_of(QStringView(name).left(name.size() - suffix_of(name).size())).value_or(0);
        };
        std::size_t best = group.front();
        for (const std::size_t b : group) {
            if (resolution(b) > resolution(best))
                best = b;
        }
        if (best == group.front())
            continue;
        order.erase(std::find(order.begin(), order.end(), best));
        order.insert(std::find(order.begin(), order.end(), group.front()), best);
        moved = true;
    }
    if (!moved)
        return;
    std::vector<Step> ordered;
    ordered.reserve(steps.size());
    for (const std::size_t b : order) {
        const int leader = int(ordered.size());
        for (std::size_t i = blocks[b].begin; i < blocks[b].end; ++i) {
            ordered.push_back(std::move(steps[i]));
            if (i > blocks[b].begin)
                ordered.back().follows = leader;
        }
    }
    steps = std::move(ordered);
}

// The images of an open folder, in the order of its entries, and what
// happens to each: renamed to "{folder_display_name}_{map type}{suffix}", or
// as `scheme` names it (with its sidecars after it), or reported as having no
// map type, no word in the scheme, or its name already. A new name that
// cannot stand as a name ends the steps with a Stop, where a pass that
// decides one file at a time would have thrown.
std::vector<Step> plan_files(const OpenFolder& open_folder,
                             const QString& folder_display_name,
                             Detection detection,
                             const NameScheme& scheme,
                             bool journaled)
{
    // The default scheme's words are the types' own names, which detection
    // reads back; another scheme's words (N, BC, MaskMap) may read as no
    // type or as another, so a name that already is the scheme's own stays.
    const bool default_names = scheme.is_default();
    const QSet<QString> own_stems = default_names ? QSet<QString>() : scheme.own_stems(folder_display_name);
    // Extended detection reads each name beside the folder's other images.
    std::optional<MapTypeDetector> detector;
    if (detection == Detection::Extended) {
        std::vector<QStringView> stems;
        for (const NamedEntry& entry : open_folder.entries()) {
            const QString suffix = suffix_of(entry.name);
            if (entry.kind == EntryKind::File && is_image_suffix(suffix))
                stems.push_back(QStringView(entry.name).left(entry.name.size() - suffix.size()));
        }
        detector.emplace(detection, stems);
    }
    const Sidecars sidecars(open_folder.entries());

    std::vector<Step> steps;
    steps.reserve(open_folder.entries().size());
    for (const NamedEntry& entry : open_folder.entries()) {
        if (entry.kind != EntryKind::File)
            continue;
        const QString& file_name = entry.name;
        const QString suffix = suffix_of(file_name);
        if (!is_image_suffix(suffix))
            continue;
        Step step;
        step.event.name = file_name;
        const QStringView stem = QStringView(file_name).left(file_name.size() - suffix.size());
        if (!own_stems.isEmpty() && own_stems.contains(stem.toString())) {
            step.event.kind = EventKind::FileAlreadyNamed;
            steps.push_back(std::move(step));
            continue;
        }
        const std::optional<QString> map_type = detector ? detector->detect(stem) : detect_map_type(stem);
        if (!map_type) {
            step.event.kind = EventKind::FileNoMapType;
            steps.push_back(std::move(step));
            continue;
        }
        QString& new_name = step.event.new_name;
        if (default_names) {
            new_name.reserve(folder_display_name.size() + 1 + map_type->size() + suffix.size());
            new_name += folder_display_name;
            new_name += u'_';
            new_name += *map_type;
            new_name += suffix;
        } else if (const std::optional<QString> word = scheme.word_for(*map_type)) {
            new_name = scheme.file_name(folder_display_name, *word, suffix);
        } else {
            // Never guessed: a packed map or a DirectX normal the scheme has
            // no word for keeps its name.
            step.event.kind = EventKind::FileNoSchemeWord;
            step.event.text = *map_type;
            steps.push_back(std::move(step));
            continue;
        }
        if (new_name == file_name) {
            step.event.kind = EventKind::FileAlreadyNamed;
            step.event.new_name.clear();
            steps.push_back(std::move(step));
            continue;
        }
        try {
            check_name(new_name);
        } catch (const InvalidName&) {
            Step stop;
            stop.action = Action::Stop;
            stop.failure = std::current_exception();
            steps.push_back(std::move(stop));
            break;
        }
        step.action = Action::Rename;
        step.event.kind = EventKind::FilePlanned;
        step.entry = &entry;
        const QString target = new_name;
        steps.push_back(std::move(step));
        sidecars.follow(steps, steps.size() - 1, file_name, target, Path());
    }
    if (detection == Detection::Extended)
        highest_resolution_first(steps);
    if (journaled)
        mark_free_targets(open_folder.entries(), steps);
    return steps;
}

// The file pass's steps in `folder`, opened as `open_folder`: when it could
// not be opened, nothing when it is no folder (no line; `is_dir` is asked
// only then), one FilesUnlistable report when it cannot be listed.
StepGroup plan_files_in(std::shared_ptr<const OpenFolder> open_folder,
                        const std::function<bool()>& is_dir,
                        const Path& folder,
                        const QString& folder_display_name,
                        Detection detection,
                        const NameScheme& scheme,
                        bool journaled)
{
    StepGroup group;
    if (open_folder->error()) {
        if (is_dir()) {
            Step step;
            step.event.kind = EventKind::FilesUnlistable;
            step.event.folder = folder;
            step.event.text = *open_folder->error();
            group.steps.push_back(std::move(step));
        }
        return group;
    }
    group.steps = plan_files(*open_folder, folder_display_name, detection, scheme, journaled);
    group.place = std::move(open_folder);
    group.folder = folder;
    return group;
}

// The same for the entry `name` of the root, opened relative to it.
StepGroup plan_files_at(const std::shared_ptr<const OpenFolder>& root_folder,
                        const QString& name,
                        const Path& folder,
                        const QString& folder_display_name,
                        Detection detection,
                        const NameScheme& scheme,
                        bool journaled)
{
    return plan_files_in(
        std::make_shared<const OpenFolder>(*root_folder, name), [&] { return root_folder->is_dir(name); },
        folder, folder_display_name, detection, scheme, journaled);
}

Event root_event(EventKind kind, const Path& root, const QString& text = QString())
{
    Event event;
    event.kind = kind;
    event.folder = root;
    event.text = text;
    return event;
}

} // namespace

Plan plan_rename_pass(const RenameParameters& p)
{
    Plan plan;
    const Path& root = p.root;
    // The root is opened once: every folder-level call is made relative to
    // it. Opening it is also the test that it is a folder.
    auto root_folder = std::make_shared<const OpenFolder>(root);
    if (root_folder->error()) {
        if (!root.is_dir())
            plan.report(root_event(EventKind::RootMissing, root));
        else
            plan.report(root_event(EventKind::SubfoldersUnlistable, root, *root_folder->error()));
        return plan;
    }
    const int workers = p.workers > 0 ? p.workers : (root_folder->remote() ? DEFAULT_WORKERS : 1);
    plan.workers = workers;
    // Which folders can be worked in side by side; the serial pass needs not know.
    const std::vector<bool> distinct = workers > 1 ? root_folder->distinct_folders()
                                                   : std::vector<bool>(root_folder->entries().size(), false);
    struct Subfolder
    {
        Path path;
        const NamedEntry* entry;
        bool distinct;
    };
    std::vector<Subfolder> subfolders;
    for (std::size_t i = 0; i < root_folder->entries().size(); ++i) {
        const NamedEntry& entry = root_folder->entries()[i];
        if (entry.kind != EntryKind::Folder)
            continue;
        Path path = root.child(entry.native_name);
        if (!p.selected_subfolders || p.selected_subfolders->contains(path))
            subfolders.push_back({std::move(path), &entry, distinct[i]});
    }
    if (subfolders.empty()) {
        plan.report(root_event(EventKind::Info, root,
                               p.selected_subfolders ? QStringLiteral("No selected subfolders to process.")
                                                     : QStringLiteral("No subfolders found to process.")));
        return plan;
    }
    plan.report(root_event(EventKind::Info, root,
                           QStringLiteral("Found ") + QString::number(subfolders.size()) +
                               QStringLiteral(" subfolder(s) in '") + root.text() + QStringLiteral("'.")));

    const bool group_mode = p.naming_mode == MODE_GROUP_EXISTING;

    // Group bases come from the names before anything is renamed.
    std::vector<QString> group_bases;
    if (group_mode && p.rename_subfolders) {
        group_bases.reserve(subfolders.size());
        for (const Subfolder& folder : subfolders) {
            QString base =
                derive_group_base_name(folder.path.name(), p.remove_tokens, p.base_tokens_from_left);
            group_bases.push_back(base.isEmpty() ? folder.path.name() : std::move(base));
        }
    }

    // The new folder names, numbered in the order of the folders. A name that
    // cannot stand is only refused when its folder's turn comes.
    std::vector<QString> new_names;
    if (p.rename_subfolders) {
        new_names.reserve(subfolders.size());
        QHash<QString, qint64> per_base_counters;
        qint64 index = p.start_index;
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            QString base;
            qint64 number;
            if (group_mode) {
                base = group_bases[i];
                const auto counter = per_base_counters.constFind(base);
                number = counter == per_base_counters.cend() ? p.start_index : *counter;
                per_base_counters.insert(base, number + 1);
            } else {
                base = compute_base_name(p.category, p.subcategory, subfolders[i].entry->name);
                number = index;
                ++index;
            }
            new_names.push_back(base + u'_' + folder_number(number, p.index_width));
        }
    }

    // The heads: each folder's rename in the root, its sidecars' after it.
    // Whether a target is free is asked of all of them together, as the
    // journal groups a rename with the changes before it only when no taken
    // target can refuse it.
    const Sidecars root_sidecars(root_folder->entries());
    std::vector<std::vector<Step>> heads(subfolders.size());
    if (p.rename_subfolders) {
        std::vector<const QString*> targets;
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            const NamedEntry& entry = *subfolders[i].entry;
            std::vector<Step>& head = heads[i];
            try {
                check_name(new_names[i]);
            } catch (const InvalidName&) {
                // Stops the pass here, after all before it.
                Step stop;
                stop.action = Action::Stop;
                stop.failure = std::current_exception();
                head.push_back(std::move(stop));
                heads.resize(i + 1);
                break;
            }
            Step step;
            step.action = Action::Rename;
            step.event.kind = EventKind::FolderPlanned;
            step.event.folder = root;
            step.event.name = entry.name;
            step.event.new_name = new_names[i];
            step.entry = &entry;
            step.keeps_name = same_name(new_names[i], entry.name);
            head.push_back(std::move(step));
            if (!head.front().keeps_name)
                root_sidecars.follow(head, 0, entry.name, new_names[i], root);
        }
        for (const std::vector<Step>& head : heads) {
            for (const Step& step : head)
                targets.push_back(step.action == Action::Rename ? &step.event.new_name : nullptr);
        }
        // Only Apply journals; a preview needs not know.
        if (p.apply_changes) {
            const std::vector<bool> taken = taken_targets(root_folder->entries(), targets);
            std::size_t k = 0;
            for (std::vector<Step>& head : heads) {
                for (Step& step : head)
                    step.target_free = step.action == Action::Rename && !taken[k++];
            }
        }
    }

    for (std::size_t i = 0; i < heads.size(); ++i) {
        PlanUnit unit;
        unit.head.place = root_folder;
        unit.head.steps = std::move(heads[i]);
        const bool stops = !unit.head.steps.empty() && unit.head.steps.front().action == Action::Stop;
        if (p.rename_files && !stops) {
            unit.body = [root_folder, folder = subfolders[i].path, old_name = subfolders[i].entry->name,
                         new_name = p.rename_subfolders ? std::optional(new_names[i]) : std::nullopt,
                         detection = p.detection, scheme = p.scheme](const HeadResult& head) {
                // Where the files are and whose name they take, by what
                // became of the folder's rename.
                QString current_name = old_name;
                Path current_folder = folder;
                QString display_name = old_name;
                if (new_name) {
                    switch (head.outcomes.front()) {
                    case Outcome::Planned:
                    case Outcome::Kept:
                        display_name = *new_name;
                        break;
                    case Outcome::Done:
                        current_name = *new_name;
                        current_folder = folder.with_name(*new_name);
                        display_name = *new_name;
                        break;
                    default:
                        break;
                    }
                }
                return plan_files_at(root_folder, current_name, current_folder, display_name, detection,
                                     scheme, head.journaled);
            };
        }
        unit.alone = subfolders[i].distinct;
        plan.units.push_back(std::move(unit));
        if (stops)
            return plan;
    }
    plan.report(root_event(EventKind::Info, root, QStringLiteral("Processing complete.")));
    return plan;
}

Plan plan_files_in_folder(const Path& folder,
                          const QString& folder_display_name,
                          Detection detection,
                          const NameScheme& scheme)
{
    Plan plan;
    PlanUnit unit;
    unit.body = [folder, folder_display_name, detection, scheme](const HeadResult& head) {
        // Held open for the whole file pass: every test and rename is made
        // by name inside it. Opening it is also the test that it is a
        // folder; only when it cannot be opened does it matter whether it is
        // no folder (nothing to do, no line) or a folder that cannot be listed.
        return plan_files_in(
            std::make_shared<const OpenFolder>(folder), [&] { return folder.is_dir(); }, folder,
            folder_display_name, detection, scheme, head.journaled);
    };
    plan.units.push_back(std::move(unit));
    return plan;
}

} // namespace engine

#include "engine/rename_pass.h"

#include "engine/base_names.h"
#include "engine/fs/folder.h"
#include "engine/fs/native_rules.h"
#include "engine/map_types.h"
#include "engine/ordered_work.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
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

// One image of a folder as the file pass sees it: renamed to `new_name`, or
// reported as having no map type or its name already.
struct FileStep
{
    const NamedEntry* entry = nullptr;
    EventKind kind = EventKind::FilePlanned; // or FileNoMapType, FileAlreadyNamed
    QString new_name;
    // Apply with a journal: the first rename of a run of renames whose intents
    // go to the journal together (`batch` of them), or a rename announced on
    // its own (batch 1), or one of a run already announced (batch 0).
    qsizetype batch = 0;
};

// The images of a folder, in the order of its entries, and what happens to
// each. A new name that cannot stand as a name ends the plan: `invalid` is
// then thrown once the steps before it are done, where a pass that decides
// one file at a time would have thrown it.
struct FilePlan
{
    std::vector<FileStep> steps;
    std::exception_ptr invalid;
};

FilePlan plan_files(const OpenFolder& open_folder, const QString& folder_display_name, Detection detection)
{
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

    FilePlan plan;
    plan.steps.reserve(open_folder.entries().size());
    for (const NamedEntry& entry : open_folder.entries()) {
        if (entry.kind != EntryKind::File)
            continue;
        const QString& file_name = entry.name;
        const QString suffix = suffix_of(file_name);
        if (!is_image_suffix(suffix))
            continue;
        FileStep step;
        step.entry = &entry;
        const QStringView stem = QStringView(file_name).left(file_name.size() - suffix.size());
        const std::optional<QString> map_type = detector ? detector->detect(stem) : detect_map_type(stem);
        if (!map_type) {
            step.kind = EventKind::FileNoMapType;
            plan.steps.push_back(std::move(step));
            continue;
        }
        step.new_name.reserve(folder_display_name.size() + 1 + map_type->size() + suffix.size());
        step.new_name += folder_display_name;
        step.new_name += u'_';
        step.new_name += *map_type;
        step.new_name += suffix;
        if (step.new_name == file_name) {
            step.kind = EventKind::FileAlreadyNamed;
            plan.steps.push_back(std::move(step));
            continue;
        }
        try {
            check_name(step.new_name);
        } catch (const InvalidName&) {
            plan.invalid = std::current_exception();
            break;
        }
        plan.steps.push_back(std::move(step));
    }
    return plan;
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

// Groups the renames of a plan for the journal. A run of renames is announced
// in one write before the first of them, which keeps the journal's cost to a
// write or two per folder. A rename whose target is already taken when the
// pass starts (by an entry, or by an earlier rename of the plan) is announced
// on its own, right before it, as is the one after it: such a rename may be
// refused, and announcing it alone keeps the journal exact about it should
// the run be killed at that moment. Returns the step that announces the last
// run, or nothing when there is no rename.
const FileStep* group_for_journal(const OpenFolder& open_folder, std::vector<FileStep>& steps)
{
    std::vector<const QString*> targets(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == EventKind::FilePlanned)
            targets[i] = &steps[i].new_name;
    }
    const std::vector<bool> taken = taken_targets(open_folder.entries(), targets);

    FileStep* run = nullptr;
    const FileStep* last = nullptr;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        FileStep& step = steps[i];
        if (step.kind != EventKind::FilePlanned)
            continue;
        if (taken[i]) {
            step.batch = 1;
            run = nullptr;
        } else if (run) {
            ++run->batch;
        } else {
            step.batch = 1;
            run = &step;
        }
        last = run ? run : &step;
    }
    return last;
}

// The file pass over one open folder (`folder` is its path, for the events).
// In Apply the no-replace rename is also the test of the target: only when it
// fails is the target looked at, and a target that exists then gets the line
// a test before the rename would have given. So the line of every file is
// decided after its rename and is the same as when the test came first.
// Returns false when the journal refused a change: then nothing more may be
// changed. `then_folder`, the rename the pass makes next in the root, goes to
// the journal with the last of the folder's renames, if it has one; then
// `then_announced` is set.
bool rename_files_in(const OpenFolder& open_folder,
                     const Path& folder,
                     const QString& folder_display_name,
                     bool apply_changes,
                     const EventSink& sink,
                     Detection detection,
                     ChangeJournal* journal,
                     const RenameIntent* then_folder = nullptr,
                     bool* then_announced = nullptr)
{
    Event event;
    event.folder = folder;
    auto report = [&](EventKind kind, const QString& name, const QString& new_name = QString(),
                      const QString& text = QString()) {
        event.kind = kind;
        event.name = name;
        event.new_name = new_name;
        event.text = text;
        sink(event);
    };

    FilePlan plan = plan_files(open_folder, folder_display_name, detection);
    const FileStep* last_announcement = nullptr;
    if (apply_changes && journal)
        last_announcement = group_for_journal(open_folder, plan.steps);
    // A plan cut short by an invalid name ends the pass: nothing follows it.
    if (plan.invalid)
        then_folder = nullptr;

    std::vector<RenameIntent> intents;
    Event outcome;
    outcome.folder = folder;
    for (auto step = plan.steps.cbegin(); step != plan.steps.cend(); ++step) {
        const NamedEntry& entry = *step->entry;
        const QString& file_name = entry.name;
        const QString& new_name = step->new_name;
        if (step->kind != EventKind::FilePlanned) {
            report(step->kind, file_name);
            continue;
        }
        const bool same = same_name(new_name, file_name);
        if (!apply_changes) {
            if (!same && open_folder.exists(new_name))
                report(EventKind::FileTargetExists, file_name, new_name);
            else
                report(EventKind::FilePlanned, file_name, new_name);
            continue;
        }
        if (journal && step->batch > 0) {
            intents.clear();
            for (auto next = step; intents.size() < std::size_t(step->batch); ++next) {
                if (next->kind == EventKind::FilePlanned)
                    intents.push_back({next->entry->name, next->new_name});
            }
            const RenameIntent* then = &*step == last_announcement ? then_folder : nullptr;
            if (const auto refused =
                    journal->before_renames(EventKind::FileRenaming, folder, intents, then)) {
                report(EventKind::JournalFailed, file_name, new_name, *refused);
                return false;
            }
            if (then)
                *then_announced = true;
        }
        const std::optional<QString> error = open_folder.rename_no_replace(entry, new_name);
        outcome.name = file_name;
        outcome.new_name = new_name;
        outcome.text.clear();
        if (!error) {
            report(EventKind::FileRenaming, file_name, new_name);
            report(EventKind::FileRenamed, file_name, new_name);
            outcome.kind = EventKind::FileRenamed;
        } else if (!same && open_folder.exists(new_name)) {
            report(EventKind::FileTargetExists, file_name, new_name);
            outcome.kind = EventKind::FileTargetExists;
        } else {
            report(EventKind::FileRenaming, file_name, new_name);
            report(EventKind::FileFailed, file_name, new_name, *error);
            outcome.kind = EventKind::FileFailed;
            outcome.text = *error;
        }
        if (journal)
            journal->after_change(outcome);
    }
    if (plan.invalid)
        std::rethrow_exception(plan.invalid);
    return true;
}

void report_unlistable(const Path& folder, const QString& error, const EventSink& sink)
{
    Event event;
    event.kind = EventKind::FilesUnlistable;
    event.folder = folder;
    event.text = error;
    sink(event);
}

// The file pass in the entry `name` of the root, opened relative to it.
bool rename_files_at(const OpenFolder& root_folder,
                     const QString& name,
                     const Path& folder,
                     const QString& folder_display_name,
                     bool apply_changes,
                     const EventSink& sink,
                     Detection detection,
                     ChangeJournal* journal,
                     const RenameIntent* then_folder = nullptr,
                     bool* then_announced = nullptr)
{
    const OpenFolder open_folder(root_folder, name);
    if (open_folder.error()) {
        // Not opened: no folder (nothing to do, no line), or a folder that
        // cannot be listed.
        if (!root_folder.is_dir(name))
            return true;
        report_unlistable(folder, *open_folder.error(), sink);
        return true;
    }
    return rename_files_in(open_folder, folder, folder_display_name, apply_changes, sink, detection, journal,
                           then_folder, then_announced);
}

// True when `name` can stand as a last path component.
bool valid_name(const QString& name)
{
    try {
        check_name(name);
        return true;
    } catch (const InvalidName&) {
        return false;
    }
}

} // namespace

bool rename_files_in_folder(const Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const EventSink& sink,
                            Detection detection,
                            ChangeJournal* journal)
{
    // Held open for the whole file pass: every test and rename below is made
    // by name inside it. Opening it is also the test that it is a folder;
    // only when it cannot be opened does it matter whether it is no folder
    // (nothing to do, no line) or a folder that cannot be listed.
    const OpenFolder open_folder(folder);
    if (open_folder.error()) {
        if (!folder.is_dir())
            return true;
        report_unlistable(folder, *open_folder.error(), sink);
        return true;
    }
    return rename_files_in(open_folder, folder, folder_display_name, apply_changes, sink, detection, journal);
}

void rename_assets(const RenameParameters& p, const EventSink& sink)
{
    const Path& root = p.root;
    Event root_event;
    root_event.folder = root;
    // The root is opened once: every folder-level call below is made
    // relative to it. Opening it is also the test that it is a folder.
    const OpenFolder root_folder(root);
    if (root_folder.error()) {
        if (!root.is_dir()) {
            root_event.kind = EventKind::RootMissing;
        } else {
            root_event.kind = EventKind::SubfoldersUnlistable;
            root_event.text = *root_folder.error();
        }
        sink(root_event);
        return;
    }
    const int workers = p.workers > 0 ? p.workers : (root_folder.remote() ? DEFAULT_WORKERS : 1);
    // Which folders can be worked in side by side; the serial pass needs not know.
    const std::vector<bool> distinct =
        workers > 1 ? root_folder.distinct_folders() : std::vector<bool>(root_folder.entries().size(), false);
    struct Subfolder
    {
        Path path;
        const NamedEntry* entry;
        bool distinct;
    };
    std::vector<Subfolder> subfolders;
    for (std::size_t i = 0; i < root_folder.entries().size(); ++i) {
        const NamedEntry& entry = root_folder.entries()[i];
        if (entry.kind != EntryKind::Folder)
            continue;
        Path path = root.child(entry.native_name);
        if (!p.selected_subfolders || p.selected_subfolders->contains(path))
            subfolders.push_back({std::move(path), &entry, distinct[i]});
    }
    auto info = [&](const QString& text) {
        Event event;
        event.kind = EventKind::Info;
        event.folder = root;
        event.text = text;
        sink(event);
    };
    if (subfolders.empty()) {
        info(p.selected_subfolders ? QStringLiteral("No selected subfolders to process.")
                                   : QStringLiteral("No subfolders found to process."));
        return;
    }
    info(QStringLiteral("Found ") + QString::number(subfolders.size()) +
         QStringLiteral(" subfolder(s) in '") + root.text() + QStringLiteral("'."));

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

    // Folder renames are made here, one after another, in order; the file
    // pass of each folder then runs on a worker beside those of the folders
    // before and after it. That is the serial pass exactly when no two
    // pieces of work can meet: a folder's file pass changes names inside it
    // alone, and the folder renames change names in the root alone. So a
    // folder that may be reached by another name too (a link, a mount, the
    // root itself) is done when all before it is done, and all after it waits.
    OrderedWork work(sink, workers);
    // Set when the journal refused a change: the pass then changes nothing more.
    bool stopped = false;

    // The serial Apply with a journal announces a folder's rename with the
    // last renames of the folder before it: one write to the journal where
    // there were two. Only a rename whose target no entry of the root and no
    // earlier rename holds, so that no taken target can refuse it: the
    // journal stays exact about it should the run be killed before it is made.
    const bool announce_ahead =
        p.apply_changes && p.journal && p.rename_subfolders && p.rename_files && !work.overlapped();
    std::vector<bool> target_taken;
    if (announce_ahead) {
        std::vector<const QString*> targets;
        targets.reserve(new_names.size());
        for (const QString& name : new_names)
            targets.push_back(&name);
        target_taken = taken_targets(root_folder.entries(), targets);
    }
    bool ahead_announced = false; // the next folder's rename is in the journal
    std::atomic<bool> stopped_by_journal = false;
    try {
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            const Path& folder = subfolders[i].path;
            const NamedEntry& entry = *subfolders[i].entry;
            const QString& old_name = entry.name;
            QString current_name = old_name;
            Path current_folder = folder;
            QString folder_display_name = old_name;

            std::optional<QString> new_name;
            if (p.rename_subfolders) {
                new_name = new_names[i];
                // An invalid name stops the pass here, after all before it.
                check_name(*new_name);
            }
            const bool announced = std::exchange(ahead_announced, false);

            // The file names are the display name plus a map type and a listed
            // suffix: they are valid whenever the display name is, so the
            // file pass of a folder with a valid name cannot throw.
            const bool overlapped = work.overlapped();
            const bool in_order =
                !overlapped || !subfolders[i].distinct || !valid_name(new_name ? *new_name : old_name);
            if (in_order)
                work.deliver_all();
            // Overlapped, the folder's events wait in its piece of the work;
            // in the serial pass they go straight to the sink.
            const std::size_t piece = overlapped ? work.add() : 0;
            std::vector<Event>* buffer = overlapped ? &work.events(piece) : nullptr;
            auto emit = [&](const Event& e) {
                if (buffer)
                    buffer->push_back(e);
                else
                    sink(e);
            };

            if (new_name) {
                Event event;
                event.folder = root;
                event.name = old_name;
                event.new_name = *new_name;
                if (same_name(*new_name, old_name)) {
                    event.kind = p.apply_changes ? EventKind::FolderRenaming : EventKind::FolderPlanned;
                    emit(event);
                    folder_display_name = *new_name;
                } else if (!p.apply_changes) {
                    event.kind = root_folder.exists(*new_name) ? EventKind::FolderTargetExists
                                                               : EventKind::FolderPlanned;
                    emit(event);
                    if (event.kind == EventKind::FolderPlanned)
                        folder_display_name = *new_name;
                } else {
                    if (p.journal && !announced) {
                        event.kind = EventKind::FolderRenaming;
                        if (const auto refused =
                                p.journal->before_rename(event.kind, root, {event.name, event.new_name})) {
                            event.kind = EventKind::JournalFailed;
                            event.text = *refused;
                            emit(event);
                            if (overlapped)
                                work.finish(piece);
                            stopped = true;
                            break;
                        }
                    }
                    if (const auto error = root_folder.rename_no_replace(entry, *new_name)) {
                        // The rename is the target test: a target that exists now
                        // gets the line a test before the rename would have given.
                        if (root_folder.exists(*new_name)) {
                            event.kind = EventKind::FolderTargetExists;
                            emit(event);
                        } else {
                            event.kind = EventKind::FolderRenaming;
                            emit(event);
                            event.kind = EventKind::FolderFailed;
                            event.text = *error;
                            emit(event);
                        }
                    } else {
                        event.kind = EventKind::FolderRenaming;
                        emit(event);
                        event.kind = EventKind::FolderRenamed;
                        emit(event);
                        current_name = *new_name;
                        current_folder = folder.with_name(*new_name);
                        folder_display_name = *new_name;
                    }
                    if (p.journal)
                        p.journal->after_change(event);
                }
            }

            if (!overlapped) {
                RenameIntent then;
                const RenameIntent* then_folder = nullptr;
                if (announce_ahead && i + 1 < subfolders.size() && !target_taken[i + 1]) {
                    const QString& next_name = subfolders[i + 1].entry->name;
                    const QString& next_new_name = new_names[i + 1];
                    if (!same_name(next_new_name, next_name) && valid_name(next_new_name)) {
                        then = {next_name, next_new_name};
                        then_folder = &then;
                    }
                }
                if (p.rename_files &&
                    !rename_files_at(root_folder, current_name, current_folder, folder_display_name,
                                     p.apply_changes, sink, p.detection, p.journal, then_folder,
                                     &ahead_announced)) {
                    stopped = true;
                    break;
                }
                continue;
            }
            if (!p.rename_files) {
                work.finish(piece);
                continue;
            }
            // A journal that refuses once refuses every later change, so the
            // folders already running stop at their next change by themselves.
            work.start(piece, [&root_folder, &stopped_by_journal, current_name, current_folder,
                               folder_display_name, apply = p.apply_changes, detection = p.detection,
                               journal = p.journal](const EventSink& out) {
                if (!rename_files_at(root_folder, current_name, current_folder, folder_display_name, apply,
                                     out, detection, journal))
                    stopped_by_journal = true;
            });
            if (stopped_by_journal) {
                stopped = true;
                break;
            }
            if (in_order)
                work.deliver_all();
            else
                work.deliver_ready();
        }
        work.deliver_all();
    } catch (...) {
        // What came before the failure is reported as in a serial pass.
        work.deliver_all();
        throw;
    }
    if (stopped || stopped_by_journal)
        return;

    info(QStringLiteral("Processing complete."));
}

void rename_assets(const RenameParameters& parameters, const Logger& logger)
{
    rename_assets(parameters, text_sink(logger));
}

} // namespace engine

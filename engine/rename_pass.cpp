#include "engine/rename_pass.h"

#include "engine/base_names.h"
#include "engine/fs/folder.h"
#include "engine/map_types.h"

#include <QHash>

#include <algorithm>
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

} // namespace

bool rename_files_in_folder(const Path& folder,
                            const QString& folder_display_name,
                            bool apply_changes,
                            const EventSink& sink,
                            Detection detection,
                            ChangeJournal* journal)
{
    // One event serves the whole folder: only its kind and names change.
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

    // Held open for the whole file pass: every test and rename below is made
    // by name inside it. Opening it is also the test that it is a folder;
    // only when it cannot be opened does it matter whether it is no folder
    // (nothing to do, no line) or a folder that cannot be listed.
    const OpenFolder open_folder(folder);
    if (open_folder.error()) {
        if (!folder.is_dir())
            return true;
        report(EventKind::FilesUnlistable, QString(), QString(), *open_folder.error());
        return true;
    }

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

    for (const NamedEntry& entry : open_folder.entries()) {
        if (entry.kind != EntryKind::File)
            continue;
        const QString& file_name = entry.name;
        const QString suffix = suffix_of(file_name);
        if (!is_image_suffix(suffix))
            continue;
        const QStringView stem = QStringView(file_name).left(file_name.size() - suffix.size());
        const std::optional<QString> map_type = detector ? detector->detect(stem) : detect_map_type(stem);
        if (!map_type) {
            report(EventKind::FileNoMapType, file_name);
            continue;
        }
        QString new_name;
        new_name.reserve(folder_display_name.size() + 1 + map_type->size() + suffix.size());
        new_name += folder_display_name;
        new_name += u'_';
        new_name += *map_type;
        new_name += suffix;
        if (new_name == file_name) {
            report(EventKind::FileAlreadyNamed, file_name);
            continue;
        }
        check_name(new_name);
        if (!same_name(new_name, file_name) && open_folder.exists(new_name)) {
            report(EventKind::FileTargetExists, file_name, new_name);
            continue;
        }
        if (!apply_changes) {
            report(EventKind::FilePlanned, file_name, new_name);
            continue;
        }
        if (journal) {
            event.kind = EventKind::FileRenaming;
            event.name = file_name;
            event.new_name = new_name;
            event.text.clear();
            if (const auto refused = journal->before_change(event)) {
                report(EventKind::JournalFailed, file_name, new_name, *refused);
                return false;
            }
        }
        report(EventKind::FileRenaming, file_name, new_name);
        const auto error = open_folder.rename_no_replace(entry, new_name);
        event.kind = error ? EventKind::FileFailed : EventKind::FileRenamed;
        event.text = error ? *error : QString();
        if (journal)
            journal->after_change(event);
        sink(event);
    }
    return true;
}

void rename_assets(const RenameParameters& p, const EventSink& sink)
{
    const Path& root = p.root;
    Event root_event;
    root_event.folder = root;
    if (!root.is_dir()) {
        root_event.kind = EventKind::RootMissing;
        sink(root_event);
        return;
    }
    Listing listing = list_subfolders(root);
    if (listing.error) {
        root_event.kind = EventKind::SubfoldersUnlistable;
        root_event.text = *listing.error;
        sink(root_event);
        return;
    }
    std::vector<Path> subfolders;
    subfolders.reserve(listing.entries.size());
    for (Entry& entry : listing.entries) {
        if (!p.selected_subfolders || p.selected_subfolders->contains(entry.path))
            subfolders.push_back(std::move(entry.path));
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
        for (const Path& folder : subfolders) {
            QString base = derive_group_base_name(folder.name(), p.remove_tokens, p.base_tokens_from_left);
            group_bases.push_back(base.isEmpty() ? folder.name() : std::move(base));
        }
    }

    QHash<QString, qint64> per_base_counters;
    qint64 index = p.start_index;

    for (std::size_t i = 0; i < subfolders.size(); ++i) {
        const Path& folder = subfolders[i];
        Path current_folder = folder;
        QString folder_display_name = folder.name();

        if (p.rename_subfolders) {
            const QString old_name = folder.name();
            QString base;
            qint64 number;
            if (group_mode) {
                base = group_bases[i];
                const auto counter = per_base_counters.constFind(base);
                number = counter == per_base_counters.cend() ? p.start_index : *counter;
                per_base_counters.insert(base, number + 1);
            } else {
                base = compute_base_name(p.category, p.subcategory, old_name);
                number = index;
            }
            const QString new_name = base + u'_' + folder_number(number, p.index_width);
            const Path target = folder.with_name(new_name);

            Event event;
            event.folder = root;
            event.name = old_name;
            event.new_name = new_name;
            if (target != folder && target.exists()) {
                event.kind = EventKind::FolderTargetExists;
                sink(event);
            } else if (!p.apply_changes || target == folder) {
                event.kind = p.apply_changes ? EventKind::FolderRenaming : EventKind::FolderPlanned;
                sink(event);
                folder_display_name = new_name;
            } else {
                event.kind = EventKind::FolderRenaming;
                if (p.journal) {
                    if (const auto refused = p.journal->before_change(event)) {
                        event.kind = EventKind::JournalFailed;
                        event.text = *refused;
                        sink(event);
                        return;
                    }
                }
                sink(event);
                if (const auto error = rename_no_replace(folder, target)) {
                    event.kind = EventKind::FolderFailed;
                    event.text = *error;
                } else {
                    event.kind = EventKind::FolderRenamed;
                    current_folder = target;
                    folder_display_name = new_name;
                }
                if (p.journal)
                    p.journal->after_change(event);
                sink(event);
            }
            if (!group_mode)
                ++index;
        }

        if (p.rename_files &&
            !rename_files_in_folder(current_folder, folder_display_name, p.apply_changes, sink, p.detection,
                                    p.journal))
            return;
    }

    info(QStringLiteral("Processing complete."));
}

void rename_assets(const RenameParameters& parameters, const Logger& logger)
{
    rename_assets(parameters, text_sink(logger));
}

} // namespace engine

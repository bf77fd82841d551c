// Cleanup: the variant folders' clutter to the trash. The scan is the plan;
// the executor moves its items.

#include "commands/commands.h"
#include "commands/executor.h"
#include "commands/journal.h"
#include "commands/json_text.h"
#include "commands/support.h"
#include "engine/fs/folder.h"
#include "engine/map_types.h"
#include "engine/ordered_work.h"
#include "engine/plan.h"

#include <QHash>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace commands {

namespace {

using engine::EventKind;
using namespace Qt::StringLiterals;

// The files Cleanup keeps when asked to keep a library's own files.
class KeepList
{
public:
    explicit KeepList(const CleanupOptions& options)
    {
        if (!options.keep_library_files)
            return;
        for (const QString& pattern : options.library_files) {
            if (pattern.trimmed().isEmpty())
                continue;
            m_patterns.push_back(
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                   QRegularExpression::CaseInsensitiveOption));
        }
    }

    bool active() const { return !m_patterns.empty(); }

    bool keeps(const QString& name) const
    {
        for (const QRegularExpression& pattern : m_patterns) {
            if (pattern.match(name).hasMatch())
                return true;
        }
        return false;
    }

    // True when a file it keeps lies anywhere below `folder` (links to
    // folders are not followed).
    bool held_below(const Path& folder) const
    {
        const engine::Listing listing = engine::list_folder(folder);
        for (const engine::Entry& entry : listing.entries) {
            if (entry.kind == engine::EntryKind::File && keeps(entry.path.name()))
                return true;
            if (entry.kind == engine::EntryKind::Folder && !is_link(entry.path) && held_below(entry.path))
                return true;
        }
        return false;
    }

    static bool is_link(const Path& path)
    {
        std::error_code ec;
        return std::filesystem::is_symlink(path.native(), ec);
    }

private:
    std::vector<QRegularExpression> m_patterns;
};

// Lists what Cleanup would move out of `folder`, in the order the listing
// gives the entries: in a variant folder every file that is not an image and
// every nested folder; below it (a nested folder that holds a kept file)
// everything but the kept files and the folders that lead to them. A file a
// library keeps stays, and so does a sidecar whose entry stays.
void scan(const Path& folder, const KeepList& keep, bool variant, const EventSink& out)
{
    engine::Listing contents = engine::list_folder(folder);
    if (contents.error) {
        report_item(out, CommandKind::CleanupContentsUnlistable, folder, true, *contents.error);
        return;
    }
    const std::vector<engine::Entry>& entries = contents.entries;
    enum class Fate : std::uint8_t
    {
        Ignored, // neither file nor folder
        Stays,
        Binned,
        Opened, // a nested folder gone through, as it holds a kept file
    };
    std::vector<Fate> fates(entries.size(), Fate::Ignored);
    bool sidecars = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const engine::Entry& entry = entries[i];
        if (entry.kind == engine::EntryKind::File) {
            const QString name = entry.path.name();
            const bool image = variant && engine::is_image_suffix(entry.path.suffix());
            fates[i] = image || keep.keeps(name) ? Fate::Stays : Fate::Binned;
            sidecars = sidecars || !engine::sidecar_owner(name).isEmpty();
        } else if (entry.kind == engine::EntryKind::Folder) {
            const bool opened =
                keep.active() && !KeepList::is_link(entry.path) && keep.held_below(entry.path);
            fates[i] = opened ? Fate::Opened : Fate::Binned;
        }
    }
    if (sidecars) {
        // A sidecar stays with its entry.
        QHash<QString, std::size_t> index;
        for (std::size_t i = 0; i < entries.size(); ++i)
            index.insert(entries[i].path.name(), i);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (fates[i] != Fate::Binned || entries[i].kind != engine::EntryKind::File)
                continue;
            const QString owner = engine::sidecar_owner(entries[i].path.name());
            const auto found = owner.isEmpty() ? index.constEnd() : index.constFind(owner);
            if (found != index.constEnd() && (fates[*found] == Fate::Stays || fates[*found] == Fate::Opened))
                fates[i] = Fate::Stays;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const engine::Entry& entry = entries[i];
        switch (fates[i]) {
        case Fate::Binned:
            report_item(out, CommandKind::CleanupListed, entry.path, entry.kind == engine::EntryKind::Folder);
            break;
        case Fate::Opened:
            scan(entry.path, keep, false, out);
            break;
        case Fate::Ignored:
        case Fate::Stays:
            break;
        }
    }
}

QString cleanup_question(std::size_t files, std::size_t folders)
{
    return u"Found "_s + QString::number(files) + u" non-image file(s) and "_s + QString::number(folders) +
           u" nested folder(s) inside the variant folders.\n\n"
           "This will move ALL of these items to the system Recycle Bin / Trash.\n"
           "You can reverse this with Undo last run.\n\n"
           "Do you want to continue?"_s;
}

} // namespace

bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const EventSink& sink,
                 const JournalDirectory& journal,
                 int workers,
                 const CleanupOptions& options)
{
    auto info = [&sink](const QString& text) { report(sink, CommandKind::CleanupInfo, text); };
    const std::optional<Path> root = checked_root(root_text, prompter);
    if (!root)
        return false;

    if (!trash.available()) {
        prompter.show_error(u"Cleanup unavailable"_s,
                            u"The '"_s + trash.name() +
                                u"' package is not available, so cleanup cannot move items to "
                                "the system bin.\n\nInstall it with:\n\n"_s +
                                trash.install_command());
        report(sink, CommandKind::CleanupTrashUnavailable, trash.name());
        return false;
    }

    engine::Listing subfolders = engine::list_subfolders(*root);
    if (subfolders.error) {
        report_item(sink, CommandKind::CleanupSubfoldersUnlistable, *root, true, *subfolders.error);
        return true;
    }
    std::vector<Path> variant_folders;
    const std::optional<QList<Path>> selected = selection ? selection(*root) : std::nullopt;
    const engine::PathSet selected_set =
        selected ? engine::PathSet(selected->begin(), selected->end()) : engine::PathSet();
    for (engine::Entry& entry : subfolders.entries) {
        if (!selected || selected_set.contains(entry.path))
            variant_folders.push_back(std::move(entry.path));
    }
    if (variant_folders.empty()) {
        info(u"No variant subfolders found to clean."_s);
        return true;
    }

    report(sink, EventKind::Text, u"=== CLEANUP PREVIEW ==="_s);
    report(sink, EventKind::Text, u"Root folder: "_s + root->text());

    // The variant folders are listed side by side (on a share every listing
    // is a round trip or more); their lines come out in the folders' order,
    // and the candidates are taken from the lines as they come out. Nothing
    // changes on disk while the scan runs, so the order of the listings
    // cannot change what they find.
    std::vector<Path> file_candidates;
    std::vector<Path> folder_candidates;
    const EventSink collect = [&](const engine::Event& event) {
        if (event.kind == CommandKind::CleanupListed)
            (event.is_folder ? folder_candidates : file_candidates).push_back(event.path);
        sink(event);
    };
    if (workers <= 0)
        workers = engine::on_remote_file_system(*root) ? engine::DEFAULT_WORKERS : 1;
    const KeepList keep(options);
    {
        engine::OrderedWork listing(collect, workers);
        for (const Path& variant : variant_folders) {
            listing.start(listing.add(),
                          [&variant, &keep](const EventSink& out) { scan(variant, keep, true, out); });
            listing.deliver_ready();
        }
        listing.deliver_all();
    }

    if (file_candidates.empty() && folder_candidates.empty()) {
        info(u"No non-image files or nested subfolders found to clean."_s);
        return true;
    }
    if (!prompter.ask_yes_no(u"Cleanup non-image files"_s,
                             cleanup_question(file_candidates.size(), folder_candidates.size()))) {
        info(u"Operation cancelled by user."_s);
        return true;
    }

    // Every move is journaled first, with where the item went after it.
    std::unique_ptr<JournalWriter> writer;
    const QString journal_dir = journal_folder(journal);
    if (!journal_dir.isEmpty()) {
        QString error;
        QByteArray journal_options = "{";
        append_selected(journal_options, selected, "");
        journal_options += '}';
        writer = JournalWriter::create(journal_dir, u"cleanup"_s, *root, journal_options, QString(), &error);
        if (!writer) {
            report(sink, CommandKind::CleanupJournalFailed, error);
            return true;
        }
    }

    // The plan: first all files, then all nested folders, each in scan order,
    // one unit for the items of one folder. The items of different variant
    // folders may be moved side by side where the trash allows it: a move
    // changes only its own folder and the trash, and the trash gives every
    // item the name one move after another would have. A variant folder that
    // another entry also leads to (a link, a mount, the root itself) has its
    // items moved when all before are done, with all after waiting.
    engine::Plan plan;
    const bool overlapped = workers > 1 && trash.concurrent();
    plan.workers = overlapped ? workers : 1;
    engine::PathSet distinct;
    if (overlapped) {
        const engine::OpenFolder root_folder(*root);
        const std::vector<bool> alone = root_folder.distinct_folders();
        for (std::size_t i = 0; i < alone.size(); ++i) {
            if (alone[i])
                distinct.insert(root->child(root_folder.entries()[i].native_name));
        }
    }
    for (const bool is_folder : {false, true}) {
        Path folder;
        for (const Path& item : is_folder ? folder_candidates : file_candidates) {
            Path parent = item.parent();
            if (plan.units.empty() || plan.units.back().work.steps.back().event.is_folder != is_folder ||
                parent != folder) {
                engine::PlanUnit unit;
                unit.alone = distinct.contains(parent);
                plan.units.push_back(std::move(unit));
                folder = std::move(parent);
            }
            engine::Step step;
            step.action = engine::Action::Trash;
            step.event.kind = event_kind(CommandKind::CleanupListed);
            step.event.path = item;
            step.event.is_folder = is_folder;
            plan.units.back().work.steps.push_back(std::move(step));
        }
    }

    qint64 deleted = 0;
    qint64 errors = 0;
    const EventSink counted = [&](const engine::Event& event) {
        if (event.kind == CommandKind::CleanupBinned)
            ++deleted;
        else if (event.kind == CommandKind::CleanupFailed)
            ++errors;
        sink(event);
    };
    execute(plan, {true, writer.get(), &trash}, counted);
    end_journal(writer);

    info(u"Completed. Sent "_s + QString::number(deleted) + u" item(s) to the system bin, "_s +
         QString::number(errors) + u" error(s)."_s);
    return true;
}

bool run_cleanup(const QString& root_text,
                 Prompter& prompter,
                 const SelectionQuery& selection,
                 Trash& trash,
                 const Logger& logger)
{
    return run_cleanup(root_text, prompter, selection, trash, commands::text_sink(logger), std::nullopt);
}

} // namespace commands

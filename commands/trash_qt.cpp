// The Recycle Bin on Windows and the Finder's Trash on macOS, through Qt's
// QFile::moveToTrash, which uses the system's own call on both. Their records
// are the system's and are not read here.

#include "commands/trash.h"
#include "engine/fs/folder.h"

#include <QFile>
#include <QFileInfo>

namespace commands {

struct SystemTrash::State
{};

SystemTrash::SystemTrash()
    : m_state(std::make_unique<State>())
{}

SystemTrash::~SystemTrash() = default;

// The system's calls may not be made from several threads at once.
bool SystemTrash::concurrent() const
{
    return false;
}

void SystemTrash::order(const std::vector<Path>&) {}

void SystemTrash::release(const Path&) {}

std::optional<QString> SystemTrash::move_to_trash(const Path& item, TrashedItem* where)
{
    QFile file(item.text());
    if (!file.exists() && !QFileInfo(item.text()).isSymLink())
        return QStringLiteral("No such file or directory");
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        return reason.isEmpty() ? QStringLiteral("the system refused to move it") : reason;
    }
    if (where) {
        // QFile now names the item's place in the trash. Windows keeps the
        // record beside it ($R... and $I...); macOS keeps none as a file.
        const Path in_trash(file.fileName());
        Path info;
#if defined(Q_OS_WIN)
        const QString entry = in_trash.name();
        if (entry.startsWith(QStringLiteral("$R")))
            info = in_trash.with_name(QStringLiteral("$I") + entry.mid(2));
#endif
        *where = TrashedItem{in_trash, info};
    }
    return std::nullopt;
}

QString SystemTrash::name() const
{
    // Qt's own trash, part of the Qt Core the program ships with.
    return QStringLiteral("Qt6Core");
}

QString SystemTrash::install_command() const
{
    return QStringLiteral("Install Pellucar - Tessoran again: it ships Qt6Core");
}

std::optional<TrashRecord> read_trash_record(const Path&)
{
    return std::nullopt;
}

std::vector<TrashRecord> list_trash(const Path&)
{
    return {};
}

std::optional<TrashedItem> find_in_trash(const Path&)
{
    return std::nullopt;
}

} // namespace commands

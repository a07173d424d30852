#include "widgets/OpenFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// The columns of the file system model.
enum Column
{
    ColumnName,
    ColumnSize,
    ColumnType,
    ColumnDate
};

// Shows the size, kind and date of each entry in Portuguese; the system's locale and Qt's
// icon provider would give them in the system's language.
class PortugueseEntries : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
        switch (index.column()) {
        case ColumnSize:
            if (files->isDir(source))
                return QString();
            return portugues.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        case ColumnType:
            return kind(files->fileInfo(source));
        case ColumnDate: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? portugues.toString(modified, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    static QString kind(const QFileInfo& info)
    {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + suffix.toUpper();
    }
};

} // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setProxyModel(new PortugueseEntries(this));
    // Wide enough for "Arquivo KRD" and a whole date with its time.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = details->fontMetrics();
        details->header()->resizeSection(ColumnType, metrics.horizontalAdvance(QStringLiteral("Arquivo KRD")) + 16);
        details->header()->resizeSection(ColumnDate,
                                         metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 16);
    }
}

void OpenFileDialog::done(int result)
{
    // Accepting a name with Enter while the completion list is open leaves the list open on top
    // of the window, where it takes the next click.
    const QList<QCompleter*> completers = findChildren<QCompleter*>();
    for (QCompleter* completer : completers) {
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
            list->hide();
    }
    QFileDialog::done(result);
}

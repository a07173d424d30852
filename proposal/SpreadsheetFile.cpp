#include "proposal/SpreadsheetFile.h"

#include "data/SaveFile.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "proposal/SpreadsheetText.h"

#include <QFile>
#include <QFileInfo>

namespace SpreadsheetFile {

namespace {

// A spreadsheet of 100,000 items with long item descriptions stays far below this.
constexpr qint64 maximumSize = 512LL * 1024 * 1024;

} // namespace

bool exportItems(ClientDataSet& items, const QString& fileName, QString* error)
{
    const QByteArray bytes = SpreadsheetText::write(ProposalSheet::rows(items));
    SaveFile file(fileName);
    if (!file.create() || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Planilha \"%1\": %2.").arg(nativePath(fileName), file.errorString());
        return false;
    }
    return true;
}

bool read(const QString& fileName, QList<ProposalSheet::Entry>& entries, QList<ProposalSheet::Problem>& problems,
          QString* error)
{
    const QFileInfo info(fileName);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("o arquivo não existe");
    else if (!info.isFile())
        reason = QStringLiteral("não é um arquivo comum");
    else if (info.size() > maximumSize)
        reason = QStringLiteral("o arquivo tem mais de 512 MB");
    QFile file(fileName);
    if (reason.isEmpty() && !file.open(QIODevice::ReadOnly))
        reason = systemErrorText(file);
    QByteArray bytes;
    if (reason.isEmpty()) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            reason = systemErrorText(file);
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("Não foi possível ler a planilha %1 (%2).").arg(nativePath(fileName), reason);
        return false;
    }
    ProposalSheet::read(bytes, entries, problems);
    return true;
}

} // namespace SpreadsheetFile

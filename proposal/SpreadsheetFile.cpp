#include "proposal/SpreadsheetFile.h"

#include "data/SaveFile.h"
#include "platform/NativePath.h"
#include "platform/SystemError.h"
#include "proposal/CsvRowSource.h"
#include "proposal/SpreadsheetText.h"
#include "proposal/WorkbookReader.h"
#include "proposal/WorkbookWriter.h"

#include <QFile>
#include <QFileInfo>

namespace SpreadsheetFile {

namespace {

// A spreadsheet of 100,000 items with long item descriptions stays far below this.
constexpr qint64 maximumSize = 512LL * 1024 * 1024;

// What a workbook's part may inflate to: room for the styles and the header, then for each item a row
// with long texts (an especificação of several thousand characters, every character escaped).
constexpr qint64 partBase = 16LL * 1024 * 1024;
constexpr qint64 partPerItem = 16LL * 1024;
// Rows with a value beyond the items: a total, notes, a few rows typed twice.
constexpr int spareRows = 1000;

} // namespace

bool isWorkbookName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

bool exportItems(ClientDataSet& items, const QString& fileName, QString* error)
{
    if (isWorkbookName(fileName))
        return WorkbookWriter::write(items, fileName, error);
    const QByteArray bytes = SpreadsheetText::write(ProposalSheet::rows(items));
    SaveFile file(fileName);
    if (!file.create() || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Planilha \"%1\": %2.").arg(nativePath(fileName), file.errorString());
        return false;
    }
    return true;
}

bool read(const QString& fileName, int processItems, QList<ProposalSheet::Entry>& entries,
          QList<ProposalSheet::Problem>& problems, QString* error, const Progress& progress)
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
    if (!reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("Não foi possível ler a planilha %1 (%2).").arg(nativePath(fileName), reason);
        return false;
    }
    std::unique_ptr<SheetRowSource> source;
    if (WorkbookReader::looksLikeWorkbook(file.peek(4))) {
        WorkbookReader::Limits limits;
        limits.partBytes = partBase + partPerItem * std::max(processItems, 0);
        limits.filledRows = std::max(processItems, 0) + spareRows;
        auto workbook = std::make_unique<WorkbookReader::RowSource>(file, limits);
        if (!workbook->open()) {
            if (error)
                *error = QStringLiteral("Não foi possível ler a planilha %1 (%2).").arg(fileName, workbook->reason());
            return false;
        }
        source = std::move(workbook);
    } else {
        source = std::make_unique<CsvRowSource>(file);
    }
    std::function<bool()> goOn;
    if (progress)
        goOn = [&] { return progress(source->position(), source->size()); };
    if (!ProposalSheet::read(*source, entries, problems, goOn)) {
        if (error)
            error->clear();
        return false;
    }
    return true;
}

} // namespace SpreadsheetFile

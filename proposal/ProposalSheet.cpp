#include "proposal/ProposalSheet.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "platform/Trim.h"
#include "proposal/CsvRowSource.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetText.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <utility>

namespace PR = ProcessRecord;

namespace ProposalSheet {

namespace {

enum Column
{
    Lote,
    Item,
    CodigoProduto,
    Produto,
    Unidade,
    QuantidadeLicitada,
    Especificacao,
    Marca,
    QuantidadeProposta,
    ValorUnitario,
    DescricaoLote,
    ColumnCount
};

const QStringList& headerTexts()
{
    static const QStringList texts {QStringLiteral("Lote"),
                                    QStringLiteral("Item"),
                                    QStringLiteral("Código do produto"),
                                    QStringLiteral("Produto"),
                                    QStringLiteral("Unidade"),
                                    QStringLiteral("Quantidade licitada"),
                                    QStringLiteral("Especificação"),
                                    QStringLiteral("Marca"),
                                    QStringLiteral("Quantidade proposta"),
                                    QStringLiteral("Valor unitário"),
                                    QStringLiteral("Descrição do lote")};
    return texts;
}

// Header cells compared without case, accents or outer blanks: a spreadsheet may have retyped them.
QString headerKey(const QString& text)
{
    QString key = trimBlanks(text).toLower().normalized(QString::NormalizationForm_D);
    key.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return key;
}

QString integerText(const Field& field)
{
    return field.isNull() ? QString() : QString::number(field.asInteger());
}

QString numberText(const Field& field)
{
    const double value = field.asFloat();
    return value > 0 ? SheetNumber::format(value) : QString();
}

// Every cell empty or blanks and control characters only (what trimBlanks removes), without copying.
bool isBlank(const QStringList& cells)
{
    for (const QString& cell : cells) {
        for (const QChar c : cell) {
            if (c.unicode() > u' ')
                return false;
        }
    }
    return true;
}

// Lot and item numbers: whole numbers, possibly written by the spreadsheet as "12" or "0012".
bool wholeNumber(const QString& cell, qint64& value)
{
    const SheetNumber::Parsed number = SheetNumber::parse(cell);
    if (!number.ok || number.empty || !number.valueText.endsWith(QLatin1String(",0000")))
        return false;
    bool ok = false;
    value = number.valueText.chopped(5).toLongLong(&ok);
    return ok;
}

} // namespace

QStringList header()
{
    return headerTexts();
}

QList<QStringList> rows(ClientDataSet& items)
{
    QList<QStringList> result {header()};
    const Field& lote = items.fieldByName(PR::NRO_LOTE);
    const Field& item = items.fieldByName(PR::NRO_ITEM);
    const Field& produto = items.fieldByName(PR::COD_PRODUTO);
    const Field& descricao = items.fieldByName(PR::DES_PRODUTO);
    const Field& unidade = items.fieldByName(PR::DES_UNIDADEMEDIDA);
    const Field& licitada = items.fieldByName(PR::QTD_PRODUTO);
    const Field& especificacao = items.fieldByName(PR::DES_ESPECIFICACAO);
    const Field& marca = items.fieldByName(PR::DES_MARCA);
    const Field& proposta = items.fieldByName(PR::QTD_PROPOSTA);
    const Field& valor = items.fieldByName(PR::VLR_PROPOSTA);
    const Field& descricaoLote = items.fieldByName(PR::DES_LOTE);
    for (items.first(); !items.eof(); items.next()) {
        result.append({integerText(lote), integerText(item), integerText(produto), descricao.asString(),
                       unidade.asString(), SheetNumber::format(licitada.asFloat()), especificacao.asString(),
                       marca.asString(), numberText(proposta), numberText(valor), descricaoLote.asString()});
    }
    return result;
}

bool read(SheetRowSource& source, QList<Entry>& entries, QList<Problem>& problems, const std::function<bool()>& goOn)
{
    entries.clear();
    problems.clear();
    SheetRow row;
    // goOn is asked every 256 rows, blank ones too: a file of blank lines can be long.
    int rows = 0;
    bool stopped = false;
    const auto nextRow = [&] {
        while (source.next(row)) {
            if (goOn && (++rows & 255) == 0 && !goOn()) {
                stopped = true;
                return false;
            }
            if (!isBlank(row.cells))
                return true;
        }
        return false;
    };
    const auto stop = [&] {
        entries.clear();
        problems.clear();
        return false;
    };
    if (!nextRow()) {
        if (stopped)
            return stop();
        problems.append(
            {0, source.errorString().isEmpty() ? QStringLiteral("A planilha está vazia.") : source.errorString()});
        return true;
    }

    // Where each known column stands in this spreadsheet.
    QHash<QString, int> known;
    for (int c = 0; c < ColumnCount; ++c)
        known.insert(headerKey(headerTexts().at(c)), c);
    QList<int> position(ColumnCount, -1);
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        const auto found = known.constFind(headerKey(row.cells.at(i)));
        if (found != known.constEnd() && position[*found] < 0)
            position[*found] = int(i);
    }
    QStringList missing;
    for (const int needed : {Lote, Item, ValorUnitario}) {
        if (position[needed] < 0)
            missing.append(u'"' + headerTexts().at(needed) + u'"');
    }
    if (!missing.isEmpty()) {
        problems.append({row.line,
                         QStringLiteral("A primeira linha da planilha deve nomear as colunas; faltam %1.")
                             .arg(missing.join(QStringLiteral(", ")))});
        return true;
    }

    const auto cell = [&](int column) {
        const int at = position[column];
        return at >= 0 && at < row.cells.size() ? row.cells.at(at) : QString();
    };
    // Whether the number columns show Brazilian numbers: decides the ambiguous ones at the end.
    bool quantityBrazilian = false;
    bool priceBrazilian = false;
    bool ambiguous = false;
    while (nextRow()) {
        Entry entry;
        entry.line = row.line;
        if (!wholeNumber(cell(Lote), entry.lot)) {
            problems.append({row.line, QStringLiteral("o lote \"%1\" não é um número inteiro.").arg(cell(Lote))});
            continue;
        }
        if (!wholeNumber(cell(Item), entry.item)) {
            problems.append({row.line, QStringLiteral("o item \"%1\" não é um número inteiro.").arg(cell(Item))});
            continue;
        }
        entry.brand = SpreadsheetText::unneutralised(cell(Marca));
        // A brand is one line: tabs and line breaks that a cell may hold become blanks.
        for (QChar& c : entry.brand) {
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        }
        entry.quantity = SheetNumber::parse(cell(QuantidadeProposta));
        entry.price = SheetNumber::parse(cell(ValorUnitario));
        quantityBrazilian = quantityBrazilian || entry.quantity.decimalComma;
        priceBrazilian = priceBrazilian || entry.price.decimalComma;
        ambiguous = ambiguous || entry.quantity.ambiguous || entry.price.ambiguous;
        if (!entry.quantity.ok && !entry.quantity.ambiguous) {
            problems.append({row.line, QStringLiteral("quantidade proposta: ") + entry.quantity.reason});
            continue;
        }
        if (!entry.price.ok && !entry.price.ambiguous) {
            problems.append({row.line, QStringLiteral("valor unitário: ") + entry.price.reason});
            continue;
        }
        entries.append(std::move(entry));
    }
    if (stopped)
        return stop();
    if (!source.errorString().isEmpty()) {
        entries.clear();
        problems = {{0, source.errorString()}};
        return true;
    }
    if (ambiguous) {
        QList<Entry> kept;
        kept.reserve(entries.size());
        for (Entry& entry : entries) {
            entry.quantity = SheetNumber::resolved(entry.quantity, quantityBrazilian);
            entry.price = SheetNumber::resolved(entry.price, priceBrazilian);
            if (!entry.quantity.ok)
                problems.append({entry.line, QStringLiteral("quantidade proposta: ") + entry.quantity.reason});
            else if (!entry.price.ok)
                problems.append({entry.line, QStringLiteral("valor unitário: ") + entry.price.reason});
            else
                kept.append(std::move(entry));
        }
        entries = std::move(kept);
        std::stable_sort(problems.begin(), problems.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
    }
    return true;
}

void read(const QByteArray& bytes, QList<Entry>& entries, QList<Problem>& problems)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvRowSource source(buffer);
    (void)read(source, entries, problems);
}

} // namespace ProposalSheet

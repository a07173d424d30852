/*
 * Turns the records of a process into spreadsheet rows and reads a filled spreadsheet back into
 * entries and problems. On the way out, forEachItem walks the dataset and rows converts each item
 * to cell texts, while processHeader gathers the captions about the process itself. On the way in,
 * read pulls rows from a SheetRowSource, maps the columns by their captions, checks each row, and
 * settles ambiguous numbers only after the last row. Both directions share headerTexts, whose
 * order must match the Column enum. Reading never touches a dataset.
 */
#include "proposal/ProposalSheet.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "platform/NumberFormat.h"
#include "platform/Trim.h"
#include "proposal/CsvRowSource.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetText.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <tuple>
#include <utility>

namespace PR = ProcessRecord;

namespace ProposalSheet {

namespace {

// The position of each text is its Column value: rows writes its cells in this order and read
// looks captions up by index. A column added to the enum needs its text at the same place here and
// its cell at the same place in rows.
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
    // Form D splits an accented letter into its base letter and combining marks, which the next
    // step removes: " Especificação" becomes "especificacao", and so does "ESPECIFICACAO". Both
    // the known captions and the cells of the file must pass through here to be comparable.
    QString key = trimBlanks(text).toLower().normalized(QString::NormalizationForm_D);
    key.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return key;
}

std::optional<qint64> integerValue(const Field& field)
{
    // Null is kept apart from 0, so that a missing number is exported as an empty cell while a
    // stored 0 is exported as "0".
    return field.isNull() ? std::nullopt : std::optional<qint64>(field.asInteger());
}

QString integerText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

QString numberText(double value)
{
    // An item without a proposal gets empty cells to fill in, not zeros. The requested quantity
    // does not pass through here, so its 0 is written out.
    return value > 0 ? SheetNumber::format(value) : QString();
}

// Why a workbook's cell cannot give the number or text it must ("um número", "um texto"): a cell of
// another type. Empty for text and numbers, whose text the column's rules judge.
QString typeProblem(const SheetRow& row, int at, const char* wanted)
{
    // A column the header does not name has position -1, and a row may carry fewer types than
    // cells or none at all; in these cases there is no type to object to and the cell's text is
    // judged instead.
    if (at < 0 || at >= row.types.size())
        return {};
    const QString cell = sheetCellName(at, row.line);
    const QString text = at < row.cells.size() ? row.cells.at(at) : QString();
    switch (row.types.at(at)) {
    case SheetCellType::Text:
    case SheetCellType::Number:
        return {};
    case SheetCellType::Boolean:
        return QStringLiteral("a célula %1 tem um valor lógico (%2), não %3.")
            .arg(cell, text, QString::fromUtf8(wanted));
    case SheetCellType::Date:
        return QStringLiteral("a célula %1 tem uma data (%2), não %3.").arg(cell, text, QString::fromUtf8(wanted));
    case SheetCellType::Error:
        return QStringLiteral("a célula %1 tem o erro %2.").arg(cell, text);
    case SheetCellType::NoValue:
        break;
    }
    // Reached for NoValue, the one case that breaks out of the switch.
    return QStringLiteral("a célula %1 tem uma fórmula sem o valor calculado; abra a planilha num programa de "
                          "planilhas e salve-a de novo.")
        .arg(cell);
}

// A row with nothing in it: every cell empty or blanks and control characters only (what trimBlanks removes),
// without copying; a workbook's formula without its value is something.
bool isBlank(const SheetRow& row)
{
    // A cell of any other type counts as content even when its text is empty, so a row holding
    // just a broken formula is reported later instead of being skipped silently.
    for (const SheetCellType type : row.types) {
        if (type != SheetCellType::Text)
            return false;
    }
    for (const QString& cell : row.cells) {
        for (const QChar c : cell) {
            // Everything up to the blank, code 32, counts as empty, tabs and line breaks included;
            // a no-break space, code 160, is above it and makes the row non-blank.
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
    // The check relies on valueText carrying four decimals after a comma: "12,0000" is whole,
    // "12,5000" is not. An empty cell is refused too, since lot and item are what identifies the
    // row.
    if (!number.ok || number.empty || !number.valueText.endsWith(QLatin1String(",0000")))
        return false;
    bool ok = false;
    // Cuts off the five characters ",0000", leaving "12" to convert. The conversion can still fail
    // when the number does not fit in 64 bits, so ok has to be returned.
    value = number.valueText.chopped(5).toLongLong(&ok);
    return ok;
}

} // namespace

QStringList header()
{
    return headerTexts();
}

void forEachItem(ClientDataSet& items, const std::function<void(const ItemRow&)>& take)
{
    // The fields are looked up once, before the loop, and give the values of whichever record is
    // current. For that reason take must not move items.
    const Field& lote = items.fieldByName(PR::NRO_LOTE);
    const Field& numero = items.fieldByName(PR::NRO_ITEM);
    const Field& produto = items.fieldByName(PR::COD_PRODUTO);
    const Field& descricao = items.fieldByName(PR::DES_PRODUTO);
    const Field& unidade = items.fieldByName(PR::DES_UNIDADEMEDIDA);
    const Field& licitada = items.fieldByName(PR::QTD_PRODUTO);
    const Field& especificacao = items.fieldByName(PR::DES_ESPECIFICACAO);
    const Field& marca = items.fieldByName(PR::DES_MARCA);
    const Field& proposta = items.fieldByName(PR::QTD_PROPOSTA);
    const Field& valor = items.fieldByName(PR::VLR_PROPOSTA);
    const Field& descricaoLote = items.fieldByName(PR::DES_LOTE);
    // One ItemRow is reused for all records, and every member is assigned in each round so that
    // nothing carries over. The reference handed to take is overwritten by the next record; a
    // callback that keeps the item must copy it.
    ItemRow item;
    for (items.first(); !items.eof(); items.next()) {
        item.lot = integerValue(lote);
        item.item = integerValue(numero);
        item.productCode = integerValue(produto);
        item.product = descricao.asString();
        item.unit = unidade.asString();
        item.requested = licitada.asFloat();
        item.especificacao = especificacao.asString();
        item.brand = marca.asString();
        item.proposed = proposta.asFloat();
        item.price = valor.asFloat();
        item.lotDescription = descricaoLote.asString();
        take(item);
    }
}

QList<QStringList> rows(ClientDataSet& items)
{
    QList<QStringList> result {header()};
    forEachItem(items, [&](const ItemRow& item) {
        // The cells stand in the order of Column, the same as the captions in the first row. The
        // product code is for the reader only: read does not take it back.
        result.append({integerText(item.lot), integerText(item.item), integerText(item.productCode), item.product,
                       item.unit, SheetNumber::format(item.requested), item.especificacao, item.brand,
                       numberText(item.proposed), numberText(item.price), item.lotDescription});
    });
    return result;
}

QList<std::pair<QString, QVariant>> processHeader(ClientDataSet& items)
{
    QList<std::pair<QString, QVariant>> result;
    items.first();
    // Without a record there is nothing to describe and the list stays empty.
    if (items.eof())
        return result;
    // A text field that exists is listed even when its text is empty, whereas the two helpers
    // below also leave out null values.
    const auto text = [&](const QString& caption, QLatin1StringView name) {
        if (const Field* field = items.findField(name))
            result.append({caption, trimBlanks(field->asString())});
    };
    // The pattern pads with zeros: 12 with "000000" is shown as 000012.
    const auto number = [&](const QString& caption, QLatin1StringView name, const char* pattern) {
        if (const Field* field = items.findField(name); field && !field->isNull())
            result.append({caption, formatFloat(QString::fromLatin1(pattern), field->asInteger())});
    };
    const auto date = [&](const QString& caption, QLatin1StringView name, bool withTime) {
        if (const Field* field = items.findField(name); field && !field->isNull()) {
            const QDateTime value = field->asDateTime();
            // The variant's type tells the caller how to show the value: a QDate for a plain day,
            // a QDateTime where the hour matters.
            result.append({caption, withTime ? QVariant(value) : QVariant(value.date())});
        }
    };
    text(QStringLiteral("Entidade"), PR::DES_TIPOENTIDADE);
    text(QStringLiteral("Município"), PR::DES_MUNICIPIO);
    if (const Field* cgc = items.findField(PR::NRO_CGC))
        result.append({QStringLiteral("CNPJ"), PR::shownCnpj(cgc->asString())});
    const std::optional<PR::Purpose> purpose = PR::purposeFromNumberField(items);
    if (purpose) {
        result.append({QStringLiteral("Finalidade"),
                       *purpose == PR::Purpose::Cotacao ? QStringLiteral("Cotação de Preços")
                                                        : QStringLiteral("Processo Licitatório")});
    }
    number(QStringLiteral("Exercício"), PR::ANO_EXERCICIO, "0000");
    // An unknown purpose compares unequal and takes the other branch, so the quotation's fields
    // are then tried without a "Finalidade" line; those the file lacks are skipped by the helpers.
    if (purpose == PR::Purpose::Licitacao) {
        number(QStringLiteral("Processo"), PR::NRO_PROCESSO, "000000");
        date(QStringLiteral("Data"), PR::DAT_PROCESSO, false);
        text(QStringLiteral("Modalidade"), PR::DES_MODALIDADE);
        number(QStringLiteral("Sequencial"), PR::SEQ_MODALIDADELICITACAO, "000000");
        date(QStringLiteral("Entrega"), PR::DAT_ENTREGA, true);
        date(QStringLiteral("Abertura Documentos"), PR::DAT_ABERTURADOC, true);
        date(QStringLiteral("Abertura Propostas"), PR::DAT_ABERTURAPROP, true);
    } else {
        number(QStringLiteral("Processo"), PR::NRO_COTACAO, "000000");
        date(QStringLiteral("Data"), PR::DAT_COTACAO, false);
    }
    text(QStringLiteral("Tipo de apuração"), PR::DES_TIPOAPURACAO);
    text(QStringLiteral("Objeto"), PR::DES_OBJETO);
    text(QStringLiteral("Fornecedor"), PR::NRO_FORNECEDOR);
    text(QStringLiteral("Razão Social"), PR::DES_NOME);
    return result;
}

// The result is false only when goOn stopped the reading. An empty sheet, missing columns or a
// source error all return true and are told through problems, so the caller has to look at both.
bool read(SheetRowSource& source, QList<Entry>& entries, QList<Problem>& problems, const std::function<bool()>& goOn)
{
    entries.clear();
    problems.clear();
    SheetRow row;
    // goOn is asked every 256 rows, blank ones too: a file of blank lines can be long.
    int rows = 0;
    bool stopped = false;
    // Reads into the shared row and skips blank ones. A false result can mean the end, a source
    // error or a stop by goOn, so callers test stopped first and then the source's errorString.
    const auto nextRow = [&] {
        while (source.next(row)) {
            // The mask is 0 at rows 256, 512 and so on, and the count advances only when a goOn
            // was given. The row just read is dropped on a stop, which does no harm as everything
            // read is discarded.
            if (goOn && (++rows & 255) == 0 && !goOn()) {
                stopped = true;
                return false;
            }
            if (!isBlank(row))
                return true;
        }
        return false;
    };
    // A stopped reading must not leave half a spreadsheet behind for the caller to import.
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
    // Maps each normalised caption to its Column value, so that the header row is searched by text
    // and the order of the file's columns does not matter.
    for (int c = 0; c < ColumnCount; ++c)
        known.insert(headerKey(headerTexts().at(c)), c);
    // Indexed by Column, holding the cell index in this file, or -1 when absent. A file starting
    // with "Item", "Lote" gives position[Item] = 0 and position[Lote] = 1.
    QList<int> position(ColumnCount, -1);
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        const auto found = known.constFind(headerKey(row.cells.at(i)));
        // When a caption appears twice the first one wins; unknown captions are passed over.
        if (found != known.constEnd() && position[*found] < 0)
            position[*found] = int(i);
    }
    QStringList missing;
    // Lot and item find the record and the price makes the proposal. Brand and proposed quantity
    // may be absent and are then read as empty cells.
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

    // Reads from whatever row nextRow last filled. Rows may be shorter than the header, so a cell
    // past the end is taken as empty.
    const auto cell = [&](int column) {
        const int at = position[column];
        return at >= 0 && at < row.cells.size() ? row.cells.at(at) : QString();
    };
    // Whether the number columns show Brazilian numbers: decides the ambiguous ones at the end.
    bool quantityBrazilian = false;
    // Kept apart from the quantity's flag, because the two columns may be formatted differently: a
    // "3,50" among the prices says nothing about a "2.125" among the quantities.
    bool priceBrazilian = false;
    bool ambiguous = false;
    while (nextRow()) {
        Entry entry;
        entry.line = row.line;
        // A workbook's cell that is no text nor number is refused with its name, before its text is read.
        QString refused;
        // Only the columns read back are checked, and the first bad cell ends the search, so a row
        // yields one problem at most. A date in the product column, for example, is no obstacle.
        for (const auto& [column, subject, wanted] :
             {std::tuple {Lote, "lote: ", "um número"}, std::tuple {Item, "item: ", "um número"},
              std::tuple {Marca, "marca: ", "um texto"},
              std::tuple {QuantidadeProposta, "quantidade proposta: ", "um número"},
              std::tuple {ValorUnitario, "valor unitário: ", "um número"}}) {
            if (const QString problem = typeProblem(row, position[column], wanted); !problem.isEmpty()) {
                refused = QString::fromUtf8(subject) + problem;
                break;
            }
        }
        if (!refused.isEmpty()) {
            problems.append({row.line, refused});
            continue;
        }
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
        // The flags are gathered before the refusals below, so a row refused for one number still
        // helps to settle its column. Rows already refused for a cell's type, lot or item do not
        // contribute.
        quantityBrazilian = quantityBrazilian || entry.quantity.decimalComma;
        priceBrazilian = priceBrazilian || entry.price.decimalComma;
        ambiguous = ambiguous || entry.quantity.ambiguous || entry.price.ambiguous;
        // An ambiguous number is not refused yet: the row goes into entries and waits until the
        // whole column has been seen.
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
    // A second pass is needed because the deciding row may come later: with the price "2.125" on
    // row 5 and "3,50" on row 9, priceBrazilian is known only after row 9, and row 5 then becomes
    // 2125. Entries still unresolved move to problems.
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
        // The problems found in this pass were appended after those of the reading loop, so they
        // have to be sorted back into line order.
        std::stable_sort(problems.begin(), problems.end(),
                         [](const Problem& a, const Problem& b) { return a.line < b.line; });
    }
    return true;
}

void read(const QByteArray& bytes, QList<Entry>& entries, QList<Problem>& problems)
{
    // The data is set before the buffer is opened, as QBuffer ignores setData while open. The
    // buffer is declared ahead of the source that reads from it, so it is destroyed after it.
    // Without a goOn the reading cannot be stopped, hence the ignored result.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvRowSource source(buffer);
    (void)read(source, entries, problems);
}

} // namespace ProposalSheet

#include "proposal/ProposalSheet.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "platform/NumberFormat.h"
#include "platform/Trim.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetText.h"

#include <QHash>

namespace PR = ProcessRecord;

namespace ProposalSheet {

namespace {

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

std::optional<qint64> integerValue(const Field& field)
{
    return field.isNull() ? std::nullopt : std::optional<qint64>(field.asInteger());
}

QString integerText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

QString numberText(double value)
{
    return value > 0 ? SheetNumber::format(value) : QString();
}

bool isBlank(const SheetRow& row)
{
    for (const SheetCell& cell : row.cells) {
        if (cell.type != SheetCell::Type::Text || !trimBlanks(cell.text).isEmpty())
            return false;
    }
    return true;
}

const SheetCell* cellAt(const SheetRow& row, int column)
{
    for (const SheetCell& cell : row.cells) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

// Why a cell cannot give the number or text it must ("um número", "um texto"): a workbook's cell of
// another type. Empty for text and numbers, whose text the column's rules judge.
QString typeProblem(const SheetCell& cell, const char* wanted = "um número")
{
    switch (cell.type) {
    case SheetCell::Type::Text:
    case SheetCell::Type::Number:
        return {};
    case SheetCell::Type::Boolean:
        return QStringLiteral("a célula %1 tem um valor lógico (%2), não %3.")
            .arg(cell.reference, cell.text, QString::fromUtf8(wanted));
    case SheetCell::Type::Date:
        return QStringLiteral("a célula %1 tem uma data (%2), não %3.")
            .arg(cell.reference, cell.text, QString::fromUtf8(wanted));
    case SheetCell::Type::Error:
        return QStringLiteral("a célula %1 tem o erro %2.").arg(cell.reference, cell.text);
    case SheetCell::Type::NoValue:
        break;
    }
    return QStringLiteral("a célula %1 tem uma fórmula sem o valor calculado; abra a planilha num programa de "
                          "planilhas e salve-a de novo.")
        .arg(cell.reference);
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

void forEachItem(ClientDataSet& items, const std::function<void(const ItemRow&)>& take)
{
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
    ItemRow item;
    for (items.first(); !items.eof(); items.next()) {
        item.lot = integerValue(lote);
        item.item = integerValue(numero);
        item.productCode = integerValue(produto);
        item.product = descricao.asString();
        item.unit = unidade.asString();
        item.requested = licitada.asFloat();
        item.specification = especificacao.asString();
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
        result.append({integerText(item.lot), integerText(item.item), integerText(item.productCode), item.product,
                       item.unit, SheetNumber::format(item.requested), item.specification, item.brand,
                       numberText(item.proposed), numberText(item.price), item.lotDescription});
    });
    return result;
}

QList<std::pair<QString, QVariant>> processHeader(ClientDataSet& items)
{
    QList<std::pair<QString, QVariant>> result;
    items.first();
    if (items.eof())
        return result;
    const auto text = [&](const QString& caption, const char* name) {
        if (const Field* field = items.findField(QString::fromLatin1(name)))
            result.append({caption, trimBlanks(field->asString())});
    };
    const auto number = [&](const QString& caption, const char* name, const char* pattern) {
        if (const Field* field = items.findField(QString::fromLatin1(name)); field && !field->isNull())
            result.append({caption, formatFloat(QString::fromLatin1(pattern), field->asInteger())});
    };
    const auto date = [&](const QString& caption, const char* name, bool withTime) {
        if (const Field* field = items.findField(QString::fromLatin1(name)); field && !field->isNull()) {
            const QDateTime value = field->asDateTime();
            result.append({caption, withTime ? QVariant(value) : QVariant(value.date())});
        }
    };
    text(QStringLiteral("Entidade"), PR::DES_TIPOENTIDADE);
    text(QStringLiteral("Município"), PR::DES_MUNICIPIO);
    if (const Field* cgc = items.findField(QString::fromLatin1(PR::NRO_CGC)))
        result.append({QStringLiteral("CNPJ"), PR::shownCnpj(cgc->asString())});
    const std::optional<PR::Purpose> purpose = PR::purposeFromNumberField(items);
    if (purpose) {
        result.append({QStringLiteral("Finalidade"),
                       *purpose == PR::Purpose::Cotacao ? QStringLiteral("Cotação de Preços")
                                                        : QStringLiteral("Processo Licitatório")});
    }
    number(QStringLiteral("Exercício"), PR::ANO_EXERCICIO, "0000");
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

EntryReader::EntryReader(QList<Entry>& entries, QList<Problem>& problems)
    : m_entries(entries)
    , m_problems(problems)
{
    m_entries.clear();
    m_problems.clear();
}

void EntryReader::add(const SheetRow& row)
{
    if (m_refused || isBlank(row))
        return;
    if (m_position.isEmpty()) {
        // Where each known column stands in this spreadsheet.
        QHash<QString, int> known;
        for (int c = 0; c < ColumnCount; ++c)
            known.insert(headerKey(headerTexts().at(c)), c);
        m_position = QList<int>(ColumnCount, -1);
        for (const SheetCell& cell : row.cells) {
            if (cell.type != SheetCell::Type::Text)
                continue;
            const auto found = known.constFind(headerKey(cell.text));
            if (found != known.constEnd() && m_position[*found] < 0)
                m_position[*found] = cell.column;
        }
        QStringList missing;
        for (const int needed : {Lote, Item, ValorUnitario}) {
            if (m_position[needed] < 0)
                missing.append(u'"' + headerTexts().at(needed) + u'"');
        }
        if (!missing.isEmpty()) {
            m_problems.append({row.line,
                               QStringLiteral("A primeira linha da planilha deve nomear as colunas; faltam %1.")
                                   .arg(missing.join(QStringLiteral(", ")))});
            m_refused = true;
        }
        return;
    }

    static const SheetCell emptyCell;
    const auto cell = [&](int column) -> const SheetCell& {
        const SheetCell* found = m_position[column] >= 0 ? cellAt(row, m_position[column]) : nullptr;
        return found ? *found : emptyCell;
    };
    const auto refuse = [&](const QString& reason) { m_problems.append({row.line, reason}); };
    Entry entry;
    entry.line = row.line;
    const SheetCell& lot = cell(Lote);
    if (const QString problem = typeProblem(lot); !problem.isEmpty())
        return refuse(QStringLiteral("lote: ") + problem);
    if (!wholeNumber(lot.text, entry.lot))
        return refuse(QStringLiteral("o lote \"%1\" não é um número inteiro.").arg(lot.text));
    const SheetCell& item = cell(Item);
    if (const QString problem = typeProblem(item); !problem.isEmpty())
        return refuse(QStringLiteral("item: ") + problem);
    if (!wholeNumber(item.text, entry.item))
        return refuse(QStringLiteral("o item \"%1\" não é um número inteiro.").arg(item.text));
    // A brand is text; a workbook may also hold it as a number, whose text it keeps.
    const SheetCell& brand = cell(Marca);
    if (const QString problem = typeProblem(brand, "um texto"); !problem.isEmpty())
        return refuse(QStringLiteral("marca: ") + problem);
    // A brand is one line: tabs and line breaks that a cell may hold become blanks.
    entry.brand = brand.text;
    for (QChar& c : entry.brand) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    const SheetCell& quantity = cell(QuantidadeProposta);
    if (const QString problem = typeProblem(quantity); !problem.isEmpty())
        return refuse(QStringLiteral("quantidade proposta: ") + problem);
    entry.quantity = SheetNumber::parse(quantity.text);
    if (!entry.quantity.ok)
        return refuse(QStringLiteral("quantidade proposta: ") + entry.quantity.reason);
    const SheetCell& price = cell(ValorUnitario);
    if (const QString problem = typeProblem(price); !problem.isEmpty())
        return refuse(QStringLiteral("valor unitário: ") + problem);
    entry.price = SheetNumber::parse(price.text);
    if (!entry.price.ok)
        return refuse(QStringLiteral("valor unitário: ") + entry.price.reason);
    m_entries.append(entry);
}

void EntryReader::finish()
{
    if (m_position.isEmpty() && !m_refused)
        m_problems.append({0, QStringLiteral("A planilha está vazia.")});
}

void read(const QByteArray& bytes, QList<Entry>& entries, QList<Problem>& problems)
{
    EntryReader reader(entries, problems);
    QList<SpreadsheetText::Row> rows;
    QString error;
    if (!SpreadsheetText::read(bytes, rows, &error)) {
        problems.append({0, error});
        return;
    }
    SheetRow row;
    for (const SpreadsheetText::Row& text : rows) {
        row.line = text.line;
        row.cells.clear();
        for (qsizetype i = 0; i < text.cells.size(); ++i)
            row.cells.append({int(i), SheetCell::Type::Text, text.cells.at(i), QString()});
        reader.add(row);
    }
    reader.finish();
}

} // namespace ProposalSheet

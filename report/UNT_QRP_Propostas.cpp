/*
 * Builds the proposal report in two stages: a process dataset is first copied into report datasets
 * of its own, then these are laid out as pages. The constructor derives the report fields from the
 * rules in PR::fields(), creates the bands and connects the print handlers. loadProcess must run
 * before prepare, because it creates and fills the datasets, sets the titles and switches bands on
 * or off for the purpose. During layout the handlers add up the printed rows in SomaLote and
 * SomaProposta and write these sums into the total labels just before their bands print.
 */
#include "report/UNT_QRP_Propostas.h"

#include "report/ReportLayout.h"

#include "data/ClientDataSet.h"
#include "data/DataSetGuards.h"
#include "platform/NumberFormat.h"
#include "proposal/ProcessRecord.h"
#include "proposal/ProposalRules.h"

namespace {

const ReportFont Arial8 {QStringLiteral("Arial"), 8.0, false};
const ReportFont Arial9 {QStringLiteral("Arial"), 9.0, false};
const ReportFont Arial10 {QStringLiteral("Arial"), 10.0, false};
const ReportFont Arial8Bold {QStringLiteral("Arial"), 8.0, true};
const ReportFont Arial9Bold {QStringLiteral("Arial"), 9.0, true};
const ReportFont Arial10Bold {QStringLiteral("Arial"), 10.0, true};

constexpr Qt::Alignment Left = Qt::AlignLeft;
constexpr Qt::Alignment Right = Qt::AlignRight;
constexpr Qt::Alignment Centre = Qt::AlignHCenter;

// Adds fixed text to a band. Nothing is returned, so a label whose caption changes later has to be
// looked up by name, as the end of createBands does.
void label(ReportBand& band, const QString& name, QRectF box, const QString& caption, Qt::Alignment alignment,
           const ReportFont& font)
{
    band.addElement(ReportElement::Kind::Label, name, box).setAlignment(alignment).setFont(font).setCaption(caption);
}

// Adds an element that shows a dataset field. The element is returned so that a caller can chain
// further settings such as setStretches; without a mask an empty one is set.
ReportElement& field(ReportBand& band, const QString& name, QRectF box, const QString& fieldName,
                     Qt::Alignment alignment, const ReportFont& font, const QString& mask = {})
{
    return band.addElement(ReportElement::Kind::Field, name, box)
        .setFieldName(fieldName)
        .setMask(mask)
        .setAlignment(alignment)
        .setFont(font);
}

void line(ReportBand& band, const QString& name, QRectF box, ReportElement::Kind kind = ReportElement::Kind::Line)
{
    band.addElement(kind, name, box);
}

// A fixed-point amount printed with a two-decimal pattern, rounded half away from zero on its
// exact decimal value.
QString formatAmount(const QString& pattern, qint64 amount)
{
    const qint64 magnitude = amount < 0 ? -amount : amount;
    const qint64 cents = (magnitude + 50) / 100;
    const long double value = static_cast<long double>(amount < 0 ? -cents : cents) / 100.0L;
    return formatFloat(pattern, value);
}

namespace PR = ProcessRecord;

// Picks the header text for a report field whose rule says Caption. The last return serves every
// name not tested above it, so a new Caption field needs its own test here or it will show
// tipoApuracao.
QString captionFor(const QString& target, const ProposalReportHeader& header)
{
    if (target == PR::DES_TIPOENTIDADE) {
        return header.nomeEntidade;
    }
    if (target == PR::DES_MUNICIPIO) {
        return header.nomeMunicipio;
    }
    if (target == PR::NRO_CGC) {
        return header.numeroCnpj;
    }
    return header.tipoApuracao;
}

void setText(Field& target, const QString& text)
{
    // A text longer than the report field is cut to its size.
    target.setAsString(isStringType(target.dataType()) && target.size() > 0 ? text.left(target.size()) : text);
}

} // namespace

TQRP_Propostas::TQRP_Propostas(QObject* owner)
    : QObject(owner)
    , CDS_Relatorio(new ClientDataSet(this))
    , CDS_Cabecalho(new ClientDataSet(this))
{
    setObjectName(QStringLiteral("QRP_Propostas"));
    CDS_Relatorio->setObjectName(QStringLiteral("CDS_Relatorio"));
    CDS_Cabecalho->setObjectName(QStringLiteral("CDS_Cabecalho"));
    // One report field per copied process field; both purposes' number and date go into the same one.
    QStringList defined;
    for (const PR::FieldRule& rule : PR::fields()) {
        // Where several rules share a report field, the first one in PR::fields() decides its type
        // and size, and the later ones are passed over. Rules without a report field are not part
        // of the report.
        if (!rule.reportField.isEmpty() && !defined.contains(rule.reportField)) {
            defined.append(rule.reportField);
            // Both datasets get the same definitions, which lets copyRecord fill either of them by
            // the same rules.
            CDS_Relatorio->addFieldDef(defined.constLast(), rule.reportType, rule.reportSize);
            CDS_Cabecalho->addFieldDef(defined.constLast(), rule.reportType, rule.reportSize);
        }
    }
    // The rows print in this index order whatever order they were appended in. Grouping relies on
    // it too, since the rows of a lot have to follow one another.
    CDS_Relatorio->setIndexFieldNames(PR::INDEX_PROCESSO);
    setDataSet(CDS_Relatorio);
    setHeaderDataSet(CDS_Cabecalho);
    // Has to come before the handlers are attached below, because it sets the band pointers they
    // are attached through.
    createBands();
    // The grouping value is the lot number and is set for every report; whether lot bands are
    // shown is decided later, in loadProcess, by enabling QRG_Lote and QRB_RodapeLote.
    setGroupExpression(
        [](const ClientDataSet& dataSet) { return QVariant(dataSet.fieldByName(PR::NRO_LOTE).asInteger()); });
    // The handlers capture this object and work on its totals and labels, so they are usable only
    // while the report exists.
    setBeforePrint([this] { QuickRepBeforePrint(); });
    DTB_Propostas->setBeforePrint([this](ReportBand& band, bool& print) { DTB_PropostasBeforePrint(band, print); });
    QRB_RodapeLote->setBeforePrint([this](ReportBand& band, bool& print) { QRB_RodapeLoteBeforePrint(band, print); });
    SUB_Propostas->setBeforePrint([this](ReportBand& band, bool& print) { SUB_PropostasBeforePrint(band, print); });
}

TQRP_Propostas::~TQRP_Propostas() = default;

// Lays out the form once, with fixed positions. Each box is x, y, width and height, and y starts
// again from the top of its own band, so moving a band needs no change to its elements. Band and
// element names are kept as object names; the four looked up at the end must stay in step with
// their lookups.
void TQRP_Propostas::createBands()
{
    using Kind = ReportElement::Kind;

    ReportBand& header = createBand(ReportBand::Kind::PageHeader, QStringLiteral("PHB_Propostas"), 32.8);
    PHB_Propostas = &header;
    label(header, QStringLiteral("QRL_Entidade"), {1.3, 0.3, 14.0, 4.2}, QStringLiteral("Entidade:"), Left, Arial9);
    field(header, QStringLiteral("QRT_DES_TipoEntidade"), {17.2, 0.3, 36.5, 4.2}, PR::DES_TIPOENTIDADE, Left, Arial9);
    label(header, QStringLiteral("QRL_Municipio"), {1.3, 5.3, 14.8, 4.2}, QStringLiteral("Municipío:"), Left, Arial9);
    field(header, QStringLiteral("QRT_DES_Municipio"), {17.2, 5.3, 36.5, 4.2}, PR::DES_MUNICIPIO, Left, Arial9);
    label(header, QStringLiteral("QRL_CNPJ"), {1.3, 10.6, 9.5, 4.2}, QStringLiteral("CNPJ:"), Left, Arial9);
    field(header, QStringLiteral("QRT_NRO_CGC"), {17.2, 10.6, 36.5, 4.2}, PR::NRO_CGC, Left, Arial9);
    header.addElement(Kind::PageNumber, QStringLiteral("QRS_Pagina"), {160.1, 0.3, 35.2, 4.2})
        .setAlignment(Right)
        .setFont(Arial8)
        .setCaption(QStringLiteral("Página: "));
    header.addElement(Kind::DateTime, QStringLiteral("QRS_Data"), {160.1, 5.6, 35.2, 4.2})
        .setAlignment(Right)
        .setFont(Arial8);
    line(header, QStringLiteral("QRH_Cabecalho1"), {0.0, 15.3, 195.8, 0.8});
    // This caption is only a starting value: loadProcess sets it again for each process, according
    // to the purpose.
    label(header, QStringLiteral("QRL_Titulo1"), {0.0, 16.4, 195.8, 4.2}, QStringLiteral("PROCESSO LICITATÓRIO"),
          Centre, Arial9Bold);
    label(header, QStringLiteral("QRL_Titulo2"), {0.0, 21.7, 195.8, 4.2}, QStringLiteral("Propostas de Preços"), Centre,
          Arial8Bold);
    line(header, QStringLiteral("QRH_Cabecalho2"), {0.0, 26.2, 195.8, 0.8});
    label(header, QStringLiteral("QRL_NumeroProcesso"), {1.3, 27.8, 13.0, 4.2}, QStringLiteral("Número:"), Left,
          Arial9);
    header.addElement(Kind::Expression, QStringLiteral("QRE_NRO_Processo"), {15.9, 27.8, 23.8, 4.2})
        .setAlignment(Left)
        .setFont(Arial9)
        .setEvaluator([](const ClientDataSet& dataSet) {
            // Number and year are formatted apart and joined, each padded with zeros: process 42
            // of year 2024 gives 000042 / 2024.
            return formatFloat(QStringLiteral("000000 / "),
                               static_cast<long double>(dataSet.fieldByName(PR::NRO_PROCESSO).asInteger()))
                + formatFloat(QStringLiteral("0000"),
                              static_cast<long double>(dataSet.fieldByName(PR::ANO_EXERCICIO).asInteger()));
        });
    label(header, QStringLiteral("QRL_DataProcesso"), {47.6, 27.8, 7.9, 4.2}, QStringLiteral("Data:"), Left, Arial9);
    field(header, QStringLiteral("QRT_DAT_Processo"), {56.6, 27.8, 26.2, 4.2}, PR::DAT_PROCESSO, Left, Arial9);
    label(header, QStringLiteral("QRL_TipoApuracao"), {90.0, 27.8, 26.5, 4.2}, QStringLiteral("Tipo de Apuração:"),
          Left, Arial9);
    field(header, QStringLiteral("QRT_DES_TipoApuracao"), {117.5, 27.8, 77.3, 4.2}, PR::DES_TIPOAPURACAO, Left, Arial9);

    // A child of the page header, so it belongs to the header and not to the items. loadProcess
    // enables it only when finalidade is 1.
    ReportBand& dados = header.addChild(QStringLiteral("CHB_DadosProcesso"), 10.3);
    CHB_DadosProcesso = &dados;
    label(dados, QStringLiteral("QRL_Modalidade"), {1.3, 0.5, 18.0, 4.2}, QStringLiteral("Modalidade:"), Left, Arial9);
    field(dados, QStringLiteral("QRT_DES_Modalidade"), {20.1, 0.5, 129.6, 4.2}, PR::DES_MODALIDADE, Left, Arial9);
    label(dados, QStringLiteral("QRL_Sequencial"), {152.7, 0.5, 17.5, 4.2}, QStringLiteral("Sequencial:"), Left,
          Arial9);
    field(dados, QStringLiteral("QRT_SEQ_Modalidade"), {170.9, 0.5, 23.8, 4.2}, PR::SEQ_MODALIDADELICITACAO, Left,
          Arial9, QStringLiteral("000000"));
    label(dados, QStringLiteral("QRL_DataEntrega"), {1.3, 5.3, 12.4, 4.2}, QStringLiteral("Entrega:"), Left, Arial9);
    field(dados, QStringLiteral("QRT_DAT_Entrega"), {14.6, 5.3, 30.4, 4.2}, PR::DAT_ENTREGA, Left, Arial9);
    label(dados, QStringLiteral("QRL_DataAberturaDoc"), {55.6, 5.3, 36.2, 4.2},
          QStringLiteral("Abertura Documentação:"), Left, Arial9);
    field(dados, QStringLiteral("QRT_DAT_AberturaDoc"), {92.6, 5.3, 30.4, 4.2}, PR::DAT_ABERTURADOC, Left, Arial9);
    label(dados, QStringLiteral("QRL_DataAberturaProp"), {134.4, 5.3, 29.1, 4.2}, QStringLiteral("Abertura Propostas:"),
          Left, Arial9);
    field(dados, QStringLiteral("QRT_DAT_AberturaProp"), {164.3, 5.3, 30.4, 4.2}, PR::DAT_ABERTURAPROP, Left, Arial9);

    // Chained below the process data, not directly below the page header, so the order is header,
    // process data, object.
    ReportBand& objeto = dados.addChild(QStringLiteral("CHB_Objeto"), 5.3);
    CHB_Objeto = &objeto;
    label(objeto, QStringLiteral("QRL_Objeto"), {1.3, 0.5, 10.6, 4.2}, QStringLiteral("Objeto:"), Left, Arial9);
    // An object too long to repeat on every page would leave no room for the items: it is printed
    // whole from the first page on, and the later pages show its first line.
    field(objeto, QStringLiteral("QRT_DES_Objeto"), {12.7, 0.5, 182.0, 4.2}, PR::DES_OBJETO, Left, Arial9)
        .setStretches(true)
        .setShortenedMark(QStringLiteral(" … (texto completo na página %1)"));

    // The column titles here and the fields of DTB_Propostas share x and width in the numeric
    // columns, for example 174.1 and 21.2 for the total value. Change both together or the figures
    // no longer stand under their titles.
    ReportBand& colunas = createBand(ReportBand::Kind::ColumnHeader, QStringLiteral("CHB_Propostas"), 15.6);
    CHB_Propostas = &colunas;
    line(colunas, QStringLiteral("QRH_CabecalhoColuna"), {0.0, 0.0, 195.8, 0.8});
    label(colunas, QStringLiteral("QRL_NomeFornecedor"), {0.8, 1.1, 10.1, 4.2}, QStringLiteral("Nome:"), Left, Arial9);
    field(colunas, QStringLiteral("QRT_DES_Fornecedor"), {12.2, 1.1, 124.4, 4.2}, PR::DES_FORNECEDOR, Left, Arial9);
    label(colunas, QStringLiteral("QRL_CodigoFornecedor"), {147.6, 1.1, 10.6, 4.2}, QStringLiteral("CNPJ:"), Left,
          Arial9);
    field(colunas, QStringLiteral("QRT_COD_Fornecedor"), {159.0, 1.1, 36.5, 4.2}, PR::COD_FORNECEDOR, Left, Arial9);
    line(colunas, QStringLiteral("QRH_Cabecalho"), {0.0, 5.3, 195.8, 0.8}, Kind::DottedLine);
    label(colunas, QStringLiteral("QRL_Proposta"), {129.6, 6.1, 65.6, 4.0}, QStringLiteral("P R O P O S T A"), Centre,
          Arial8);
    label(colunas, QStringLiteral("QRL_QuantidadeProduto1"), {107.4, 6.3, 21.2, 4.0}, QStringLiteral("Quantidade"),
          Right, Arial8);
    // Underlines the three proposal columns together: it starts at 129.6 with the proposed
    // quantity and ends at 195.2, next to the right edge of the total value.
    line(colunas, QStringLiteral("QRH_Proposta"), {129.6, 10.1, 65.6, 0.8});
    label(colunas, QStringLiteral("QRL_NumeroItem"), {1.3, 10.8, 9.3, 4.0}, QStringLiteral("Item"), Centre, Arial8);
    label(colunas, QStringLiteral("QRL_CodigoProduto"), {11.9, 10.8, 10.8, 4.0}, QStringLiteral("Código"), Centre,
          Arial8);
    label(colunas, QStringLiteral("QRL_DescricaoProduto"), {24.3, 10.8, 81.8, 4.0}, QStringLiteral("Descrição"), Left,
          Arial8);
    // The lower half of a two-line title, beneath QRL_QuantidadeProduto1. Only this half depends
    // on the purpose, and loadProcess replaces it.
    label(colunas, QStringLiteral("QRL_QuantidadeProduto"), {107.4, 10.6, 21.2, 4.0}, QStringLiteral("do Processo"),
          Right, Arial8);
    label(colunas, QStringLiteral("QRL_QuantidadeProposta"), {129.6, 10.8, 21.2, 4.0}, QStringLiteral("Quantidade"),
          Right, Arial8);
    label(colunas, QStringLiteral("QRL_ValorUnitario"), {151.9, 10.8, 21.2, 4.0}, QStringLiteral("Vlr Unitário"), Right,
          Arial8);
    label(colunas, QStringLiteral("QRL_ValorTotal"), {174.1, 10.8, 21.2, 4.0}, QStringLiteral("Valor Total"), Right,
          Arial8);
    line(colunas, QStringLiteral("QRH_CabecalhoFornecedor"), {0.0, 14.8, 195.8, 0.8});

    // Printed only when loadProcess finds that the process is reported by lot; it is switched
    // together with the group footer.
    ReportBand& lote = createBand(ReportBand::Kind::GroupHeader, QStringLiteral("QRG_Lote"), 5.6);
    QRG_Lote = &lote;
    label(lote, QStringLiteral("QRL_Lote"), {1.3, 0.5, 7.4, 4.2}, QStringLiteral("Lote:"), Left, Arial9);
    lote.addElement(Kind::Expression, QStringLiteral("QRE_Lote"), {10.6, 0.5, 184.2, 4.2})
        .setAlignment(Left)
        .setFont(Arial9)
        .setEvaluator([](const ClientDataSet& dataSet) {
            // The lot number is padded to four digits and followed by the lot's description, so
            // lot 3 begins with 0003.
            return formatFloat(QStringLiteral("0000 - "),
                               static_cast<long double>(dataSet.fieldByName(PR::NRO_LOTE).asInteger()))
                + dataSet.fieldByName(PR::DES_LOTE).asString();
        });
    line(lote, QStringLiteral("QRH_Lote"), {0.0, 4.8, 195.8, 0.8});

    // One band for each record of CDS_Relatorio. Its before-print handler adds the record's total
    // to the running sums, so the sums cover just the rows that reach this band.
    ReportBand& detalhe = createBand(ReportBand::Kind::Detail, QStringLiteral("DTB_Propostas"), 4.8);
    DTB_Propostas = &detalhe;
    field(detalhe, QStringLiteral("QRT_NRO_Item"), {1.3, 0.5, 9.3, 4.0}, PR::NRO_ITEM, Centre, Arial8,
          QStringLiteral("00000"));
    field(detalhe, QStringLiteral("QRT_COD_Produto"), {11.9, 0.5, 10.8, 4.0}, PR::COD_PRODUTO, Centre, Arial8,
          QStringLiteral("000000"));
    // The description may need several lines, so this field grows while the others in the row keep
    // their one-line height.
    field(detalhe, QStringLiteral("QRT_DES_Produto"), {24.3, 0.5, 81.8, 4.0}, PR::DES_PRODUTO, Left, Arial8)
        .setStretches(true);
    field(detalhe, QStringLiteral("QRT_QTD_Produto"), {107.4, 0.5, 21.2, 4.0}, PR::QTD_PRODUTO, Right, Arial8,
          QStringLiteral("#,##0.0000"));
    field(detalhe, QStringLiteral("QRT_QTD_Proposta"), {129.6, 0.5, 21.2, 4.0}, PR::QTD_PROPOSTA, Right, Arial8,
          QStringLiteral("#,##0.0000"));
    // The unit value shows four decimals but the total two, so multiplying the printed figures can
    // differ from the printed total in the last digits.
    field(detalhe, QStringLiteral("QRT_VLR_Proposta"), {151.9, 0.5, 21.2, 4.0}, PR::VLR_PROPOSTA, Right, Arial8,
          QStringLiteral("#,##0.0000"));
    field(detalhe, QStringLiteral("QRT_VLR_TotalProposta"), {174.1, 0.5, 21.2, 4.0}, PR::VLR_TOTALPROPOSTA, Right,
          Arial8, QStringLiteral("#,##0.00"));

    // Brand, specification and closing line form a chain, each a child of the one before, so they
    // follow their item in this order.
    ReportBand& marca = detalhe.addChild(QStringLiteral("CHB_Marca"), 4.8);
    CHB_Marca = &marca;
    label(marca, QStringLiteral("QRL_Marca"), {1.3, 0.3, 9.8, 4.2}, QStringLiteral("Marca:"), Left, Arial9);
    field(marca, QStringLiteral("QRT_DES_Marca"), {24.3, 0.5, 169.3, 4.0}, PR::DES_MARCA, Left, Arial8)
        .setStretches(true);

    ReportBand& especificacao = marca.addChild(QStringLiteral("CHB_Especificacao"), 4.8);
    CHB_Especificacao = &especificacao;
    label(especificacao, QStringLiteral("QRL_Especificacao"), {1.3, 0.3, 21.4, 4.2}, QStringLiteral("Especificação:"),
          Left, Arial9);
    field(especificacao, QStringLiteral("QRT_DES_Especificacao"), {24.3, 0.5, 169.3, 4.0}, PR::DES_ESPECIFICACAO, Left,
          Arial8)
        .setStretches(true);

    // The dotted line has a band of its own at the end of the chain, so it comes after the
    // specification however far that text stretches.
    ReportBand& fecho = especificacao.addChild(QStringLiteral("ChildBand1"), 0.8);
    ChildBand1 = &fecho;
    line(fecho, QStringLiteral("QRH_Especificacao"), {0.0, 0.0, 195.8, 0.8}, Kind::DottedLine);

    ReportBand& rodape = createBand(ReportBand::Kind::GroupFooter, QStringLiteral("QRB_RodapeLote"), 6.9);
    QRB_RodapeLote = &rodape;
    label(rodape, QStringLiteral("QRL_TotalLote"), {129.6, 1.1, 31.8, 4.5}, QStringLiteral("Total do Lote:"), Right,
          Arial10Bold);
    // Created without a caption; QRB_RodapeLoteBeforePrint writes the sum just before the band
    // prints. The box ends at 162.5 + 32.8 = 195.3, the same right edge as the total column above
    // it.
    label(rodape, QStringLiteral("QRL_ValorTotalLote"), {162.5, 1.1, 32.8, 4.5}, QString(), Right, Arial10Bold);

    ReportBand& sumario = createBand(ReportBand::Kind::Summary, QStringLiteral("SUB_Propostas"), 21.4);
    SUB_Propostas = &sumario;
    label(sumario, QStringLiteral("QRL_TotalProposta"), {129.6, 1.1, 31.8, 4.5}, QStringLiteral("Total da Proposta:"),
          Right, Arial10Bold);
    // Also empty until print time, when SUB_PropostasBeforePrint fills it in.
    label(sumario, QStringLiteral("QRL_ValorTotalProposta"), {162.5, 1.1, 32.8, 4.5}, QString(), Right, Arial10Bold);
    label(sumario, QStringLiteral("QRL_AssinaturaResponsavel"), {2.1, 16.4, 41.5, 4.5},
          QStringLiteral("Assinatura do responsável:"), Left, Arial10);
    line(sumario, QStringLiteral("QRH_Assinatura"), {44.5, 20.1, 86.3, 0.3}, Kind::Rectangle);

    // These are the labels whose captions change later. The names must match those given above,
    // because loadProcess and the print handlers use the pointers without testing them.
    QRL_Titulo1 = header.findElement(QStringLiteral("QRL_Titulo1"));
    QRL_QuantidadeProduto = colunas.findElement(QStringLiteral("QRL_QuantidadeProduto"));
    QRL_ValorTotalLote = rodape.findElement(QStringLiteral("QRL_ValorTotalLote"));
    QRL_ValorTotalProposta = sumario.findElement(QStringLiteral("QRL_ValorTotalProposta"));
}

// Leaves both datasets open and empty, so a second loadProcess does not add its rows to those of
// the first.
void TQRP_Propostas::createReportDataSet()
{
    for (ClientDataSet* dataSet : {CDS_Relatorio, CDS_Cabecalho}) {
        if (dataSet->isActive()) {
            dataSet->close();
        }
        dataSet->createDataSet();
        // Set after createDataSet, once the dataset's fields are there to be looked up. These
        // three dates print with their time, nn being the minutes because mm is the month;
        // DAT_PROCESSO is not in the list and keeps its own format.
        for (QLatin1StringView name : {PR::DAT_ENTREGA, PR::DAT_ABERTURADOC, PR::DAT_ABERTURAPROP}) {
            dataSet->fieldByName(name).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
        }
    }
}

void TQRP_Propostas::loadProcess(ClientDataSet& processo, const ProposalReportHeader& header)
{
    const bool cotacao = header.finalidade == 0;
    // Read before the loops below move the dataset, because it has to come from the record that is
    // current when the caller hands it over.
    const QString tipoApuracao = processo.fieldByName(PR::IDT_TIPOAPURACAO).asString();
    QRL_Titulo1->setCaption(cotacao ? QStringLiteral("COTAÇÃO DE PREÇOS") : QStringLiteral("PROCESSO LICITATÓRIO"));
    QRL_QuantidadeProduto->setCaption(cotacao ? QStringLiteral("da Cotação") : QStringLiteral("do Processo"));
    const bool porLote = PR::reportGroupsByLot(cotacao ? PR::Purpose::Cotacao : PR::Purpose::Licitacao, tipoApuracao);
    // Header and footer are switched as a pair, so a lot heading and its total appear or vanish
    // together.
    QRG_Lote->setEnabled(porLote);
    QRB_RodapeLote->setEnabled(porLote);

    createReportDataSet();
    {
        // Every record is copied, whatever lot the grids show; the grids stay still and get their filter back,
        // also when the copy fails half-way.
        const ControlsDisabled viewsStill(processo);
        // Declared after viewsStill and therefore destroyed before it: the filter is back in place
        // before the views are released, so they never show the unfiltered records.
        const FilterLifted everyRecord(processo);
        processo.first();
        // The headers of a report with no proposal still show the process and the supplier: they are
        // the same on every record, so the first one is copied for them.
        if (!processo.eof()) {
            // Copied whatever its proposed quantity is; with an empty process nothing is appended
            // and CDS_Cabecalho stays empty.
            CDS_Cabecalho->append();
            copyRecord(processo, header, *CDS_Cabecalho);
            CDS_Cabecalho->post();
        }
        // Starts on the record just copied for the headers, since nothing has moved the dataset
        // since first(); that record also becomes an item if its quantity is above 0.
        while (!processo.eof()) {
            if (processo.fieldByName(PR::QTD_PROPOSTA).asFloat() > 0) {
                CDS_Relatorio->append();
                copyRecord(processo, header, *CDS_Relatorio);
                CDS_Relatorio->post();
            }
            processo.next();
        }
    }
    // The copy loop leaves the dataset at its end. Going back waits until the block is closed, so
    // that the first record is chosen with the filter restored.
    processo.first();
    // Needs exactly 1, whereas the titles above treat every value other than 0 as a bidding
    // process.
    CHB_DadosProcesso->setEnabled(header.finalidade == 1);
}

// Fills the current record of report from the current record of processo, one rule at a time. It
// neither appends nor posts: the caller does append() before and post() after.
void TQRP_Propostas::copyRecord(ClientDataSet& processo, const ProposalReportHeader& header, ClientDataSet& report)
{
    const PR::Purpose purpose = header.finalidade == 0 ? PR::Purpose::Cotacao : PR::Purpose::Licitacao;
    for (const PR::FieldRule& rule : PR::fields()) {
        // A rule that does not apply to this purpose must be skipped, because it may share its
        // report field with one that does and would overwrite the value already copied.
        if (rule.copy == PR::ReportCopy::None || !PR::carries(rule, purpose)) {
            continue;
        }
        Field& target = report.fieldByName(rule.reportField);
        // Caption texts come from the header, not from the process record, so this is settled
        // before the source field is looked up. Blanks at both ends are removed before the text is
        // cut to size.
        if (rule.copy == PR::ReportCopy::Caption) {
            setText(target, captionFor(target.fieldName(), header).trimmed());
            continue;
        }
        const Field& source = processo.fieldByName(rule.name);
        switch (rule.copy) {
        case PR::ReportCopy::Text:
            setText(target, source.asString());
            break;
        case PR::ReportCopy::Integer:
            target.setAsInteger(source.asInteger());
            break;
        case PR::ReportCopy::Float:
            target.setAsFloat(source.asFloat());
            break;
        case PR::ReportCopy::DateTime:
            // An empty date is cleared explicitly, so the report field stays null instead of
            // receiving a date converted from nothing.
            if (source.isNull()) {
                target.clear();
            } else {
                target.setAsDateTime(source.asDateTime());
            }
            break;
        // Both were dealt with before the switch; they are listed so that it names every kind of
        // copy the function knows.
        case PR::ReportCopy::None:
        case PR::ReportCopy::Caption:
            break;
        }
    }
}

// The layout works on the datasets as loadProcess left them and calls the handlers below as it
// goes, so the totals are worked out during this call.
ReportDocument TQRP_Propostas::prepare()
{
    return ReportLayout().layout(*this);
}

// Clears both sums before a run, so that calling prepare again starts from zero and does not carry
// on from an earlier run.
void TQRP_Propostas::QuickRepBeforePrint()
{
    SomaProposta = 0;
    SomaLote = 0;
}

// Relies on CDS_Relatorio standing on the row about to print. Each call adds the row's total to
// both sums, so it must run once per printed row; a repeated call would count the row twice.
void TQRP_Propostas::DTB_PropostasBeforePrint(ReportBand&, bool& printBand)
{
    const double total = CDS_Relatorio->fieldByName(PR::VLR_TOTALPROPOSTA).asFloat();
    ProposalRules::addAmount(SomaProposta, total);
    ProposalRules::addAmount(SomaLote, total);
    // Every row is printed, since loadProcess has already left out the items without a proposed
    // quantity.
    printBand = true;
}

void TQRP_Propostas::QRB_RodapeLoteBeforePrint(ReportBand&, bool&)
{
    // The caption has to be written before the sum is cleared. Rows of 100.00 and 50.00 make
    // SomaLote 1500000, which prints as 150.00, and the next lot then starts from zero.
    QRL_ValorTotalLote->setCaption(formatAmount(QStringLiteral("#,##0.00"), SomaLote));
    SomaLote = 0;
}

void TQRP_Propostas::SUB_PropostasBeforePrint(ReportBand&, bool&)
{
    // SomaProposta is not touched by the lot footers, so here it still holds the rows of all lots.
    QRL_ValorTotalProposta->setCaption(formatAmount(QStringLiteral("#,##0.00"), SomaProposta));
    SomaProposta = 0;
}

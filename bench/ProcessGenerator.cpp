/*
 * Makes up process files of a chosen size. build() fills a header with fixed texts and adds the
 * items one by one, drawing product, code and quantity from a pseudo-random sequence that restarts
 * at each call, so files of different sizes can be compared. write() builds with the default lot
 * size and tallying code and saves under the name that fileName() gives.
 */
#include "bench/ProcessGenerator.h"

#include <QDir>

#include <array>

namespace ProcessGenerator {
namespace {

// Holds pointers to string literals, which lets the table be constexpr; build() turns them into
// QString as UTF-8, so the accented texts depend on this source being compiled as UTF-8.
struct Product
{
    const char* description;
    const char* unit;
    // Follows the kind of packing and not its size: "PACOTE 5 KG" and "PACOTE 400 G" are both 16.
    // A new row should reuse the code of its kind.
    int unitCode;
    const char* especificacao;
};

// clang-format off
constexpr std::array<Product, 24> Products{{
    {"ARROZ AGULHINHA TIPO 1", "PACOTE 5 KG", 16, "Arroz beneficiado, polido, longo fino, tipo 1, safra recente. Embalagem plástica transparente, atóxica, com dados do fabricante, data de validade e peso líquido. Validade mínima de 6 meses na data da entrega."},
    {"FEIJÃO CARIOCA TIPO 1", "PACOTE 1 KG", 16, "Grãos limpos, sem carunchos, de coloração uniforme, classe cores, tipo 1. Embalagem de polietileno resistente com rotulagem conforme a legislação vigente."},
    {"ÓLEO DE SOJA REFINADO", "FRASCO 900 ML", 21, "Óleo comestível de soja, refinado, tipo 1, embalagem PET, isento de ranço e substâncias estranhas."},
    {"AÇÚCAR CRISTAL", "PACOTE 5 KG", 16, "Açúcar cristal, de primeira qualidade, sacarose de cana-de-açúcar, cor branca, sem fermentação."},
    {"LEITE EM PÓ INTEGRAL", "PACOTE 400 G", 16, "Leite em pó integral, instantâneo, enriquecido com vitaminas A e D. Embalagem aluminizada com registro no órgão competente."},
    {"MACARRÃO ESPAGUETE COM OVOS", "PACOTE 500 G", 16, "Massa alimentícia seca, tipo espaguete, com ovos, sêmola de trigo enriquecida com ferro e ácido fólico."},
    {"CAFÉ TORRADO E MOÍDO", "PACOTE 500 G", 16, "Café torrado e moído, tipo tradicional, embalado a vácuo, com selo de pureza da associação do setor."},
    {"SARDINHA EM ÓLEO", "LATA 125 G", 18, "Sardinha inteira em óleo comestível, lata com abertura fácil, sem amassados nem ferrugem."},
    {"PAPEL SULFITE A4 75 G/M2", "RESMA", 22, "Papel alcalino branco, formato 210 x 297 mm, gramatura 75 g/m², resma com 500 folhas, certificação ambiental."},
    {"CANETA ESFEROGRÁFICA AZUL", "UNIDADE", 11, "Corpo sextavado transparente, ponta média 1,0 mm, tinta à base de óleo, tampa e tampinha com a cor da tinta."},
    {"LÁPIS PRETO Nº 2", "CAIXA 144 UN", 13, "Lápis grafite nº 2, madeira reflorestada, formato sextavado, sem borracha."},
    {"GRAMPEADOR DE MESA 26/6", "UNIDADE", 11, "Metálico, capacidade para 25 folhas, base antiderrapante, para grampos 26/6."},
    {"CLIPE NIQUELADO 2/0", "CAIXA 100 UN", 13, "Clipe de aço niquelado, tamanho 2/0, caixa de papelão com 100 unidades."},
    {"PASTA SUSPENSA MARMORIZADA", "UNIDADE", 11, "Pasta suspensa em papel marmorizado 340 g/m², com visor, etiqueta e haste plástica."},
    {"TONER PARA IMPRESSORA LASER", "UNIDADE", 11, "Cartucho de toner compatível, rendimento mínimo de 2.600 páginas a 5% de cobertura, garantia de 12 meses."},
    {"DETERGENTE LÍQUIDO NEUTRO", "FRASCO 500 ML", 21, "Detergente líquido neutro biodegradável, com tensoativo aniônico, registro na vigilância sanitária."},
    {"ÁGUA SANITÁRIA", "FRASCO 1 L", 21, "Solução de hipoclorito de sódio com teor de cloro ativo entre 2,0% e 2,5% p/p, embalagem opaca."},
    {"SABÃO EM PÓ", "CAIXA 1 KG", 13, "Sabão em pó para lavagem de roupas, com tensoativo biodegradável, perfume suave."},
    {"PAPEL HIGIÊNICO FOLHA DUPLA", "FARDO 64 ROLOS", 24, "Papel higiênico branco, folha dupla, picotado, gofrado, rolo de 30 m x 10 cm, 100% celulose virgem."},
    {"SACO PARA LIXO 100 L", "PACOTE 100 UN", 16, "Saco plástico preto para lixo, capacidade 100 litros, espessura mínima 0,06 mm, conforme norma técnica."},
    {"LUVA DE LÁTEX PARA LIMPEZA", "PAR", 25, "Luva de borracha natural, forrada com flocos de algodão, palma antiderrapante, tamanhos P, M e G."},
    {"VASSOURA DE PELO", "UNIDADE", 11, "Vassoura com cerdas sintéticas macias, base de madeira de 40 cm, cabo de madeira plastificado de 1,20 m."},
    {"DESINFETANTE EUCALIPTO", "GALÃO 5 L", 26, "Desinfetante de uso geral, fragrância eucalipto, ação bactericida comprovada, registro no órgão competente."},
    {"BISCOITO DE ÁGUA E SAL", "PACOTE 400 G", 16, "Biscoito cream cracker, embalagem dupla, isento de gordura trans, validade mínima de 4 meses."},
}};

// Picked by lot number modulo 6. Lots count from 1, so lot 1 takes the second theme and lot 6 the
// first. Products are drawn without regard to the theme, so a lot's items need not match its
// title.
constexpr std::array<const char*, 6> LotThemes{
    "GÊNEROS ALIMENTÍCIOS NÃO PERECÍVEIS", "MATERIAL DE EXPEDIENTE", "MATERIAL DE LIMPEZA E HIGIENE",
    "SUPRIMENTOS DE INFORMÁTICA", "MERENDA ESCOLAR - CRECHES", "MERENDA ESCOLAR - ENSINO FUNDAMENTAL"};
// clang-format on

// A fixed linear congruential sequence: the same file for the same size on every machine.
class Sequence
{
public:
    // Returns a value from 0 to bound - 1; bound must not be 0, as it is the divisor.
    quint32 next(quint32 bound)
    {
        // The unsigned product wraps at 2^64, which is the modulus of the sequence and no overflow
        // error.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a sequence repeat after short periods, so the top 31 are used.
        return quint32(m_state >> 33) % bound;
    }

private:
    // The fixed seed makes each new Sequence give the same numbers; changing it, or the constants
    // above, changes all generated files.
    quint64 m_state = 20260317;
};

} // namespace

// lotSize must be above 0 because it divides the item index. With items at 0 the builder holds the
// header alone.
ProcessFileBuilder build(int items, int lotSize, const QString& tallyingCode)
{
    ProcessFileBuilder::Header header;
    header.purpose = ProcessRecord::Purpose::Licitacao;
    header.tallyingCode = tallyingCode;
    // Only code "4" is described as judged by lot; any other code gets the description by item.
    header.tallyingDescription
        = tallyingCode == u"4" ? QStringLiteral("MENOR PREÇO POR LOTE") : QStringLiteral("MENOR PREÇO POR ITEM");
    header.entity = QStringLiteral("PREFEITURA MUNICIPAL DE SANTA RITA DO SAPUCAÍ");
    header.municipality = QStringLiteral("Santa Rita do Sapucaí");
    header.number = 45;
    header.modality = QStringLiteral("PREGÃO ELETRÔNICO");
    header.object = QStringLiteral(
        "Registro de preços para futura e eventual aquisição de gêneros alimentícios, material de expediente, "
        "material de limpeza e higiene e suprimentos de informática, destinados às secretarias municipais de "
        "Educação, Saúde, Assistência Social e Administração, conforme especificações, quantidades estimadas e "
        "condições constantes do termo de referência, anexo I do edital.\r\nAs entregas serão parceladas, "
        "conforme a necessidade de cada secretaria, no prazo de até 10 (dez) dias corridos contados do recebimento "
        "da autorização de fornecimento.");

    ProcessFileBuilder builder(header);
    builder.reserve(items);
    Sequence random;
    for (int i = 0; i < items; ++i) {
        // With a lotSize of 50, index 49 is item 50 of lot 1 and index 50 is item 1 of lot 2. The
        // last lot is shorter when items is not a multiple of lotSize.
        const int lot = i / lotSize + 1;
        // All fields draw from the one sequence, so a draw added or removed in this loop changes
        // the items that follow.
        const Product& product = Products[random.next(Products.size())];
        ProcessFileBuilder::Item item;
        item.lot = lot;
        // The number is padded to four digits: lot 7 becomes "LOTE 0007 - MATERIAL DE EXPEDIENTE",
        // as 7 % 6 is 1.
        item.lotDescription = QStringLiteral("LOTE %1 - %2")
                                  .arg(lot, 4, 10, QLatin1Char('0'))
                                  .arg(QString::fromUtf8(LotThemes[lot % LotThemes.size()]));
        item.item = i % lotSize + 1;
        // Codes run from 1000 to 90999 and may repeat within a file; lot and item number together
        // identify an item.
        item.productCode = 1000 + qint64(random.next(90000));
        item.product = QString::fromUtf8(product.description);
        item.unitCode = product.unitCode;
        item.unit = QString::fromUtf8(product.unit);
        item.especificacao = QString::fromUtf8(product.especificacao);
        // A multiple of 10 from 10 to 5000, with a half added to about one item in four so that
        // fractional quantities occur too.
        item.quantity = double(10 * (1 + random.next(500))) + (random.next(4) == 0 ? 0.5 : 0.0);
        builder.addItem(item);
    }
    return builder;
}

// 1000 items in binary format give "processo-1000.KRD"; any other format gives "xml". Only the
// item count is in the name, so files that differ just in lot size or tallying code would share
// one path.
QString fileName(const QString& folder, int items, PacketFormat format)
{
    return QDir(folder).filePath(
        QStringLiteral("processo-%1.%2")
            .arg(items)
            .arg(format == PacketFormat::Binary ? QStringLiteral("KRD") : QStringLiteral("xml")));
}

bool write(const QString& folder, int items, PacketFormat format, QString* error)
{
    return build(items).write(fileName(folder, items, format), format, error);
}

} // namespace ProcessGenerator

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class ClientDataSet;

// Process datasets made in the test, with the fields of a process file of either purpose.
namespace ProcessFixture {

struct Item
{
    int lote = 1;
    int item = 1;
    double quantidade = 0.0; // QTD_PROPOSTA; 0 for an item without a proposal
    double valor = 0.0; // VLR_PROPOSTA
    QString descricao = QStringLiteral("Caneta esferográfica azul");
    QString especificacao = QStringLiteral("Corpo transparente, ponta média.");
    QString marca = QStringLiteral("Escrevix");
    double quantidadeProcesso = 1000.0; // QTD_PRODUTO
    QString descricaoLote; // empty: "Lote N"
    bool quantidadeNula = false; // QTD_PROPOSTA left null
};

Item item(int lote, int numero, double quantidade = 0.0, double valor = 0.0);

enum class Purpose
{
    Cotacao,
    Licitacao
};

// A dataset indexed on "NRO_LOTE; NRO_ITEM" holding items, each with VLR_TOTALPROPOSTA as
// recording computes it; open and on its first record.
std::unique_ptr<ClientDataSet> make(Purpose purpose, const QString& tipoApuracao, const QList<Item>& items);

// Puts objeto into DES_OBJETO of every record; the dataset ends on its first record.
void setObject(ClientDataSet& dataSet, const QString& objeto);

inline const QDateTime RunDateTime {QDate(2026, 12, 17), QTime(14, 5, 9)};

} // namespace ProcessFixture

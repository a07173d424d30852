#pragma once

#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "proposal/ProcessRecord.h"

#include <QDateTime>
#include <QString>

// Builds a process file (or, with a supplier and proposals, a proposal file) with every field of the
// process record, typed as the public body's system writes them: strings with WIDTH, memos for the
// object and the especificacao, i4 numbers, r8 quantities and values, dateTime dates, LCID 1046.
// The header values are stored on every record, as that system does.
class ProcessFileBuilder
{
public:
    struct Header
    {
        ProcessRecord::Purpose purpose = ProcessRecord::Purpose::Licitacao;
        QString tallyingCode = QStringLiteral("4");
        QString tallyingDescription = QStringLiteral("MENOR PREÇO POR LOTE");
        QString entity = QStringLiteral("PREFEITURA MUNICIPAL DE SANTA RITA DO SAPUCAÍ");
        QString municipality = QStringLiteral("Santa Rita do Sapucaí");
        QString cgc = QStringLiteral("46523015000135");
        qint64 year = 2026;
        qint64 number = 45;
        QDateTime date = QDateTime(QDate(2026, 1, 15), QTime(0, 0), Qt::UTC);
        QString object = QStringLiteral("Aquisição de gêneros alimentícios para a merenda escolar.");
        QString modality = QStringLiteral("PREGÃO PRESENCIAL");
        qint64 modalitySequence = 17;
        QDateTime delivery = QDateTime(QDate(2026, 3, 4), QTime(17, 0), Qt::UTC);
        QDateTime documentsOpening = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
        QDateTime proposalsOpening; // invalid: stored as null
        QString supplierNumber; // empty in a process file
        QString supplierName;
    };

    struct Item
    {
        qint64 lot = 1;
        QString lotDescription = QStringLiteral("LOTE 1");
        qint64 item = 1;
        qint64 productCode = 1;
        QString product = QStringLiteral("PRODUTO");
        qint64 unitCode = 1;
        QString unit = QStringLiteral("UNIDADE");
        QString especificacao;
        double quantity = 1.0;
        QString brand;
        double proposedQuantity = 0.0;
        double unitPrice = 0.0;
        double total = 0.0;
    };

    explicit ProcessFileBuilder(const Header& header);

    void reserve(int items);
    void addItem(const Item& item);

    const DataPacket& packet() const { return m_packet; }
    // Writes the packet in the given form; false with the writer's message in *error.
    [[nodiscard]] bool write(const QString& fileName, PacketFormat format, QString* error = nullptr) const;

private:
    void setText(int row, int column, const QString& text);
    void setInteger(int row, int column, qint64 value);
    void setFloat(int row, int column, double value);
    void setDateTime(int row, int column, const QDateTime& value);

    Header m_header;
    DataPacket m_packet;
};

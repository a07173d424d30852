/*
 * Turns packet metadata into short display texts, partly in Portuguese. Each function works only
 * from its arguments and keeps nothing between calls; the packet itself is consulted just for its
 * code page.
 */
#include "cli/PacketText.h"

#include "data/CodePage.h"
#include "data/DataPacket.h"

#include <QStringList>

namespace PacketText {

QString formName(bool xml)
{
    return xml ? QStringLiteral("XML") : QStringLiteral("binária");
}

QString typeName(const PacketField& field)
{
    QString text = field.xmlType();
    const QByteArray subtype = field.subtype();
    if (!subtype.isEmpty())
        text += QStringLiteral(" (%1)").arg(QString::fromLatin1(subtype));
    return text;
}

QString attributes(const PacketField& field)
{
    QStringList names;
    // Bits are cleared from this copy as they are named, so what remains at the end has no name
    // here and is still shown.
    quint16 rest = field.attrs;
    const auto take = [&](quint16 bit, const char* name) {
        if (rest & bit) {
            names.append(QString::fromUtf8(name));
            rest &= quint16(~bit);
        }
    };
    take(PacketField::Required, "obrigatório");
    take(PacketField::ReadOnly, "somente leitura");
    take(PacketField::Hidden, "oculto");
    take(PacketField::LinkField, "ligação");
    // Two digits is a minimum width: a remainder of 8 prints as 0x08, one of 256 as 0x100.
    if (rest)
        names.append(QStringLiteral("0x%1").arg(rest, 2, 16, QLatin1Char('0')));
    return names.join(QStringLiteral(", "));
}

QString param(const DataPacket& packet, const PacketParam& param)
{
    const QString name = CodePage::decode(packet.codePage(), param.name);
    // Varying is a flag beside the type code, hence the mask before the comparison.
    const bool text
        = (param.type & PacketType::Varying) && (param.type & PacketType::CodeMask) == PacketType::AnsiString;
    const QString value = text ? CodePage::decode(packet.codePage(), param.stringValue()) : param.xmlText();
    return name + u'=' + value;
}

} // namespace PacketText

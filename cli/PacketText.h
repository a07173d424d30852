#pragma once

#include <QString>

class DataPacket;
struct PacketField;
struct PacketParam;

// Texts that describe a packet's metadata to a person, shared by the commands.
namespace PacketText {

QString formName(bool xml); // "binária" / "XML"
QString typeName(const PacketField& field); // "string", "r8 (Money)", "bin.hex (Text)" ...
QString attributes(const PacketField& field); // "obrigatório, somente leitura"; empty when none
// NAME=VALUE, string values decoded with the packet's code page.
QString param(const DataPacket& packet, const PacketParam& param);

} // namespace PacketText

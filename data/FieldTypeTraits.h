#pragma once

#include "data/Field.h"

#include <QtGlobal>

// What a value of a field type is: how its bytes read, convert and show. Code that treats types differently asks
// the kind (and the few traits below) instead of listing types, so that a new type is one row of the table.
enum class FieldKind : quint8
{
    None, // no value of its own (an unknown type)
    Integer, // signed or unsigned, 1 to 8 bytes
    Boolean,
    Float, // binary floating point, 4 or 8 bytes
    Decimal, // packed decimal (BCD)
    Date, // a day number, 4 bytes
    Time, // milliseconds of the day, 4 bytes
    DateTime, // milliseconds as an 8-byte float
    TimeStamp, // an SQL time stamp, 16 bytes, 20 with its offset from UTC
    Text, // characters, in the packet's code page or as UTF-16 (wide)
    Binary, // bytes
    Record, // an ADT: its subfields are the fields after it
};

struct FieldTypeTraits
{
    FieldType type;
    FieldKind kind;
    bool wide; // Text: stored as UTF-16
    bool sized; // Text: at most size() characters (a string, not a memo)
    int displayWidth; // a grid column's default width in characters; a sized text's own size comes first
    // The packet field a field defined by name and type gets (DataPacket::makeField).
    quint16 code; // PacketType code and flags
    quint16 bytes; // the value's size, or the width of the length prefix when varying
    const char* subtype; // SUBTYPE parameter, or none
    bool readOnly; // an auto-increment: the packet marks it read-only
};

const FieldTypeTraits& fieldTypeTraits(FieldType type);

inline bool isDateOrTime(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime
        || kind == FieldKind::TimeStamp;
}

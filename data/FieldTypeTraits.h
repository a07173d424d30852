#pragma once

#include "data/DataPacket.h"
#include "data/Field.h"

#include <QtGlobal>

#include <array>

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

namespace FieldTypeTable {

using K = FieldKind;
namespace P = PacketType;

inline constexpr quint16 varying(quint16 code)
{
    return quint16(code | P::Varying);
}

// One row per FieldType, in the enum's order (looked up by the enum's value).
inline constexpr std::array<FieldTypeTraits, 27> rows {{
    {FieldType::Unknown, K::None, false, false, 10, 0, 0, nullptr, false},
    {FieldType::ShortInt, K::Integer, false, false, 4, P::Int, 1, nullptr, false},
    {FieldType::SmallInt, K::Integer, false, false, 6, P::Int, 2, nullptr, false},
    {FieldType::Integer, K::Integer, false, false, 10, P::Int, 4, nullptr, false},
    {FieldType::LargeInt, K::Integer, false, false, 15, P::Int, 8, nullptr, false},
    {FieldType::Byte, K::Integer, false, false, 4, P::UInt, 1, nullptr, false},
    {FieldType::Word, K::Integer, false, false, 6, P::UInt, 2, nullptr, false},
    {FieldType::LongWord, K::Integer, false, false, 10, P::UInt, 4, nullptr, false},
    {FieldType::AutoInc, K::Integer, false, false, 10, P::Int, 4, "Autoinc", true},
    {FieldType::Boolean, K::Boolean, false, false, 5, P::Bool, 2, nullptr, false},
    {FieldType::Float, K::Float, false, false, 10, P::Float, 8, nullptr, false},
    {FieldType::Currency, K::Float, false, false, 10, P::Float, 8, "Money", false},
    {FieldType::Single, K::Float, false, false, 10, P::Single, 4, nullptr, false},
    {FieldType::Bcd, K::Decimal, false, false, 10, P::Bcd, 12, nullptr, false},
    {FieldType::FmtBcd, K::Decimal, false, false, 10, P::FmtBcd, 12, nullptr, false},
    {FieldType::Date, K::Date, false, false, 10, P::Date, 4, nullptr, false},
    {FieldType::Time, K::Time, false, false, 8, P::Time, 4, nullptr, false},
    {FieldType::DateTime, K::DateTime, false, false, 18, P::TimeStamp, 8, nullptr, false},
    {FieldType::SqlTimeStamp, K::TimeStamp, false, false, 18, P::SqlTimeStamp, 16, nullptr, false},
    {FieldType::SqlTimeStampOffset, K::TimeStamp, false, false, 18, P::SqlTimeStampOffset, 20, nullptr, false},
    {FieldType::String, K::Text, false, true, 20, varying(P::AnsiString), 1, nullptr, false},
    {FieldType::FixedChar, K::Text, false, true, 20, varying(P::AnsiString), 1, "FixedChar", false},
    {FieldType::WideString, K::Text, true, true, 20, varying(P::WideString), 1, nullptr, false},
    {FieldType::Memo, K::Text, false, false, 10, varying(P::Bytes), 4, "Text", false},
    {FieldType::WideMemo, K::Text, true, false, 10, varying(P::Bytes), 4, "WideText", false},
    {FieldType::Blob, K::Binary, false, false, 10, varying(P::Bytes), 4, "Binary", false},
    {FieldType::Adt, K::Record, false, false, 10, 0, 0, nullptr, false},
}};

inline constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].type != FieldType(i))
            return false;
    }
    return true;
}
static_assert(int(FieldType::Adt) + 1 == int(rows.size()) && inEnumOrder(), "one row per field type, in its order");

} // namespace FieldTypeTable

// Read for every value a packet reads or writes: inline, a load from the table.
inline const FieldTypeTraits& fieldTypeTraits(FieldType type)
{
    const auto index = size_t(type);
    return index < FieldTypeTable::rows.size() ? FieldTypeTable::rows[index] : FieldTypeTable::rows[0];
}

inline bool isDateOrTime(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime
        || kind == FieldKind::TimeStamp;
}

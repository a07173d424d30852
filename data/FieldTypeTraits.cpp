#include "data/FieldTypeTraits.h"

#include "data/DataPacket.h"

#include <array>

namespace {

using K = FieldKind;
namespace P = PacketType;
constexpr quint16 varying(quint16 code)
{
    return quint16(code | P::Varying);
}

// One row per FieldType, in the enum's order (looked up by the enum's value).
constexpr std::array<FieldTypeTraits, 27> table {{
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
constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].type != FieldType(i))
            return false;
    }
    return true;
}
static_assert(int(FieldType::Adt) + 1 == int(table.size()) && inEnumOrder(), "one row per field type, in its order");

} // namespace

const FieldTypeTraits& fieldTypeTraits(FieldType type)
{
    const auto index = size_t(type);
    return index < table.size() ? table[index] : table[0];
}

bool isIntegerType(FieldType type)
{
    return fieldTypeTraits(type).kind == FieldKind::Integer;
}

bool isFloatType(FieldType type)
{
    const FieldKind kind = fieldTypeTraits(type).kind;
    return kind == FieldKind::Float || kind == FieldKind::Decimal;
}

bool isStringType(FieldType type)
{
    const FieldTypeTraits& traits = fieldTypeTraits(type);
    return traits.kind == FieldKind::Text && traits.sized;
}

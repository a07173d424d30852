/*
 * Answers the three type questions from one row of the traits table; a value outside the enum gets
 * the Unknown row, hence false.
 */
#include "data/FieldTypeTraits.h"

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

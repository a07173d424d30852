#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class ClientDataSet;

// The field types a dataset can hold; packet field types map onto these.
enum class FieldType
{
    Unknown,
    ShortInt, // i1
    SmallInt, // i2
    Integer, // i4
    LargeInt, // i8
    Byte, // ui1
    Word, // ui2
    LongWord, // ui4
    AutoInc, // i4 SUBTYPE Autoinc
    Boolean,
    Float, // r8
    Currency, // r8 SUBTYPE Money
    Single, // r4
    Bcd, // fixed
    FmtBcd, // fixedFMT
    Date,
    Time,
    DateTime,
    SqlTimeStamp,
    SqlTimeStampOffset,
    String,
    FixedChar,
    WideString,
    Memo, // bin.hex SUBTYPE Text
    WideMemo,
    Blob, // other bin.hex subtypes, bytes, varbytes
    Adt
};

bool isIntegerType(FieldType type);
bool isFloatType(FieldType type); // Float, Currency, Single (and Bcd/FmtBcd read as float)
bool isStringType(FieldType type); // String, FixedChar, WideString

// One column of a ClientDataSet. Accessors read and write the dataset's current record.
// Conversions follow the platform: integers as decimal text, floats with the Brazilian
// decimal comma, dates as dd/mm/yyyy [hh:nn:ss]. A text that cannot be converted raises DataSetError.
class Field
{
public:
    const QString& fieldName() const;
    FieldType dataType() const;
    int size() const; // characters for strings, 0 where it does not apply
    int index() const; // position in ClientDataSet::fields()

    bool isNull() const;
    QString asString() const; // null -> ""
    qint64 asInteger() const; // null -> 0
    double asFloat() const; // null -> 0
    QDateTime asDateTime() const; // null -> invalid QDateTime; values are in Qt::UTC spec
    QVariant value() const; // null -> invalid QVariant
    QString displayText() const; // asString() shaped by displayFormat() where one is set; null -> ""

    void setAsString(const QString& value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime& value);
    void clear(); // sets null

    // Display settings used by the grid and the report.
    QString displayFormat() const;
    void setDisplayFormat(const QString& pattern);
    int displayWidth() const;
    void setDisplayWidth(int width);
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);

private:
    friend class ClientDataSet;
    Field(ClientDataSet* owner, int index);
    ClientDataSet* m_owner;
    int m_index;
};

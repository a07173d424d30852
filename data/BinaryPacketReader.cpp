/*
 * Reads a binary data packet in one forward pass: header, field descriptions, packet parameters,
 * then rows, which are either stored in the packet or checked and handed to a sink in batches.
 * Announced counts and lengths are compared with the bytes remaining before memory is set aside
 * for them, and values that XML could not carry back unchanged are refused. The code page becomes
 * known only after the fields, so names read earlier are checked again once it is. The first
 * failure puts its message in m_error and ends the read with false.
 */
#include "data/BinaryPacketReader.h"

#include "data/ChangeLog.h"
#include "data/CodePage.h"
#include "data/CopyBytes.h"
#include "data/PacketValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr quint32 signature = 0xBDE01996;
// The values read from the header end at byte 22; the last two of these 24 bytes must be present
// but are not looked at.
constexpr int headerBytes = 24;
constexpr int maxNesting = 32;

// Copies the bytes instead of casting the pointer, because values follow names of varying length
// and may start at an address not aligned for T.
template<typename T>
T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

bool isWholeNumberSize(quint16 size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// Splits the type word into code and form, leaving the Roundtrip bit out of the comparison. The
// form must be exactly Array, exactly Varying or nothing, so a type with both bits, or with a bit
// unknown here, falls through to false. Booleans are accepted alone but not in an array.
bool paramTypeKnown(const PacketParam& param)
{
    const quint16 code = param.type & PacketType::CodeMask;
    const quint16 form = param.type & ~(PacketType::CodeMask | PacketType::Roundtrip);
    const bool integer = code == PacketType::Int || code == PacketType::UInt;
    if (form == PacketType::Array)
        return integer && isWholeNumberSize(param.size);
    if (form == PacketType::Varying)
        return code == PacketType::AnsiString || code == PacketType::Bytes;
    if (form == 0)
        return (integer || code == PacketType::Bool) && isWholeNumberSize(param.size);
    return false;
}

// Whole 16-bit units, each surrogate in a pair: a text that any form can hold and read back.
bool isUtf16(QByteArrayView bytes)
{
    if (bytes.size() % 2 != 0)
        return false;
    // Unsigned bytes keep values above 127 from being sign-extended when two of them are joined
    // into a unit, low byte first.
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        // A low surrogate met here has no high one before it, since a valid pair is stepped over
        // as a whole below. So D83D DE00 passes, while DE00 alone, or D83D at the end of the text,
        // is refused.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units)
                return false;
            const char16_t low = char16_t(p[2 * i + 2] | (p[2 * i + 3] << 8));
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

BinaryPacketReader::BinaryPacketReader(InputBuffer& input, const QString& name)
    : m_in(input)
    , m_name(name)
{
}

// Returns false in every case, so that a caller can record the message and leave with a single
// return statement.
bool BinaryPacketReader::fail(qint64 offset, const QString& message)
{
    m_error = QStringLiteral("Arquivo \"%1\", byte %2: %3").arg(m_name).arg(offset).arg(message);
    return false;
}

// Called when ensure could not supply the bytes asked for. A device error is reported first,
// because otherwise a failed read would be described as a file that is too short.
bool BinaryPacketReader::truncated(const QString& what)
{
    const QString deviceError = m_in.deviceError();
    if (!deviceError.isEmpty())
        return fail(m_in.offset(), QStringLiteral("erro de leitura (%1).").arg(deviceError));
    return fail(m_in.offset(), QStringLiteral("o arquivo termina antes do fim do pacote, ao ler %1.").arg(what));
}

// Decodes with the code page known at the moment of the call, so messages about fields and
// parameters use the default one until read has set m_codePage.
QString BinaryPacketReader::text(const QByteArray& bytes) const
{
    return CodePage::decode(m_codePage, bytes);
}

// The name must survive decoding and encoding for any parameter, the value only when it is a
// single text. Integers and raw bytes are not text, and testing them against a code page would
// refuse good data.
bool BinaryPacketReader::keepsParamText(const PacketParam& param) const
{
    if (!CodePage::keepsBytes(m_codePage, param.name))
        return false;
    const bool text = (param.type & PacketType::CodeMask) == PacketType::AnsiString && !param.isArray();
    return !text || CodePage::keepsBytes(m_codePage, param.stringValue());
}

// Reads one parameter: a length byte, the name, a 16-bit size, a 16-bit type, then the data. With
// a four-letter name the size is at byte 5, the type at byte 7 and the data at byte 9. It serves
// both field and packet parameters; owner only words the messages.
bool BinaryPacketReader::readParam(PacketParam& param, const QString& owner)
{
    const QString where = QStringLiteral("um parâmetro de %1").arg(owner);
    if (!m_in.ensure(1))
        return truncated(where);
    const int nameLength = uchar(*m_in.pos());
    if (!m_in.ensure(1 + nameLength + 4))
        return truncated(where);
    param.name = QByteArray(m_in.pos() + 1, nameLength);
    param.size = load<quint16>(m_in.pos() + 1 + nameLength);
    param.type = load<quint16>(m_in.pos() + 3 + nameLength);
    // Taken before the advance, so that later messages can still point at the data, or four bytes
    // earlier at the size and type words.
    const qint64 dataOffset = m_in.offset() + 5 + nameLength;
    m_in.advance(5 + nameLength);
    const QString paramName = text(param.name);

    qint64 length = 0;
    if (param.type & PacketType::Array) {
        if (!m_in.ensure(4))
            return truncated(QStringLiteral("o parâmetro \"%1\"").arg(paramName));
        const quint32 count = load<quint32>(m_in.pos());
        // The count itself stays part of the data: 3 elements of 4 bytes give a length of 16. The
        // product is made in 64 bits, since a 32-bit count times a 16-bit size can pass 32 bits,
        // and is compared with the remaining input before ensure is asked for it.
        length = 4 + qint64(count) * param.size;
        if (length > m_in.remaining())
            return fail(dataOffset,
                        QStringLiteral("o parâmetro \"%1\" anuncia %2 elementos, mais do que cabem no arquivo.")
                            .arg(paramName)
                            .arg(count));
    } else if (param.type & PacketType::Varying) {
        // For a varying parameter, size is the width of the length prefix, not of the value. Only
        // the widths that the loads below can read are accepted.
        if (param.size != 1 && param.size != 2 && param.size != 4)
            return fail(dataOffset,
                        QStringLiteral("o parâmetro \"%1\" tem um prefixo de tamanho inválido (%2 bytes).")
                            .arg(paramName)
                            .arg(param.size));
        if (!m_in.ensure(param.size))
            return truncated(QStringLiteral("o parâmetro \"%1\"").arg(paramName));
        const qint64 bytes = param.size == 1 ? qint64(uchar(*m_in.pos()))
            : param.size == 2                ? qint64(load<quint16>(m_in.pos()))
                                             : qint64(load<quint32>(m_in.pos()));
        // The prefix is kept in front of the value in param.data, so a two-byte prefix holding 10
        // gives 12 bytes.
        length = param.size + bytes;
        if (length > m_in.remaining())
            return fail(dataOffset,
                        QStringLiteral("o parâmetro \"%1\" anuncia %2 bytes, mais do que restam no arquivo.")
                            .arg(paramName)
                            .arg(bytes));
    } else {
        length = param.size;
    }
    if (!m_in.ensure(length))
        return truncated(QStringLiteral("o parâmetro \"%1\"").arg(paramName));
    param.data = QByteArray(m_in.pos(), length);
    m_in.advance(length);
    // Only the kinds of param that the XML form carries and reads back as the same value: integers of 1, 2, 4 or
    // 8 bytes (alone or in an array), booleans, texts and bytes. Any other would be saved as XML holding another value.
    if (!paramTypeKnown(param))
        return fail(dataOffset - 4,
                    QStringLiteral("o parâmetro \"%1\" tem um tipo que este programa não lê (tipo 0x%2, tamanho %3).")
                        .arg(paramName)
                        .arg(param.type, 4, 16, QLatin1Char('0'))
                        .arg(param.size));
    return true;
}

// Reads the field descriptions into a flat list in which a composite field comes directly before
// its subfields. The tree is kept only through each field's parent index, worked out here from the
// subfield counts.
bool BinaryPacketReader::readFields(quint16 columnCount, QList<PacketField>& fields)
{
    // Each open ADT field with the number of its direct children still to come.
    QList<QPair<int, int>> open;
    for (int c = 0; c < columnCount; ++c) {
        const qint64 start = m_in.offset();
        const QString where = QStringLiteral("a descrição do campo %1").arg(c + 1);
        if (!m_in.ensure(1))
            return truncated(where);
        const int nameLength = uchar(*m_in.pos());
        if (!m_in.ensure(1 + nameLength + 8))
            return truncated(where);
        // Every field has a name: the XML form names a field by it, and a row's values by its field's name.
        if (nameLength == 0)
            return fail(start, QStringLiteral("o campo %1 não tem nome.").arg(c + 1));
        PacketField field;
        field.name = QByteArray(m_in.pos() + 1, nameLength);
        const char* p = m_in.pos() + 1 + nameLength;
        field.size = load<quint16>(p);
        field.type = load<quint16>(p + 2);
        field.attrs = load<quint16>(p + 4);
        const quint16 paramCount = load<quint16>(p + 6);
        m_in.advance(1 + nameLength + 8);
        const QString fieldName = text(field.name);
        // Six bytes is the least an accepted parameter can take: a length byte for an empty name,
        // four bytes of size and type, and one byte of data. An announced 10 parameters therefore
        // need at least 60 bytes.
        if (qint64(paramCount) * 6 > m_in.remaining())
            return fail(start,
                        QStringLiteral("o campo \"%1\" anuncia %2 parâmetros, mais do que cabem no arquivo.")
                            .arg(fieldName)
                            .arg(paramCount));
        if (field.code() == PacketType::NestedTable || (field.type & PacketType::Embedded))
            return fail(
                start,
                QStringLiteral("o campo \"%1\" é uma tabela aninhada, que este programa não lê.").arg(fieldName));
        if (field.fieldType() == FieldType::Unknown)
            return fail(start,
                        QStringLiteral("o campo \"%1\" tem um tipo desconhecido (tipo 0x%2, tamanho %3).")
                            .arg(fieldName)
                            .arg(field.type, 4, 16, QLatin1Char('0'))
                            .arg(field.size));
        // The parameters have to be read before the size checks below, which compare the field's
        // size with its WIDTH.
        for (int i = 0; i < paramCount; ++i) {
            PacketParam param;
            if (!readParam(param, QStringLiteral("campo \"%1\"").arg(fieldName)))
                return false;
            field.params.append(std::move(param));
        }
        // A varying string's length prefix follows its width (two bytes past 255), as the XML form rebuilds it
        // from WIDTH: a packet whose prefix says otherwise could not be written as XML and read back.
        if (field.isVarying() && (field.code() == PacketType::AnsiString || field.code() == PacketType::WideString)
            && field.size != (field.width() > 255 ? 2 : 1))
            return fail(start,
                        QStringLiteral(
                            "o campo \"%1\" tem um prefixo de tamanho de %2 bytes, que não corresponde à sua largura "
                            "(WIDTH=%3).")
                            .arg(fieldName)
                            .arg(field.size)
                            .arg(field.width()));
        // Likewise a decimal's size follows its width (32 digits without one, 64 at most).
        const FieldType type = field.fieldType();
        // Two digits go in a byte, after two leading bytes. A width of 5 gives 2 + 3 = 5 bytes, no
        // width gives 2 + 16 = 18, and a width of 100 is cut to 64 and gives 34.
        const int digits = field.width() > 0 ? std::min(field.width(), 64) : 32;
        if ((type == FieldType::Bcd || type == FieldType::FmtBcd) && field.size != 2 + (digits + 1) / 2)
            return fail(start,
                        QStringLiteral("o campo \"%1\" tem %2 bytes, que não correspondem à sua largura (WIDTH=%3).")
                            .arg(fieldName)
                            .arg(field.size)
                            .arg(field.width()));
        // The field is counted as a child before it can be opened as a parent itself. For A with
        // children B and C, where B holds x, the order is A, B, x, C: B takes one from A's count,
        // x uses up B's and closes it, and C finds A last in the list again. Doing this after the
        // append below would make a composite field its own parent.
        if (!open.isEmpty()) {
            field.parent = open.last().first;
            if (--open.last().second == 0)
                open.removeLast();
        }
        if (field.isPseudo()) {
            // Only a composite (ADT) field groups the fields after it; any other type with that flag has no form in
            // XML, where a field holding subfields is an ADT.
            if (field.code() != PacketType::Adt)
                return fail(
                    start,
                    QStringLiteral("o campo \"%1\" tem a marca de campo composto sem ser do tipo composto (tipo 0x%2).")
                        .arg(fieldName)
                        .arg(field.type, 4, 16, QLatin1Char('0')));
            // The size of a composite field is its number of direct subfields. With 4 columns, the
            // field at index 1 may announce 2 (indexes 2 and 3) but not 3.
            if (field.size == 0 || c + field.size >= columnCount)
                return fail(start,
                            QStringLiteral(
                                "o campo \"%1\" anuncia %2 subcampos, mas o pacote não tem tantos campos depois dele.")
                                .arg(fieldName)
                                .arg(field.size));
            if (open.size() >= maxNesting)
                return fail(start, QStringLiteral("campos compostos aninhados em excesso."));
            open.append({c, field.size});
        }
        fields.append(std::move(field));
    }
    return true;
}

// Reads the rows one after another: a state byte, a bitmap with two bits per column, then the
// values of the columns whose bits are zero, in column order. The states go to rowStates for the
// change log in both modes. The fields must already be set in the packet, because the store's
// columns and bitmap size are used from the start.
bool BinaryPacketReader::readRows(DataPacket& packet, quint32 rowCount, std::vector<quint8>& rowStates)
{
    RecordStore& store = packet.records();
    const QList<PacketField>& fields = packet.fields();
    const int columns = int(fields.size());
    const int bitmapBytes = store.bitmapBytes();

    // Precomputed per column: 0 pseudo, 1 fixed slot, 2 fixed arena, 3 varying arena, 4 fixed date-time slot; with
    // the byte count.
    struct Kind
    {
        int kind;
        // For kind 3 this is the width of the length prefix; for the other kinds with a value it
        // is the width of the value itself.
        int size;
        int slot;
        bool decimal = false; // BCD: the bytes must hold a number, or no text could show or save it
        bool wide = false; // UTF-16 text: whole units, every surrogate in a pair, or XML could not hold it
        bool codeText = false; // text in the packet's code page: bytes that decode and encode back to themselves
        bool time = false; // a time of day: milliseconds from 0 to a day, or no text could show or save it
    };
    std::vector<Kind> kinds;
    kinds.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        const PacketField& f = fields[c];
        const RecordStore::Column& column = store.column(c);
        // The order of the tests matters: a varying field has to be caught before the arena test,
        // which would otherwise treat its prefix width as the length of the value.
        if (column.pseudo)
            kinds.push_back({0, 0, 0});
        else if (f.isVarying())
            kinds.push_back({3, f.size, column.slotOffset});
        else if (column.arena)
            kinds.push_back({2, f.size, column.slotOffset});
        else if (packet.fieldType(c) == FieldType::DateTime)
            kinds.push_back({4, f.size, column.slotOffset});
        else
            kinds.push_back({1, f.size, column.slotOffset});
        const FieldType type = packet.fieldType(c);
        kinds.back().decimal = type == FieldType::Bcd || type == FieldType::FmtBcd;
        kinds.back().wide = type == FieldType::WideString || type == FieldType::WideMemo;
        // The range check loads a 32-bit number, so it is asked for only when the field is four
        // bytes wide.
        kinds.back().time = type == FieldType::Time && f.size == 4;
        kinds.back().codeText = m_codePage != 1252
            && (type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo);
    }
    auto notUtf16 = [&](int c, quint32 r, qint64 offset) {
        return fail(offset,
                    QStringLiteral("o valor do campo \"%1\" no registro %2 não é um texto UTF-16 válido.")
                        .arg(text(fields[c].name))
                        .arg(r + 1));
    };
    auto notCodeText = [&](int c, quint32 r, qint64 offset) {
        return fail(
            offset,
            QStringLiteral("o valor do campo \"%1\" no registro %2 não é um texto válido na página de código %3.")
                .arg(text(fields[c].name))
                .arg(r + 1)
                .arg(m_codePage));
    };
    auto notDecimal = [&](int c, quint32 r, qint64 offset) {
        return fail(offset,
                    QStringLiteral("o valor do campo \"%1\" no registro %2 não é um número decimal válido.")
                        .arg(text(fields[c].name))
                        .arg(r + 1));
    };

    rowStates.resize(rowCount);
    // Handed on to a sink, the rows are checked but not stored: each batch goes as the stretch of input bytes it was
    // read from. Only the bitmap is copied, since the window on the input may move while a row is read.
    const bool keep = m_sink == nullptr;
    // Without a store, one buffer is reused to hold the bitmap of the row being read.
    std::vector<uchar> bitmap(keep ? 0 : size_t(bitmapBytes));
    if (!keep)
        m_in.setMark();
    for (quint32 r = 0; r < rowCount; ++r) {
        if (!m_in.ensure(1 + bitmapBytes))
            return truncated(QStringLiteral("o registro %1").arg(r + 1));
        // The state byte is kept apart from the row; the bitmap after it is what goes at the start
        // of the row's memory.
        rowStates[r] = quint8(*m_in.pos());
        uchar* row = keep ? store.appendRawRow() : bitmap.data();
        if (bitmapBytes > 0) // a packet may have no fields at all
            std::memcpy(row, m_in.pos() + 1, size_t(bitmapBytes));
        m_in.advance(1 + bitmapBytes);
        const int rowIndex = int(r);
        for (int c = 0; c < columns; ++c) {
            const Kind& k = kinds[size_t(c)];
            // Each bitmap byte covers four columns, lowest bits first: column 5 is in byte 1, bits
            // 2 and 3. A value other than zero means that no bytes follow for the column, so
            // reading any would shift all the values after it. Composite columns have bits too but
            // no value of their own.
            if (((row[c >> 2] >> ((c & 3) * 2)) & 3) != 0 || k.kind == 0)
                continue;
            if (k.kind == 1 || k.kind == 4) {
                // The input position is asked for again after each ensure, since the window may
                // have moved and an older pointer would no longer be good.
                if (!m_in.ensure(k.size))
                    return truncated(
                        QStringLiteral("o campo \"%1\" do registro %2").arg(text(fields[c].name)).arg(r + 1));
                if (k.decimal && PacketValue::bcdToText(QByteArrayView(m_in.pos(), k.size)).isEmpty())
                    return notDecimal(c, r, m_in.offset());
                if (k.codeText && !CodePage::keepsBytes(m_codePage, QByteArrayView(m_in.pos(), k.size)))
                    return notCodeText(c, r, m_in.offset());
                if (k.wide && !isUtf16(QByteArrayView(m_in.pos(), k.size)))
                    return notUtf16(c, r, m_in.offset());
                if (k.time && (load<qint32>(m_in.pos()) < 0 || load<qint32>(m_in.pos()) >= PacketValue::msPerDay))
                    return fail(m_in.offset(),
                                QStringLiteral("o valor do campo \"%1\" no registro %2 não é uma hora do dia.")
                                    .arg(text(fields[c].name))
                                    .arg(r + 1));
                if (keep)
                    copyBytes(row + k.slot, m_in.pos(), size_t(k.size));
                // A date-time that is no instant of the calendar (NaN, infinite, past any year) has no text to
                // show or to write in XML: refused here rather than shown or saved as another value.
                // Within some 30,000 years of day zero every value is one; only the rest is looked at closely.
                if (k.kind == 4 && !(std::fabs(load<double>(m_in.pos())) <= 1e15)
                    && !PacketValue::dateTimeFromMs(load<double>(m_in.pos())).isValid())
                    return fail(m_in.offset(),
                                QStringLiteral("o valor do campo \"%1\" no registro %2 não é uma data e hora válida.")
                                    .arg(text(fields[c].name))
                                    .arg(r + 1));
                // Advancing only after the checks lets their messages give the offset where the
                // value begins.
                m_in.advance(k.size);
                continue;
            }
            // Kind 2 keeps this length and a prefix of zero; kind 3 replaces both. A two-byte
            // prefix holding 300 consumes 302 bytes, of which the last 300 are checked and stored.
            qint64 length = k.size;
            int prefix = 0;
            if (k.kind == 3) {
                prefix = k.size;
                if (!m_in.ensure(prefix))
                    return truncated(
                        QStringLiteral("o campo \"%1\" do registro %2").arg(text(fields[c].name)).arg(r + 1));
                const char* p = m_in.pos();
                length = prefix == 1 ? qint64(uchar(*p))
                    : prefix == 2    ? qint64(load<quint16>(p))
                                     : qint64(load<quint32>(p));
                // Tested before ensure, so that a damaged length of up to 4 GB is refused without
                // asking the input to hold that much. The prefix is subtracted because it has not
                // been consumed yet.
                if (length > m_in.remaining() - prefix)
                    return fail(
                        m_in.offset(),
                        QStringLiteral(
                            "o valor do campo \"%1\" no registro %2 anuncia %3 bytes, mais do que restam no arquivo.")
                            .arg(text(fields[c].name))
                            .arg(r + 1)
                            .arg(length));
            }
            if (!m_in.ensure(prefix + length))
                return truncated(QStringLiteral("o campo \"%1\" do registro %2").arg(text(fields[c].name)).arg(r + 1));
            if (k.decimal && PacketValue::bcdToText(QByteArrayView(m_in.pos() + prefix, length)).isEmpty())
                return notDecimal(c, r, m_in.offset());
            if (k.wide && !isUtf16(QByteArrayView(m_in.pos() + prefix, length)))
                return notUtf16(c, r, m_in.offset());
            if (k.codeText && !CodePage::keepsBytes(m_codePage, QByteArrayView(m_in.pos() + prefix, length)))
                return notCodeText(c, r, m_in.offset());
            if (keep) {
                if (!store.storeBytes(rowIndex, c, m_in.pos() + prefix, quint32(length)))
                    return fail(m_in.offset(), QStringLiteral("o pacote é grande demais para a memória do programa."));
                // Fetched again after storeBytes, because the bitmap test and the fixed slots of
                // the columns that follow go through this pointer and must not use one from before
                // the store changed.
                row = store.rowData(rowIndex);
            }
            m_in.advance(prefix + length);
        }
        if (keep) {
            store.finishRow(rowIndex); // a row of mostly nulls keeps only its values
        } else if (m_in.pos() - m_in.mark() >= m_batchBytes || r + 1 == rowCount) {
            // Batches end only between rows, at the first row end that reaches m_batchBytes, or
            // after the last row. With a limit of 1000 and rows of 300 bytes, the first batch
            // holds four rows, 1200 bytes. When the packet has no rows, take is not called at all.
            if (!m_sink->take(QByteArrayView(m_in.mark(), m_in.pos() - m_in.mark()))) {
                m_error = m_sink->errorString();
                return false;
            }
            // The next batch starts at the row after this one; without a new mark the rows already
            // taken would be handed over again.
            m_in.setMark();
        }
    }
    m_in.dropMark();
    return true;
}

// Runs the ordinary read with m_sink set, which is what makes it pass the rows on. The packet then
// receives header, parameters and fields, but no rows from the input.
bool BinaryPacketReader::read(DataPacket& packet, RowSink& sink, qsizetype batchBytes)
{
    m_sink = &sink;
    m_batchBytes = batchBytes;
    const bool ok = read(packet);
    // Cleared whether or not the read succeeded, so that a later plain read stores its rows and
    // does not call a sink that may be gone.
    m_sink = nullptr;
    return ok;
}

bool BinaryPacketReader::read(DataPacket& packet)
{
    if (!m_in.ensure(headerBytes))
        return truncated(QStringLiteral("o cabeçalho"));
    // This pointer is good only until the input moves on, so all header values are copied out
    // before the next ensure.
    const char* h = m_in.pos();
    if (load<quint32>(h) != signature)
        return fail(0, QStringLiteral("assinatura desconhecida: não é um pacote de dados."));
    const auto version = load<quint16>(h + 4);
    const auto minor = load<quint16>(h + 6);
    const auto headerSize = load<quint32>(h + 8);
    const auto columnCount = load<quint16>(h + 12);
    const auto rowCount = load<quint32>(h + 14);
    const auto flags = load<quint32>(h + 18);
    // A size below 24 would wrap round in the unsigned subtraction that follows. A larger header
    // is accepted and its extra bytes skipped: 40 means 16 more. The offsets 8, 12 and 14 in the
    // messages are where the size, field count and row count stand in the header.
    if (headerSize < quint32(headerBytes) || headerSize > quint32(m_in.remaining()))
        return fail(8, QStringLiteral("tamanho de cabeçalho inválido (%1).").arg(headerSize));
    m_in.advance(headerBytes);
    if (!m_in.ensure(headerSize - headerBytes))
        return truncated(QStringLiteral("o cabeçalho"));
    m_in.advance(headerSize - headerBytes);
    // The caller's packet is replaced only once the header has been accepted; a failure before
    // this point leaves it as it was, while a later one leaves it partly filled.
    packet = DataPacket();
    packet.setHeader(version, minor, flags);

    // Field names are decoded with the default code page until the LCID, which follows them, is known.
    QList<PacketField> fields;
    // A field takes at least nine bytes: the name's length byte and eight bytes of size, type,
    // attributes and parameter count.
    if (qint64(columnCount) * 9 > m_in.remaining())
        return fail(12,
                    QStringLiteral("o cabeçalho anuncia %1 campos, mais do que cabem no arquivo.").arg(columnCount));
    if (!readFields(columnCount, fields))
        return false;

    const qint64 paramsStart = m_in.offset();
    if (!m_in.ensure(2))
        return truncated(QStringLiteral("os parâmetros do pacote"));
    const auto paramCount = load<quint16>(m_in.pos());
    m_in.advance(2);
    if (qint64(paramCount) * 6 > m_in.remaining())
        return fail(paramsStart,
                    QStringLiteral("o pacote anuncia %1 parâmetros, mais do que cabem no arquivo.").arg(paramCount));
    QList<PacketParam> params;
    for (int i = 0; i < paramCount; ++i) {
        PacketParam param;
        if (!readParam(param, QStringLiteral("o pacote")))
            return false;
        params.append(std::move(param));
    }
    packet.setParams(std::move(params));
    // From here on, names, messages and row texts use the packet's own code page, so this has to
    // come before the checks below and before readRows.
    m_codePage = packet.codePage();
    if (!CodePage::isSupported(m_codePage))
        return fail(paramsStart,
                    QStringLiteral("o texto do pacote está na página de código %1, que esta instalação do programa "
                                   "não sabe ler.")
                        .arg(m_codePage));
    // Names and texts read before the code page was known: each must come back as the same bytes, as the values do.
    for (const PacketField& f : std::as_const(fields)) {
        if (!CodePage::keepsBytes(m_codePage, f.name))
            return fail(
                paramsStart,
                QStringLiteral("o nome de um campo não é um texto válido na página de código %1.").arg(m_codePage));
        for (const PacketParam& p : f.params) {
            if (!keepsParamText(p))
                return fail(paramsStart,
                            QStringLiteral("um parâmetro do campo \"%1\" não é um texto válido na página de código %2.")
                                .arg(text(f.name))
                                .arg(m_codePage));
        }
    }
    for (const PacketParam& p : packet.params()) {
        if (!keepsParamText(p))
            return fail(
                paramsStart,
                QStringLiteral("um parâmetro do pacote não é um texto válido na página de código %1.").arg(m_codePage));
    }
    packet.setFields(std::move(fields));

    RecordStore& store = packet.records();
    // Even a row of nulls takes its state byte and bitmap. If the bitmap needs 2 bytes, 1000 rows
    // need at least 3000, and a packet without fields still needs one byte per row. The fields
    // must be set first, as the bitmap size depends on them.
    const qint64 minRow = 1 + store.bitmapBytes();
    if (qint64(rowCount) * minRow > m_in.remaining())
        return fail(14,
                    QStringLiteral("o cabeçalho anuncia %1 registros, mais do que cabem no arquivo.").arg(rowCount));
    // Row indexes and counts are held as int from here on, so a larger count would turn negative
    // in the conversions.
    if (rowCount > quint32(INT_MAX))
        return fail(14,
                    QStringLiteral("o cabeçalho anuncia %1 registros, mais do que o programa comporta.").arg(rowCount));
    if (m_sink) {
        // The sink sees the packet with its header, parameters and fields complete before the
        // first batch arrives, and may refuse it with its own message.
        if (!m_sink->begin(packet, int(rowCount))) {
            m_error = m_sink->errorString();
            return false;
        }
    } else {
        store.reserve(rowCount, m_in.remaining());
    }

    std::vector<quint8> rowStates;
    if (!readRows(packet, rowCount, rowStates))
        return false;
    // The packet ends with its last row, as every engine file does: more bytes mean a damaged or foreign file (or a
    // row count that is wrong), and would be lost without a word by a re-save.
    if (!m_in.atEnd())
        return fail(m_in.offset(), QStringLiteral("há bytes depois do último registro do pacote."));
    // Asked even though the input is at its end, so that a device that failed there is not taken
    // for one that finished.
    if (!m_in.deviceError().isEmpty())
        return fail(m_in.offset(), QStringLiteral("erro de leitura (%1).").arg(m_in.deviceError()));
    // Noted before the change log is handled, as is the stored row count, so both describe the
    // packet as it was read. The record count set below may differ from the number of stored rows.
    m_hadChangeLog = packet.param("CHANGE_LOG") != nullptr;
    m_storedRowCount = int(rowCount);
    QString error;
    if (m_sink) {
        // With a sink there are no rows in the packet to rearrange, so the log is only checked
        // against the row states. By now the sink has taken every batch, so a failure here means
        // that what it received must not be counted as a good read.
        if (!checkChangeLog(packet, rowStates, m_recordCount, error))
            return fail(paramsStart, error);
        return true;
    }
    // The log is a packet parameter, which is why its errors point at paramsStart. The records are
    // counted only after this step, since it works on the packet's rows.
    if (!resolveChangeLog(packet, std::move(rowStates), error))
        return fail(paramsStart, error);
    m_recordCount = packet.recordCount();
    return true;
}

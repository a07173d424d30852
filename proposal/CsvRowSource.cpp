#include "proposal/CsvRowSource.h"

#include "data/CodePage.h"
#include "platform/SystemError.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

constexpr qsizetype pieceSize = 1024 * 1024;

// The length of the UTF-8 sequence that starts at p (lead byte at or above 0x80): 2 to 4 when the bytes
// up to end form one, 0 when they cannot, -1 when end cuts it before it can be told.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (p + k == end)
            return -1;
        const unsigned char c = p[k];
        if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
            return 0;
    }
    return length;
}

} // namespace

CsvRowSource::CsvRowSource(QIODevice& device)
    : m_device(device)
{
}

qint64 CsvRowSource::position() const
{
    return m_device.pos();
}

qint64 CsvRowSource::size() const
{
    return m_device.isSequential() ? 0 : m_device.size();
}

bool CsvRowSource::mixedEncoding()
{
    m_error = QStringLiteral("Linha %1: a planilha mistura texto em UTF-8 com texto em outra codificação; salve-a "
                             "de novo como CSV UTF-8.")
                  .arg(m_byteLine);
    return false;
}

// Decodes bytes onto m_text as the encoding says, deciding between UTF-8 and Windows-1252 at the first
// byte past ASCII; every byte is checked against the encoding decided, and the checked stretch decoded in
// one call. Bytes of a sequence that the piece's end cuts wait in m_pending unless last.
void CsvRowSource::decodeBytes(QByteArrayView bytes, bool last)
{
    if (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE) {
        m_text += m_utf16->decode(bytes);
        return;
    }
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const auto* p = begin;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '\n') {
                if (!m_byteAfterCr)
                    ++m_byteLine;
                m_byteAfterCr = false;
            } else {
                m_byteAfterCr = c == '\r';
                if (m_byteAfterCr)
                    ++m_byteLine;
            }
            ++p;
            continue;
        }
        m_byteAfterCr = false;
        const int length = utf8SequenceLength(p, end);
        if (length < 0 && !last) {
            m_pending = QByteArray(reinterpret_cast<const char*>(p), end - p);
            break;
        }
        const bool utf8 = length > 0;
        if (utf8 ? m_encoding == Encoding::Windows1252
                 : (m_encoding == Encoding::Utf8 || m_encoding == Encoding::Utf8Declared)) {
            mixedEncoding();
            return;
        }
        if (m_encoding == Encoding::Undecided)
            m_encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
        p += utf8 ? length : 1;
    }
    const QByteArrayView checked(reinterpret_cast<const char*>(begin), p - begin);
    if (m_encoding == Encoding::Windows1252)
        m_text += CodePage::decode(1252, checked);
    else if (m_encoding == Encoding::Undecided)
        m_text += QLatin1StringView(checked.data(), checked.size());
    else
        m_text += QString::fromUtf8(checked);
}

// Reads at least wanted bytes more (or to the end) and decodes them; false when nothing was left to
// read or an encoding fault stopped it.
// Why the device could not be read, in Portuguese for a file (the system's text of other devices as they give it).
QString CsvRowSource::readFailure() const
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&m_device))
        return systemErrorText(*file);
    return m_device.errorString();
}

bool CsvRowSource::fill(qsizetype wanted)
{
    if (m_atEnd || !m_error.isEmpty())
        return false;
    if (m_position > 0) {
        m_text.remove(0, m_position);
        m_position = 0;
    }
    QByteArray bytes = m_pending;
    m_pending.clear();
    const qsizetype before = bytes.size();
    bytes.resize(before + qMax(wanted, pieceSize));
    const qint64 read = m_device.read(bytes.data() + before, bytes.size() - before);
    if (read < 0) {
        m_error = QStringLiteral("A planilha não pôde ser lida (%1).").arg(readFailure());
        return false;
    }
    bytes.resize(before + read);
    if (!m_started) {
        m_started = true;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            m_encoding = Encoding::Utf8Declared;
            bytes.remove(0, 3);
        } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            const bool little = bytes.startsWith("\xFF\xFE");
            m_encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
            m_utf16.emplace(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            bytes.remove(0, 2);
        }
    }
    const bool last = read == 0 && m_device.atEnd();
    if (read == 0 && !last) {
        m_error = QStringLiteral("A planilha não pôde ser lida (%1).").arg(readFailure());
        return false;
    }
    decodeBytes(bytes, last);
    if (last)
        m_atEnd = true;
    return m_error.isEmpty();
}

// The separator, told by the first row that has one outside quotes: the one it uses more. Reads on until
// the row at m_position is whole; a row without either reads the same whichever comes, so the choice
// waits for a row that has one. False only on a fault.
bool CsvRowSource::detectSeparator()
{
    for (;;) {
        int semicolons = 0;
        int tabs = 0;
        bool quoted = false;
        bool whole = false;
        for (qsizetype i = m_position; i < m_text.size() && !whole; ++i) {
            const char16_t c = m_text.at(i).unicode();
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'\n' || c == u'\r'))
                whole = true;
            else if (!quoted && c == u';')
                ++semicolons;
            else if (!quoted && c == u'\t')
                ++tabs;
        }
        if (semicolons || tabs)
            m_separator = tabs > semicolons ? u'\t' : u';';
        if (whole || m_atEnd || m_text.size() - m_position > maximumRowLength)
            return true;
        if (!fill(m_text.size() - m_position) && !m_error.isEmpty())
            return false;
    }
}

// One row from m_text at m_position. More when the text ends before the row can be told whole and the
// device has more.
CsvRowSource::Parse CsvRowSource::parseRow(SheetRow& row, qsizetype& consumed, int& line, int& quoteLine) const
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(m_text.constData()) + m_position;
    const char16_t* const end = reinterpret_cast<const char16_t*>(m_text.constData()) + m_text.size();
    const char16_t sep = m_separator ? m_separator : u';';
    const bool last = m_atEnd;
    const auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    row.cells.clear();
    row.line = line;
    const char16_t* p = begin;
    for (;;) {
        // Blanks before a quote that opens a cell are dropped.
        const char16_t* start = p;
        while (p < end && (*p == u' ' || (*p == u'\t' && sep != u'\t')))
            ++p;
        QString cell;
        if (p < end && *p == u'"') {
            quoteLine = line;
            ++p;
            for (;;) {
                const char16_t* run = p;
                while (p < end && *p != u'"') {
                    if (*p == u'\n' || (*p == u'\r' && !(p + 1 < end && p[1] == u'\n')))
                        ++line;
                    ++p;
                }
                cell.append(QStringView(run, p));
                if (p == end)
                    return last ? Parse::OpenQuote : Parse::More;
                if (p + 1 == end && !last)
                    return Parse::More; // a doubled quote or the closing one
                if (p + 1 < end && p[1] == u'"') {
                    cell.append(u'"');
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            // Text after the closing quote belongs to the cell, as spreadsheets read it.
            const char16_t* rest = p;
            while (p < end && *p != sep && !isBreak(*p))
                ++p;
            cell.append(QStringView(rest, p));
        } else {
            p = start;
            while (p < end && *p != sep && !isBreak(*p))
                ++p;
            cell = QStringView(start, p).toString();
        }
        if (p == end && !last)
            return Parse::More;
        row.cells.append(cell);
        if (p == end)
            break;
        if (*p == sep) {
            ++p;
            if (p == end) {
                if (!last)
                    return Parse::More;
                row.cells.append(QString());
                break;
            }
            continue;
        }
        if (*p == u'\r') {
            if (p + 1 == end && !last)
                return Parse::More;
            if (p + 1 < end && p[1] == u'\n')
                ++p;
        }
        ++p;
        ++line;
        break;
    }
    consumed = p - begin;
    return Parse::Row;
}

bool CsvRowSource::next(SheetRow& row)
{
    if (!m_error.isEmpty())
        return false;
    for (;;) {
        if (!m_separator && m_position < m_text.size() && !detectSeparator())
            return false;
        if (m_position == m_text.size()) {
            if (m_atEnd || (!fill(pieceSize) && !m_error.isEmpty()))
                return false;
            continue;
        }
        qsizetype consumed = 0;
        int line = m_line;
        int quoteLine = 0;
        switch (parseRow(row, consumed, line, quoteLine)) {
        case Parse::Row:
            m_position += consumed;
            m_line = line;
            return true;
        case Parse::OpenQuote:
            m_error = QStringLiteral("Linha %1: as aspas abertas nesta linha não se fecham até o fim do arquivo.")
                          .arg(quoteLine);
            return false;
        case Parse::More:
            if (m_text.size() - m_position > maximumRowLength) {
                m_error
                    = QStringLiteral("Linha %1: a linha tem mais de %2 caracteres.").arg(m_line).arg(maximumRowLength);
                return false;
            }
            // Twice what is waiting, so that a long row costs reading time in proportion to its length.
            if (!fill(m_text.size() - m_position) && !m_error.isEmpty())
                return false;
            break;
        }
    }
}

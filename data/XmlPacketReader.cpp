#include "data/XmlPacketReader.h"

#include "data/ChangeLog.h"
#include "data/CodePage.h"
#include "data/PacketValue.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

namespace {

QByteArrayView midView(QByteArrayView v, qsizetype pos, qsizetype n = -1)
{
    pos = std::clamp<qsizetype>(pos, 0, v.size());
    if (n < 0 || pos + n > v.size())
        n = v.size() - pos;
    return v.sliced(pos, n);
}

QByteArrayView leftView(QByteArrayView v, qsizetype n)
{
    return v.first(std::clamp<qsizetype>(n, 0, v.size()));
}

constexpr int maxDepth = 64;
// Records may take this many bytes of memory per byte of XML read so far (plus the allowance below):
// far above any real packet, far below what a few bytes of "<ROW/>" could otherwise claim.
constexpr qint64 memoryPerInputByte = 64;
constexpr qint64 memoryAllowance = 64 << 20;

QString tr(const char* text)
{
    return QCoreApplication::translate("PacketReader", text);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QString shown(QByteArrayView bytes)
{
    return QString::fromUtf8(leftView(bytes, 60));
}

bool parseInt(QByteArrayView text, qint64& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    const auto result = std::from_chars(b, e, value);
    return b != e && result.ec == std::errc() && result.ptr == e;
}

bool parseUInt(QByteArrayView text, quint64& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    const auto result = std::from_chars(b, e, value);
    return b != e && result.ec == std::errc() && result.ptr == e;
}

bool parseDouble(QByteArrayView text, double& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    while (b != e && isSpace(*b))
        ++b;
    while (e != b && isSpace(e[-1]))
        --e;
    if (b != e && *b == '+')
        ++b;
    const auto result = std::from_chars(b, e, value);
    return b != e && result.ec == std::errc() && result.ptr == e;
}

int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return -1;
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// "HH:MM:SS[mmm]" from position from; -1 when malformed.
qint64 parseTime(QByteArrayView text, qsizetype from)
{
    const int h = digits(text, from, 2);
    const int m = digits(text, from + 3, 2);
    const int s = digits(text, from + 6, 2);
    if (h < 0 || m < 0 || s < 0 || text[from + 2] != ':' || text[from + 5] != ':' || h > 23 || m > 59 || s > 59)
        return -1;
    int ms = 0;
    const qsizetype rest = text.size() - (from + 8);
    if (rest == 3)
        ms = digits(text, from + 8, 3);
    else if (rest != 0)
        return -1;
    if (ms < 0)
        return -1;
    return ((h * 60 + m) * 60 + s) * 1000LL + ms;
}

// "YYYYMMDD[THH:MM:SS[mmm]]" to a date and the milliseconds of the day. A binary day number may lie before year 1
// or after 9999; the writer gives such years a sign or more digits ("-00011231", "14320490324"), read back here.
bool parseDateTime(QByteArrayView text, QDate& date, qint64& ms)
{
    const bool negative = !text.isEmpty() && text[0] == '-';
    const qsizetype start = negative ? 1 : 0;
    qsizetype end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    const qsizetype yearDigits = end - start - 4;
    if (yearDigits < 4 || yearDigits > 9)
        return false;
    const int y = digits(text, start, yearDigits);
    const int mo = digits(text, end - 4, 2);
    const int d = digits(text, end - 2, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    date = QDate(negative ? -y : y, mo, d);
    if (!date.isValid())
        return false;
    ms = 0;
    if (text.size() == end)
        return true;
    if (text[end] != 'T' && text[end] != 't' && text[end] != ' ')
        return false;
    ms = parseTime(text, end + 1);
    return ms >= 0;
}

// The binary form counts days in 32 bits: a date past that is refused rather than stored as another day.
bool fitsDayNumber(QDate date)
{
    return date >= PacketValue::dateFromDayNumber(std::numeric_limits<qint32>::min())
        && date <= PacketValue::dateFromDayNumber(std::numeric_limits<qint32>::max());
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    const char32_t one[1] = {cp};
    out += QString::fromUcs4(one, 1).toUtf8();
}

// Any Unicode scalar value: the format's writers put control characters (NUL included) as "&#NNN;", which XML 1.0
// forbids, and such files must read back. Only surrogates and values past Unicode name no character at all.
bool isCharacterReference(quint64 cp)
{
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

template<typename T>
void putLe(uchar* out, T value, int size)
{
    std::memcpy(out, &value, size_t(size));
}

// The text of a document in a declared encoding other than UTF-8, as UTF-8, read from the bytes after those the
// reader has looked at. UTF-16 is decoded here, strictly: a lone surrogate or an odd byte at the end is an error,
// never a "?" or a character lost. Other encodings go through Qt's decoders. After an error the device reports the
// end of its input, and problem() says what was wrong.
class Utf8Recoder : public QIODevice
{
public:
    Utf8Recoder(InputBuffer& source, const QByteArray& encoding)
        : m_source(source)
        , m_encoding(encoding)
    {
        if (encoding.compare("UTF-16LE", Qt::CaseInsensitive) == 0)
            m_utf16 = Utf16::Little;
        else if (encoding.compare("UTF-16BE", Qt::CaseInsensitive) == 0)
            m_utf16 = Utf16::Big;
        else
            m_decoder = QStringDecoder(encoding.constData());
        open(QIODevice::ReadOnly);
    }

    bool isValid() const { return m_utf16 != Utf16::No || m_decoder.isValid(); }
    bool isSequential() const override { return true; }
    QString problem() const { return m_problem; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        while (m_pending.size() - m_pendingPos < maxSize && !m_done) {
            if (!m_source.ensure(1)) {
                finish();
                break;
            }
            const qsizetype n = std::min<qsizetype>(m_source.end() - m_source.pos(), 256 << 10);
            const QByteArrayView chunk(m_source.pos(), n);
            if (m_pendingPos > 0) {
                m_pending.remove(0, m_pendingPos);
                m_pendingPos = 0;
            }
            if (m_utf16 != Utf16::No)
                decodeUtf16(chunk);
            else
                decodeOther(chunk);
            m_source.advance(n);
        }
        if (!m_problem.isEmpty())
            return -1;
        const qint64 n = std::min<qint64>(maxSize, m_pending.size() - m_pendingPos);
        std::memcpy(data, m_pending.constData() + m_pendingPos, size_t(n));
        m_pendingPos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class Utf16
    {
        No,
        Little,
        Big
    };

    void failWith(const QString& problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
        m_done = true;
    }

    void append(char32_t cp)
    {
        if (cp == 0xFEFF && m_first) { // the byte order mark is no part of the text
            m_first = false;
            return;
        }
        m_first = false;
        if (cp < 0x80) {
            m_pending += char(cp);
        } else if (cp < 0x800) {
            m_pending += char(0xC0 | (cp >> 6));
            m_pending += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            m_pending += char(0xE0 | (cp >> 12));
            m_pending += char(0x80 | ((cp >> 6) & 0x3F));
            m_pending += char(0x80 | (cp & 0x3F));
        } else {
            m_pending += char(0xF0 | (cp >> 18));
            m_pending += char(0x80 | ((cp >> 12) & 0x3F));
            m_pending += char(0x80 | ((cp >> 6) & 0x3F));
            m_pending += char(0x80 | (cp & 0x3F));
        }
    }

    void decodeUtf16(QByteArrayView chunk)
    {
        for (const char byte : chunk) {
            if (!m_haveByte) {
                m_byte = uchar(byte);
                m_haveByte = true;
                continue;
            }
            m_haveByte = false;
            const char16_t unit = m_utf16 == Utf16::Little ? char16_t(m_byte | (uchar(byte) << 8))
                                                           : char16_t((m_byte << 8) | uchar(byte));
            if (m_highSurrogate != 0) {
                if (unit < 0xDC00 || unit > 0xDFFF)
                    return failWith(loneSurrogate());
                append(QChar::surrogateToUcs4(m_highSurrogate, unit));
                m_highSurrogate = 0;
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                m_highSurrogate = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return failWith(loneSurrogate());
            } else {
                append(unit);
            }
        }
    }

    void decodeOther(QByteArrayView chunk)
    {
        QString text = m_decoder.decode(chunk);
        if (m_decoder.hasError())
            return failWith(notInEncoding());
        if (m_first && !text.isEmpty()) {
            m_first = false;
            if (text.front() == QChar(0xFEFF)) // a byte order mark the decoder kept is no part of the text
                text.remove(0, 1);
        }
        // Stateful: a surrogate pair cut between two chunks is kept whole; a lone one is an error.
        const QByteArray bytes = m_encoder.encode(text);
        if (m_encoder.hasError())
            return failWith(notInEncoding());
        m_pending += bytes;
    }

    void finish()
    {
        if (m_utf16 != Utf16::No) {
            if (m_haveByte)
                return failWith(QCoreApplication::translate(
                    "PacketReader", "o texto em UTF-16 termina com um byte solto, sem o seu par."));
            if (m_highSurrogate != 0)
                return failWith(loneSurrogate());
        }
        m_done = true;
    }

    QString loneSurrogate() const
    {
        return QCoreApplication::translate("PacketReader",
                                           "o texto em UTF-16 tem um substituto (surrogate) isolado, que não forma "
                                           "nenhum caractere.");
    }
    QString notInEncoding() const
    {
        return QCoreApplication::translate("PacketReader", "o texto não está na codificação \"%1\" declarada.")
            .arg(QString::fromLatin1(m_encoding));
    }

    InputBuffer& m_source;
    QByteArray m_encoding;
    Utf16 m_utf16 = Utf16::No;
    QStringDecoder m_decoder;
    QStringEncoder m_encoder {QStringEncoder::Utf8};
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    uchar m_byte = 0;
    bool m_haveByte = false;
    char16_t m_highSurrogate = 0;
    bool m_first = true;
    bool m_done = false;
    QString m_problem;
};

} // namespace

XmlPacketReader::XmlPacketReader(InputBuffer& input, const QString& name)
    : m_in(&input)
    , m_name(name)
{
}

bool XmlPacketReader::fail(const QString& message, int line)
{
    // Text that does not hold the declared encoding ends the input early: that, not what follows from it, is told.
    const QString decoding = decodingProblem();
    m_error = tr("Arquivo \"%1\", linha %2: %3")
                  .arg(m_name)
                  .arg(decoding.isEmpty() && line >= 0 ? line : m_line)
                  .arg(decoding.isEmpty() ? message : decoding);
    return false;
}

void XmlPacketReader::consume(qsizetype n)
{
    const char* p = m_in->pos();
    const char* e = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)))) != nullptr) {
        ++m_line;
        ++p;
    }
    m_in->advance(n);
}

bool XmlPacketReader::prepareEncoding(InputBuffer*& input)
{
    m_in->ensure(4096);
    QByteArrayView head(m_in->pos(), m_in->end() - m_in->pos());
    QByteArray from;
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_in->advance(3);
        m_utf8 = true;
        return true;
    }
    if (head.startsWith("\xFF\xFE"))
        from = "UTF-16LE";
    else if (head.startsWith("\xFE\xFF"))
        from = "UTF-16BE";
    qsizetype first = 0;
    while (first < head.size() && isSpace(head[first]))
        ++first;
    if (from.isEmpty() && (first >= head.size() || head[first] != '<'))
        return fail(tr("o conteúdo não é um pacote de dados, nem binário nem XML."), 1);
    if (from.isEmpty() && midView(head, first).startsWith("<?xml")) {
        const qsizetype end = head.indexOf("?>", first);
        const QByteArrayView declaration = midView(head, first, end < 0 ? head.size() - first : end - first);
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            qsizetype i = at + 8;
            while (i < declaration.size() && (isSpace(declaration[i]) || declaration[i] == '='))
                ++i;
            if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                const char quote = declaration[i];
                const qsizetype close = declaration.indexOf(quote, i + 1);
                if (close > i) {
                    const QByteArray encoding = midView(declaration, i + 1, close - i - 1).toByteArray();
                    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0
                        || encoding.compare("UTF8", Qt::CaseInsensitive) == 0) {
                        m_utf8 = true;
                        return true;
                    }
                    from = encoding;
                }
            }
        }
    }
    if (from.isEmpty())
        return true;

    // Another declared encoding: its text is turned into UTF-8 as the tokenizer reads on, so that memory stays
    // that of a window on the document, whatever its size.
    auto recoder = std::make_unique<Utf8Recoder>(*m_in, from);
    if (!recoder->isValid())
        return fail(tr("a codificação \"%1\" declarada no XML é desconhecida.").arg(QString::fromLatin1(from)), 1);
    m_recoder = std::move(recoder);
    m_converted = std::make_unique<InputBuffer>(m_recoder.get());
    input = m_converted.get();
    m_utf8 = true;
    return true;
}

QString XmlPacketReader::decodingProblem() const
{
    return m_recoder ? static_cast<const Utf8Recoder*>(m_recoder.get())->problem() : QString();
}

bool XmlPacketReader::skipMarkup()
{
    // At "<?" or "<!--": skip to the closing "?>" / "-->", letting go of the bytes as they are passed, so that a
    // comment never closed costs one pass over the input and no memory. "--" inside a comment is not XML: a comment
    // left open is refused there, as soon as the document's next comment or "--" shows up.
    const bool comment = m_in->ensure(4) && std::memcmp(m_in->pos(), "<!--", 4) == 0;
    const char* terminator = comment ? "-->" : "?>";
    const qsizetype termLength = comment ? 3 : 2;
    const int line = m_line;
    const QString unterminated = comment ? tr("comentário sem fim.") : tr("instrução de processamento sem fim.");
    consume(comment ? 4 : 2);
    for (;;) {
        if (!m_in->ensure(termLength))
            return fail(unterminated, line);
        const char* p = m_in->pos();
        const char* found = static_cast<const char*>(std::memchr(p, terminator[0], size_t(m_in->end() - p)));
        if (!found) {
            consume(m_in->end() - p);
            continue;
        }
        consume(found - p);
        if (!m_in->ensure(termLength))
            return fail(unterminated, line);
        if (std::memcmp(m_in->pos(), terminator, size_t(termLength)) == 0) {
            consume(termLength);
            return true;
        }
        if (comment && m_in->pos()[1] == '-')
            return fail(tr("\"--\" dentro de um comentário (ou um comentário sem fim)."));
        consume(1);
    }
}

bool XmlPacketReader::nextTag(Tag& tag)
{
    tag.attributes.clear();
    for (;;) {
        // Only blanks may stand between the elements of a packet.
        for (;;) {
            if (!m_in->ensure(1)) {
                tag.kind = Tag::Eof;
                tag.line = m_line;
                return true;
            }
            const char* p = m_in->pos();
            const char* e = m_in->end();
            const char* q = p;
            while (q != e && isSpace(*q))
                ++q;
            consume(q - p);
            if (q != e)
                break;
        }
        if (*m_in->pos() != '<')
            return fail(
                tr("texto inesperado fora dos elementos: \"%1\".")
                    .arg(shown(QByteArrayView(m_in->pos(), std::min<qsizetype>(20, m_in->end() - m_in->pos())))));
        if (!m_in->ensure(2))
            return fail(tr("o XML termina no meio de uma marca."));
        const char second = m_in->pos()[1];
        if (second == '?') {
            if (!skipMarkup())
                return false;
            continue;
        }
        if (second == '!') {
            if (m_in->ensure(4) && std::memcmp(m_in->pos(), "<!--", 4) == 0) {
                if (!skipMarkup())
                    return false;
                continue;
            }
            if (m_in->ensure(9) && std::memcmp(m_in->pos(), "<!DOCTYPE", 9) == 0)
                return fail(tr("declarações de tipo de documento (DOCTYPE) e entidades não são aceitas."));
            return fail(tr("marca inesperada \"<!\" (seções CDATA e declarações não são aceitas)."));
        }
        break;
    }

    // Find the end of the tag: the first '>' outside quotes.
    tag.line = m_line;
    qsizetype i = 1;
    char quote = 0;
    for (;;) {
        if (i >= m_in->end() - m_in->pos() && !m_in->readMore())
            return fail(tr("o XML termina no meio de uma marca."), tag.line);
        const char* p = m_in->pos();
        const qsizetype available = m_in->end() - p;
        bool found = false;
        while (i < available) {
            const char c = p[i];
            if (quote) {
                const char* close = static_cast<const char*>(std::memchr(p + i, quote, size_t(available - i)));
                // "<" cannot stand in an attribute value: met before the closing quote, it tells at once of a quote
                // left open, rather than after reading the rest of the document into this one tag.
                const char* const scanEnd = close ? close : p + available;
                if (std::memchr(p + i, '<', size_t(scanEnd - (p + i))))
                    return fail(tr("\"<\" sem escape num valor de atributo (aspas sem fechamento?)."), tag.line);
                if (!close) {
                    i = available;
                    break;
                }
                i = close - p + 1;
                quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                found = true;
                break;
            } else if (c == '<') {
                return fail(tr("\"<\" inesperado dentro de uma marca."), tag.line);
            }
            ++i;
        }
        if (found)
            break;
    }
    const char* p = m_in->pos();
    const qsizetype length = i + 1;
    QByteArrayView body(p + 1, i - 1);
    if (body.startsWith('/')) {
        tag.kind = Tag::End;
        tag.name = midView(body, 1).trimmed();
        if (tag.name.isEmpty())
            return fail(tr("marca de fim sem nome."), tag.line);
        consume(length);
        return true;
    }
    tag.kind = Tag::Start;
    if (body.endsWith('/')) {
        tag.kind = Tag::Empty;
        body.chop(1);
    }
    qsizetype k = 0;
    while (k < body.size() && !isSpace(body[k]))
        ++k;
    tag.name = leftView(body, k);
    if (tag.name.isEmpty() || tag.name[0] == '=' || tag.name[0] == '"' || tag.name[0] == '\''
        || (tag.name[0] >= '0' && tag.name[0] <= '9'))
        return fail(tr("nome de elemento inválido."), tag.line);
    for (;;) {
        while (k < body.size() && isSpace(body[k]))
            ++k;
        if (k >= body.size())
            break;
        const qsizetype nameStart = k;
        while (k < body.size() && !isSpace(body[k]) && body[k] != '=')
            ++k;
        Attribute attribute;
        attribute.name = midView(body, nameStart, k - nameStart);
        while (k < body.size() && isSpace(body[k]))
            ++k;
        if (k >= body.size() || body[k] != '=')
            return fail(tr("atributo \"%1\" sem valor no elemento <%2>.").arg(shown(attribute.name), shown(tag.name)),
                        tag.line);
        ++k;
        while (k < body.size() && isSpace(body[k]))
            ++k;
        if (k >= body.size() || (body[k] != '"' && body[k] != '\''))
            return fail(tr("valor do atributo \"%1\" sem aspas.").arg(shown(attribute.name)), tag.line);
        const char q = body[k];
        const qsizetype close = body.indexOf(q, k + 1);
        if (close < 0)
            return fail(tr("valor do atributo \"%1\" sem aspas de fechamento.").arg(shown(attribute.name)), tag.line);
        attribute.rawValue = midView(body, k + 1, close - k - 1);
        k = close + 1;
        if (k < body.size() && !isSpace(body[k]))
            return fail(tr("falta espaço entre os atributos do elemento <%1>.").arg(shown(tag.name)), tag.line);
        tag.attributes.append(attribute);
    }
    consume(length);
    return true;
}

bool XmlPacketReader::decodeValue(QByteArrayView raw, QByteArray& out)
{
    QByteArrayView view;
    if (!decodeView(raw, view, m_scratch))
        return false;
    out = view.toByteArray();
    return true;
}

bool XmlPacketReader::decodeView(QByteArrayView raw, QByteArrayView& result, QByteArray& out)
{
    // Most values hold nothing to replace: hand them on as they stand.
    static const auto special = [] {
        std::array<bool, 256> table {};
        for (const char c : {'&', '<', '\r', '\n', '\t'})
            table[uchar(c)] = true;
        return table;
    }();
    qsizetype first = 0;
    while (first < raw.size() && !special[uchar(raw[first])])
        ++first;
    if (first == raw.size()) {
        result = raw;
        return true;
    }
    out.resize(0);
    out.append(raw.data(), first);
    for (qsizetype i = first; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            const qsizetype end = raw.indexOf(';', i + 1);
            if (end < 0 || end - i > 12)
                return fail(tr("\"&\" sem referência válida num valor de atributo."));
            const QByteArrayView ref = midView(raw, i + 1, end - i - 1);
            i = end;
            char32_t cp = 0;
            if (ref == "amp")
                cp = '&';
            else if (ref == "lt")
                cp = '<';
            else if (ref == "gt")
                cp = '>';
            else if (ref == "quot")
                cp = '"';
            else if (ref == "apos")
                cp = '\'';
            else if (ref.startsWith('#')) {
                quint64 v = 0;
                bool ok = false;
                if (ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X')) {
                    const auto r = std::from_chars(ref.data() + 2, ref.data() + ref.size(), v, 16);
                    ok = ref.size() > 2 && r.ec == std::errc() && r.ptr == ref.data() + ref.size();
                } else {
                    ok = parseUInt(midView(ref, 1), v) && ref[1] != '+';
                }
                if (!ok || !isCharacterReference(v))
                    return fail(tr("referência de caractere inválida \"&%1;\".").arg(shown(ref)));
                cp = char32_t(v);
            } else {
                return fail(tr("entidade \"&%1;\" não aceita: só as cinco entidades do XML e referências de caractere "
                               "são lidas.")
                                .arg(shown(ref)));
            }
            if (cp < 0x80) {
                out += char(cp);
            } else if (m_utf8) {
                appendUtf8(out, cp);
            } else {
                const char32_t one[1] = {cp};
                QByteArray encoded;
                if (!CodePage::encode(m_codePage, QString::fromUcs4(one, 1), encoded))
                    return fail(tr("o caractere \"&#%1;\" não existe na página de código %2 do pacote.")
                                    .arg(quint32(cp))
                                    .arg(m_codePage));
                out += encoded;
            }
        } else if (c == '<') {
            return fail(tr("\"<\" sem escape num valor de atributo."));
        } else if (c == '\r') {
            out += ' ';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (c == '\n' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    result = out;
    return true;
}

// A document without an encoding holds its texts as bytes of the packet's code page: each must decode and encode back
// to the same bytes (in a multi-byte code page a lead byte may lack its trail byte), as the binary reader requires.
bool XmlPacketReader::keepsCodePageText(QByteArrayView documentText)
{
    if (CodePage::keepsBytes(m_codePage, documentText))
        return true;
    return fail(tr("o texto \"%1\" não é um texto válido na página de código %2 do pacote.")
                    .arg(CodePage::decode(m_codePage, documentText).left(40))
                    .arg(m_codePage));
}

bool XmlPacketReader::toPacketBytes(QByteArrayView documentText, QByteArray& out)
{
    if (!m_utf8) {
        if (!keepsCodePageText(documentText))
            return false;
        out = documentText.toByteArray();
        return true;
    }
    bool ascii = true;
    for (char c : documentText) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out = documentText.toByteArray();
        return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(documentText);
    if (utf8.hasError())
        return fail(tr("texto que não é UTF-8 válido."));
    if (!CodePage::encode(m_codePage, text, out))
        return fail(tr("o texto \"%1\" tem caracteres que não existem na página de código %2 do pacote.")
                        .arg(text.left(40))
                        .arg(m_codePage));
    return true;
}

bool XmlPacketReader::toUtf16(QByteArrayView documentText, QByteArray& out)
{
    QString text;
    if (m_utf8) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(documentText);
        if (utf8.hasError())
            return fail(tr("texto que não é UTF-8 válido."));
    } else {
        text = CodePage::decode(m_codePage, documentText);
    }
    out = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return true;
}

bool XmlPacketReader::readParamElement(const Tag& tag, QList<PacketParam>& into)
{
    QByteArray name;
    QByteArray value;
    QByteArray type;
    bool roundtrip = false;
    bool hasName = false;
    bool hasValue = false;
    for (const Attribute& a : tag.attributes) {
        QByteArray text;
        if (!decodeValue(a.rawValue, text))
            return false;
        if (a.name == "Name") {
            name = text;
            hasName = true;
        } else if (a.name == "Value") {
            value = text;
            hasValue = true;
        } else if (a.name == "Type")
            type = text;
        else if (a.name == "Roundtrip")
            roundtrip = text.compare("True", Qt::CaseInsensitive) == 0;
        else
            return fail(tr("atributo \"%1\" desconhecido em <PARAM>.").arg(shown(a.name)), tag.line);
    }
    // An empty name is kept: the binary form allows one, and the writer puts it here as Name="".
    if (!hasName || !hasValue)
        return fail(tr("<PARAM> sem Name ou sem Value."), tag.line);
    const QByteArray& packetName = name;
    PacketParam param;
    qint64 number = 0;
    if (type.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(tr("o valor do parâmetro \"%1\" não é base64 válido.").arg(shown(name)), tag.line);
        if (decoded.decoded.size() > 0xFFFF)
            return fail(tr("o valor do parâmetro \"%1\" passa de 65535 bytes.").arg(shown(name.left(40))), tag.line);
        param = PacketParam {packetName, 2, quint16(PacketType::Bytes | PacketType::Varying), {}, true};
        const auto length = quint16(decoded.decoded.size());
        param.data.append(reinterpret_cast<const char*>(&length), 2);
        param.data.append(decoded.decoded);
    } else if (type == "boolean") {
        param = PacketParam::fromBool(packetName, value.compare("TRUE", Qt::CaseInsensitive) == 0);
    } else if (type == "i1" || type == "i2" || type == "i4" || type == "i8" || type == "ui1" || type == "ui2"
               || type == "ui4" || type == "ui8") {
        if (!parseInt(value, number))
            return fail(tr("o valor do parâmetro \"%1\" não é um número inteiro.").arg(shown(name)), tag.line);
        const bool isSigned = type.startsWith('i');
        const quint16 size = quint16(type.endsWith('1') ? 1 : type.endsWith('2') ? 2 : type.endsWith('8') ? 8 : 4);
        param = PacketParam {packetName, size, isSigned ? PacketType::Int : PacketType::UInt, QByteArray(size, '\0'),
                             true};
        std::memcpy(param.data.data(), &number, size);
    } else {
        param = PacketParam::fromString(packetName, value);
    }
    param.element = true;
    if (roundtrip)
        param.type |= PacketType::Roundtrip;
    into.append(param);
    return true;
}

bool XmlPacketReader::expectEnd(const char* name)
{
    Tag end;
    if (!nextTag(end))
        return false;
    if (end.kind != Tag::End || end.name != QByteArrayView(name))
        return fail(tr("esperava </%1>.").arg(QLatin1String(name)), end.line);
    --m_depth;
    return true;
}

bool XmlPacketReader::readField(Tag& tag, int parent, int depth)
{
    if (depth > maxDepth)
        return fail(tr("elementos aninhados em excesso."), tag.line);
    PendingField pending;
    QByteArray fieldName;
    QByteArray fieldType;
    for (const Attribute& a : tag.attributes) {
        QByteArray text;
        if (!decodeValue(a.rawValue, text))
            return false;
        if (a.name == "attrname") {
            pending.attrName = text;
        } else if (a.name == "fieldname") {
            fieldName = text;
        } else if (a.name == "fieldtype") {
            fieldType = text;
        } else if (a.name == "hidden" || a.name == "readonly" || a.name == "required" || a.name == "linkfield") {
            if (text.compare("true", Qt::CaseInsensitive) == 0) {
                pending.field.attrs |= a.name == "hidden" ? PacketField::Hidden
                    : a.name == "readonly"                ? PacketField::ReadOnly
                    : a.name == "required"                ? PacketField::Required
                                                          : PacketField::LinkField;
            }
        } else {
            // Names and texts stay in the document's encoding until the LCID is known (see read()).
            const QByteArray name = a.name.toByteArray();
            const QByteArray& value = text;
            qint64 number = 0;
            if (a.name == "WIDTH" || a.name == "DECIMALS") {
                if (!parseInt(text, number) || number < 0 || number > 0xFFFF)
                    return fail(tr("%1 inválido: \"%2\".").arg(shown(a.name), shown(text)), tag.line);
                pending.field.params.append(PacketParam::fromUInt16(name, quint16(number)));
            } else if (a.name == "SUBTYPE") {
                pending.field.params.append(PacketParam::fromString(name, value));
            } else if (parseInt(text, number) && number >= INT_MIN && number <= INT_MAX) {
                pending.field.params.append(PacketParam::fromInt(name, qint32(number)));
            } else if (text == "TRUE" || text == "FALSE") {
                pending.field.params.append(PacketParam::fromBool(name, text == "TRUE"));
            } else {
                pending.field.params.append(PacketParam::fromString(name, value));
            }
        }
    }
    if (pending.attrName.isEmpty())
        return fail(tr("<FIELD> sem attrname."), tag.line);
    const QByteArray& documentName = fieldName.isEmpty() ? pending.attrName : fieldName;
    pending.field.name = documentName; // converted to the code page once the LCID is known
    pending.field.parent = parent;
    const QString shownName = shown(documentName);

    const int width = pending.field.width();
    PacketField& f = pending.field;
    if (fieldType == "i1" || fieldType == "i2" || fieldType == "i4" || fieldType == "i8") {
        f.type = PacketType::Int;
        f.size = quint16(fieldType == "i1" ? 1 : fieldType == "i2" ? 2 : fieldType == "i8" ? 8 : 4);
    } else if (fieldType == "ui1" || fieldType == "ui2" || fieldType == "ui4" || fieldType == "ui8") {
        f.type = PacketType::UInt;
        f.size = quint16(fieldType == "ui1" ? 1 : fieldType == "ui2" ? 2 : fieldType == "ui8" ? 8 : 4);
    } else if (fieldType == "boolean") {
        f = {f.name, 2, PacketType::Bool, f.attrs, f.params, parent};
    } else if (fieldType == "r8") {
        f = {f.name, 8, PacketType::Float, f.attrs, f.params, parent};
    } else if (fieldType == "r4") {
        f = {f.name, 4, PacketType::Single, f.attrs, f.params, parent};
    } else if (fieldType == "fixed" || fieldType == "fixedFMT") {
        f.type = fieldType == "fixed" ? PacketType::Bcd : PacketType::FmtBcd;
        f.size = quint16(2 + ((width > 0 ? std::min(width, 64) : 32) + 1) / 2);
    } else if (fieldType == "date") {
        f = {f.name, 4, PacketType::Date, f.attrs, f.params, parent};
    } else if (fieldType == "time") {
        f = {f.name, 4, PacketType::Time, f.attrs, f.params, parent};
    } else if (fieldType == "dateTime") {
        f = {f.name, 8, PacketType::TimeStamp, f.attrs, f.params, parent};
    } else if (fieldType == "SQLdateTime") {
        f = {f.name, 16, PacketType::SqlTimeStamp, f.attrs, f.params, parent};
    } else if (fieldType == "SQLdateTimeOffset") {
        f = {f.name, 20, PacketType::SqlTimeStampOffset, f.attrs, f.params, parent};
    } else if (fieldType == "string" || fieldType == "string.uni") {
        f.type
            = quint16((fieldType == "string" ? PacketType::AnsiString : PacketType::WideString) | PacketType::Varying);
        f.size = quint16(width > 255 ? 2 : 1);
    } else if (fieldType == "bin.hex") {
        f.type = quint16(PacketType::Bytes | PacketType::Varying);
        f.size = 4;
    } else if (fieldType == "ADT") {
        f.type = quint16(PacketType::Adt | PacketType::Pseudo);
    } else if (fieldType == "nested") {
        return fail(tr("o campo \"%1\" é uma tabela aninhada, que este programa não lê.").arg(shownName), tag.line);
    } else {
        return fail(tr("o campo \"%1\" tem um tipo desconhecido (\"%2\").").arg(shownName, shown(fieldType)), tag.line);
    }

    const int column = int(m_fields.size());
    m_fields.append(pending);
    if (tag.kind == Tag::Empty) {
        if (m_fields[column].field.isPseudo())
            return fail(tr("o campo composto \"%1\" não tem subcampos.").arg(shownName), tag.line);
        return true;
    }
    ++m_depth;
    // Children: <FIELDS> of an ADT field, and <PARAM> elements of optional params.
    for (;;) {
        Tag child;
        if (!nextTag(child))
            return false;
        if (child.kind == Tag::End) {
            if (child.name != "FIELD")
                return fail(tr("esperava </FIELD>."), child.line);
            --m_depth;
            break;
        }
        if (child.kind == Tag::Eof)
            return fail(tr("o XML termina dentro de <FIELD>."), child.line);
        if (child.name == "PARAM" && child.kind == Tag::Empty) {
            if (!readParamElement(child, m_fields[column].field.params))
                return false;
        } else if (child.name == "FIELDS" && m_fields[column].field.isPseudo()) {
            if (child.kind == Tag::Empty)
                continue;
            ++m_depth;
            for (;;) {
                Tag grandChild;
                if (!nextTag(grandChild))
                    return false;
                if (grandChild.kind == Tag::End && grandChild.name == "FIELDS") {
                    --m_depth;
                    break;
                }
                if (grandChild.kind == Tag::Eof || grandChild.name != "FIELD" || grandChild.kind == Tag::End)
                    return fail(tr("esperava <FIELD> ou </FIELDS>."), grandChild.line);
                ++m_fields[column].childCount;
                if (!readField(grandChild, column, depth + 1))
                    return false;
            }
        } else {
            return fail(tr("elemento <%1> inesperado dentro de <FIELD>.").arg(shown(child.name)), child.line);
        }
    }
    if (m_fields[column].field.isPseudo()) {
        if (m_fields[column].childCount == 0 || m_fields[column].childCount > 0xFFFF)
            return fail(tr("o campo composto \"%1\" não tem subcampos.").arg(shownName), tag.line);
        m_fields[column].field.size = quint16(m_fields[column].childCount);
    }
    return true;
}

bool XmlPacketReader::readParamsAttributes(const Tag& tag)
{
    for (const Attribute& a : tag.attributes) {
        QByteArray text;
        if (!decodeValue(a.rawValue, text))
            return false;
        const QByteArray name = a.name.toByteArray();
        qint64 number = 0;
        if (name == "DEFAULT_ORDER" || name == "PRIMARY_KEY" || name == "CHANGE_LOG") {
            QList<qint64> values;
            for (const QByteArray& part : text.simplified().split(' ')) {
                if (part.isEmpty())
                    continue;
                if (!parseInt(part, number) || number < 0 || number > 0xFFFFFFFFLL)
                    return fail(tr("valor inválido em %1: \"%2\".").arg(shown(name), shown(part)), tag.line);
                values.append(number);
            }
            m_params.append(PacketParam::fromArray(name, name == "CHANGE_LOG" ? 4 : 2, values));
        } else if (parseInt(text, number) && number >= INT_MIN && number <= INT_MAX) {
            m_params.append(PacketParam::fromInt(name, qint32(number)));
        } else if (text.compare("TRUE", Qt::CaseInsensitive) == 0 || text.compare("FALSE", Qt::CaseInsensitive) == 0) {
            m_params.append(PacketParam::fromBool(name, text.compare("TRUE", Qt::CaseInsensitive) == 0));
        } else {
            m_params.append(PacketParam::fromString(name, text));
        }
        if (name == "LCID") {
            m_codePage = DataPacket::codePageOf(&m_params.last());
            if (!CodePage::isSupported(m_codePage))
                return fail(tr("o texto do pacote está na página de código %1, que esta instalação do programa "
                               "não sabe ler.")
                                .arg(m_codePage),
                            tag.line);
        }
    }
    return true;
}

bool XmlPacketReader::readMetadata()
{
    Tag tag;
    if (!nextTag(tag))
        return false;
    if (tag.kind != Tag::Start || tag.name != "FIELDS")
        return fail(tr("esperava <FIELDS> dentro de <METADATA>."), tag.line);
    ++m_depth;
    for (;;) {
        if (!nextTag(tag))
            return false;
        if (tag.kind == Tag::End && tag.name == "FIELDS") {
            --m_depth;
            break;
        }
        if (tag.kind == Tag::Eof || tag.kind == Tag::End || tag.name != "FIELD")
            return fail(tr("esperava <FIELD> ou </FIELDS>."), tag.line);
        if (!readField(tag, -1, m_depth + 1))
            return false;
    }
    if (!nextTag(tag))
        return false;
    if (tag.kind == Tag::End && tag.name == "METADATA") {
        --m_depth;
        return true;
    }
    if ((tag.kind != Tag::Start && tag.kind != Tag::Empty) || tag.name != "PARAMS")
        return fail(tr("esperava <PARAMS> dentro de <METADATA>."), tag.line);
    if (!readParamsAttributes(tag))
        return false;
    QList<PacketParam> optional;
    if (tag.kind == Tag::Start) {
        for (;;) {
            Tag child;
            if (!nextTag(child))
                return false;
            if (child.kind == Tag::End && child.name == "PARAMS")
                break;
            if (child.kind != Tag::Empty || child.name != "PARAM")
                return fail(tr("esperava <PARAM/> ou </PARAMS>."), child.line);
            if (!readParamElement(child, optional))
                return false;
        }
    }
    m_params.append(optional);
    return expectEnd("METADATA");
}

bool XmlPacketReader::storeValue(DataPacket& packet, int row, int column, QByteArrayView text, int line)
{
    RecordStore& store = packet.records();
    const PacketField& f = packet.fields()[column];
    auto bad = [&](const QString& what) {
        return fail(tr("valor inválido \"%1\" no campo \"%2\" (%3).")
                        .arg(shown(text), CodePage::decode(m_codePage, f.name), what),
                    line);
    };
    // The binary form gives a varying value a length prefix of the field's size and a fixed one exactly its size: a
    // longer value is refused now, so that a packet read here can always be saved in either form, never cut.
    auto storeVarying = [&](QByteArrayView bytes) {
        if (f.isVarying() ? (f.size == 1 && bytes.size() > 0xFF) || (f.size == 2 && bytes.size() > 0xFFFF)
                          : bytes.size() > f.size)
            return fail(tr("o valor do campo \"%1\" tem %2 bytes, mais do que o campo comporta.")
                            .arg(CodePage::decode(m_codePage, f.name))
                            .arg(bytes.size()),
                        line);
        store.setBytes(row, column, bytes);
        return true;
    };
    uchar fixed[8] = {};
    switch (packet.fieldType(column)) {
    case FieldType::ShortInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Byte:
    case FieldType::Word:
    case FieldType::LongWord: {
        const bool isSigned = f.code() == PacketType::Int;
        if (isSigned) {
            qint64 v = 0;
            const qint64 limit = f.size == 8 ? 0 : (qint64(1) << (f.size * 8 - 1));
            if (!parseInt(text, v) || (f.size < 8 && (v < -limit || v >= limit)))
                return bad(tr("inteiro"));
            putLe(fixed, v, f.size);
        } else {
            quint64 v = 0;
            if (!parseUInt(text, v) || (f.size < 8 && v >> (f.size * 8)))
                return bad(tr("inteiro sem sinal"));
            putLe(fixed, v, f.size);
        }
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::Boolean: {
        quint64 v;
        if (text.compare("TRUE", Qt::CaseInsensitive) == 0)
            v = 1;
        else if (text.compare("FALSE", Qt::CaseInsensitive) == 0)
            v = 0;
        else
            return bad(tr("TRUE ou FALSE"));
        putLe(fixed, v, f.size);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Single: {
        double v = 0;
        if (!parseDouble(text, v))
            return bad(tr("número"));
        if (f.size == 4) {
            const auto single = float(v);
            std::memcpy(fixed, &single, 4);
        } else {
            std::memcpy(fixed, &v, 8);
        }
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::Bcd:
    case FieldType::FmtBcd: {
        QByteArray bcd;
        if (!PacketValue::bcdFromText(text, f.size, bcd))
            return bad(tr("número decimal"));
        if (store.column(column).arena)
            store.setBytes(row, column, bcd);
        else
            store.setFixed(row, column, bcd.constData());
        return true;
    }
    case FieldType::Date: {
        QDate date;
        qint64 ms = 0;
        if (!parseDateTime(text, date, ms) || !fitsDayNumber(date))
            return bad(tr("data AAAAMMDD"));
        putLe(fixed, PacketValue::dayNumberFromDate(date), 4);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::Time: {
        const qint64 ms = text.size() >= 8 ? parseTime(text, 0) : -1;
        if (ms < 0)
            return bad(tr("hora HH:MM:SSmmm"));
        putLe(fixed, qint32(ms), 4);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::DateTime: {
        QDate date;
        qint64 ms = 0;
        if (!parseDateTime(text, date, ms) || !fitsDayNumber(date))
            return bad(tr("data e hora"));
        const double value = double(qint64(PacketValue::dayNumberFromDate(date)) * PacketValue::msPerDay + ms);
        std::memcpy(fixed, &value, 8);
        store.setFixed(row, column, fixed);
        return true;
    }
    case FieldType::SqlTimeStamp:
    case FieldType::SqlTimeStampOffset: {
        QDate date;
        qint64 ms = 0;
        // The time stamp keeps its year in 16 bits.
        if (!parseDateTime(text, date, ms) || date.year() < std::numeric_limits<qint16>::min()
            || date.year() > std::numeric_limits<qint16>::max())
            return bad(tr("data e hora"));
        uchar stamp[20] = {};
        PacketValue::sqlTimeStampFromDateTime(QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC),
                                              stamp);
        store.setBytes(row, column, QByteArrayView(stamp, f.size));
        return true;
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        if (!m_utf8)
            return keepsCodePageText(text) && storeVarying(text);
        QByteArray bytes;
        if (!toPacketBytes(text, bytes))
            return false;
        return storeVarying(bytes);
    }
    case FieldType::WideString:
    case FieldType::WideMemo: {
        QByteArray bytes;
        if (!toUtf16(text, bytes))
            return false;
        return storeVarying(bytes);
    }
    case FieldType::Blob: {
        const auto decoded
            = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return bad(tr("base64"));
        return storeVarying(decoded.decoded);
    }
    case FieldType::Adt:
    case FieldType::Unknown:
        break;
    }
    return bad(tr("campo sem valor próprio"));
}

bool XmlPacketReader::readRows(DataPacket& packet, std::vector<quint8>& rowStates)
{
    RecordStore& store = packet.records();
    const int columns = store.columnCount();
    // A field may itself be named RowState: its values are then what the attribute holds, as the writer puts them.
    const bool rowStateIsField = m_columnByAttr.contains(QByteArrayLiteral("RowState"));
    QByteArray text;
    std::vector<int> seen(size_t(columns), -1);
    for (;;) {
        Tag tag;
        if (!nextTag(tag))
            return false;
        if (tag.kind == Tag::End && tag.name == "ROWDATA") {
            --m_depth;
            return true;
        }
        if (tag.kind == Tag::Eof)
            return fail(tr("o XML termina antes de </ROWDATA>."), tag.line);
        if (tag.kind != Tag::Empty || tag.name != "ROW")
            return fail(tag.kind == Tag::Start && tag.name == "ROW"
                            ? tr("registro com conteúdo (tabelas aninhadas não são lidas).")
                            : tr("esperava <ROW/> ou </ROWDATA>."),
                        tag.line);
        const qint64 budget = memoryPerInputByte * m_in->offset() + memoryAllowance;
        if (qint64(store.rowCount() + 1) * (store.rowBytes() + 1) > budget)
            return fail(tr("registros demais para o tamanho do arquivo."), tag.line);
        const int row = store.appendRow();
        quint8 state = 0;
        int expected = 0;
        for (const Attribute& a : tag.attributes) {
            if (a.name == "RowState" && !rowStateIsField) {
                qint64 v = 0;
                if (!decodeValue(a.rawValue, text) || !parseInt(text, v) || v < 0 || v > 255)
                    return fail(tr("RowState inválido."), tag.line);
                state = quint8(v);
                continue;
            }
            int column = -1;
            if (expected < columns && m_fields[expected].attrName == a.name)
                column = expected;
            else
                column = m_columnByAttr.value(a.name.toByteArray(), -1);
            if (column < 0 || store.column(column).pseudo)
                return fail(tr("atributo \"%1\" não corresponde a nenhum campo.").arg(shown(a.name)), tag.line);
            if (seen[size_t(column)] == row)
                return fail(tr("atributo \"%1\" repetido.").arg(shown(a.name)), tag.line);
            seen[size_t(column)] = row;
            expected = column + 1;
            while (expected < columns && store.column(expected).pseudo)
                ++expected;
            QByteArrayView value;
            if (!decodeView(a.rawValue, value, text) || !storeValue(packet, row, column, value, tag.line))
                return false;
        }
        rowStates.push_back(state);
    }
}

bool XmlPacketReader::read(DataPacket& packet)
{
    InputBuffer* input = m_in;
    if (!prepareEncoding(input))
        return false;
    m_in = input;
    packet = DataPacket();

    Tag tag;
    if (!nextTag(tag))
        return false;
    if (tag.kind == Tag::Eof)
        return fail(tr("o XML não tem nenhum elemento."));
    if (tag.kind != Tag::Start || tag.name != "DATAPACKET")
        return fail(tr("o elemento raiz é <%1>, não <DATAPACKET>: não é um pacote de dados.").arg(shown(tag.name)),
                    tag.line);
    ++m_depth;
    if (!nextTag(tag))
        return false;
    if (tag.kind != Tag::Start || tag.name != "METADATA")
        return fail(tr("esperava <METADATA>."), tag.line);
    ++m_depth;
    if (!readMetadata())
        return false;

    // The LCID is known now: names and texts take the packet's code page.
    // The binary form counts a name in one byte and a param's string in two: what does not fit is refused here,
    // where the file is named, rather than when it is saved.
    auto convertParam = [this](PacketParam& p) {
        QByteArray name;
        if (!toPacketBytes(p.name, name))
            return false;
        if (name.size() > 255)
            return fail(tr("o nome do parâmetro \"%1\" passa de 255 bytes.").arg(shown(p.name.left(40))));
        p.name = name;
        if ((p.type & PacketType::CodeMask) == PacketType::AnsiString && (p.type & PacketType::Varying)) {
            QByteArray value;
            if (!toPacketBytes(p.stringValue(), value))
                return false;
            if (value.size() >= 0xFFFF)
                return fail(tr("o valor do parâmetro \"%1\" passa de 65534 bytes.").arg(shown(p.name.left(40))));
            const bool element = p.element;
            const quint16 type = p.type;
            p = PacketParam::fromString(name, value);
            p.element = element;
            p.type = type;
        }
        return true;
    };
    QList<PacketParam> params = m_params;
    for (PacketParam& p : params) {
        if (!convertParam(p))
            return false;
    }
    QList<PacketField> fields;
    for (int c = 0; c < m_fields.size(); ++c) {
        PendingField& pending = m_fields[c];
        QByteArray name;
        if (!toPacketBytes(pending.field.name, name))
            return false;
        if (name.size() > 255)
            return fail(tr("o nome do campo \"%1\" passa de 255 bytes.").arg(shown(pending.field.name.left(40))));
        pending.field.name = name;
        for (PacketParam& p : pending.field.params) {
            if (!convertParam(p))
                return false;
        }
        // ROW attributes name their field by attrname: two fields under one would leave a value's field a guess.
        if (m_columnByAttr.contains(pending.attrName))
            return fail(tr("dois campos têm o mesmo attrname \"%1\".").arg(shown(pending.attrName)));
        m_columnByAttr.insert(pending.attrName, c);
        fields.append(pending.field);
    }
    if (fields.size() > 0xFFFF)
        return fail(tr("o pacote tem campos demais (%1).").arg(fields.size()));
    packet.setHeader(std::any_of(fields.cbegin(), fields.cend(),
                                 [](const PacketField& f) {
                                     return f.isPseudo() || f.code() == PacketType::SqlTimeStamp
                                         || f.code() == PacketType::FmtBcd;
                                 })
                         ? 2
                         : 1,
                     0, 3);
    packet.setParams(params);
    packet.setFields(fields);

    std::vector<quint8> rowStates;
    if (!nextTag(tag))
        return false;
    if (tag.kind == Tag::Start && tag.name == "ROWDATA") {
        ++m_depth;
        if (!readRows(packet, rowStates))
            return false;
        if (!nextTag(tag))
            return false;
    } else if (tag.kind == Tag::Empty && tag.name == "ROWDATA") {
        if (!nextTag(tag))
            return false;
    }
    if (tag.kind != Tag::End || tag.name != "DATAPACKET")
        return fail(tr("esperava </DATAPACKET>."), tag.line);
    if (!nextTag(tag))
        return false;
    if (tag.kind != Tag::Eof)
        return fail(tr("conteúdo depois de </DATAPACKET>."), tag.line);
    if (!decodingProblem().isEmpty())
        return fail(QString());
    if (const QString error = m_in->deviceError(); !error.isEmpty())
        return fail(tr("erro de leitura (%1).").arg(error));

    m_hadChangeLog = packet.param("CHANGE_LOG") != nullptr;
    QString error;
    if (!resolveChangeLog(packet, rowStates, error))
        return fail(error);
    return true;
}

/*
 * Splits an XML data packet into start, end and empty tags read through a sliding input window,
 * and turns attribute text into packet bytes, UTF-8 or UTF-16. prepareEncoding comes first, since
 * it settles which buffer m_in reads and whether text counts as UTF-8 (m_utf8) or as bytes of
 * m_codePage. nextTag then yields one tag at a time with its values still raw, and decodeValue or
 * decodeView resolves their references. toPacketBytes and toUtf16 take such decoded text to its
 * stored form. Failures go through fail, which sets m_error and returns false, so callers can
 * return its result directly.
 */
#include "data/XmlTokenizer.h"

#include "data/CodePage.h"
#include "data/XmlText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace XmlText;

namespace {

void appendUtf8(QByteArray& out, char32_t cp)
{
    // Past U+FFFF the QString holds a surrogate pair, which toUtf8 joins into one four-byte
    // sequence.
    const char32_t one[1] = {cp};
    out += QString::fromUcs4(one, 1).toUtf8();
}

// Any Unicode scalar value: the format's writers put control characters (NUL included) as "&#NNN;", which XML 1.0
// forbids, and such files must read back. Only surrogates and values past Unicode name no character at all.
bool isCharacterReference(quint64 cp)
{
    // The parameter is 64 bits wide so that a large number is refused before it is narrowed:
    // "&#4294967361;" is 2^32 + 65, and cut to 32 bits it would pass for "A".
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// The first byte of [p, end) that is one of set, or end: sixteen bytes at a time where the processor allows, since
// attribute values are most of a packet's bytes.
template<size_t N>
const char* findFirstOf(const char* p, const char* end, const std::array<char, N>& set)
{
#if defined(__SSE2__)
    __m128i needles[N];
    for (size_t i = 0; i < N; ++i)
        needles[i] = _mm_set1_epi8(set[i]);
    // A block is loaded only with sixteen bytes left, so nothing past end is read; p needs no
    // alignment.
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_cmpeq_epi8(block, needles[0]);
        for (size_t i = 1; i < N; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, needles[i]));
        // Bit k of the mask stands for byte k of the block, so the lowest set bit is the earliest
        // match, whichever byte of set it is. With "abc&" at the start of the block and '&' in
        // set, bit 3 is the lowest and the result is p + 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return p + std::countr_zero(unsigned(mask));
        p += 16;
    }
#endif
    // Takes the last fifteen bytes or fewer, or the whole range where SSE2 is absent.
    for (; p != end; ++p) {
        for (const char c : set) {
            if (*p == c)
                return p;
        }
    }
    return end;
}

// Bytes that make a value need decoding: a reference, or a line break or tab that reads as a blank.
constexpr std::array<char, 4> decodedBytes {'&', '\r', '\n', '\t'};

// The text of a document in a declared encoding other than UTF-8, as UTF-8, read from the bytes after those the
// reader has looked at. UTF-16 is decoded here, strictly: a lone surrogate or an odd byte at the end is an error,
// never a "?" or a character lost. Other encodings go through Qt's decoders. After an error the device reports the
// end of its input, and problem() says what was wrong.
class Utf8Recoder : public QIODevice
{
public:
    // Reads on from source's current position and keeps a reference to it, so source must outlive
    // the device. The two UTF-16 names with a byte order choose the decoder below; any other name
    // goes to QStringDecoder, and isValid tells whether it knew the name.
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
    // Decodes source chunks into m_pending until maxSize bytes wait there or the source ends, then
    // hands out what fits. Decoded bytes left over stay for the next call.
    qint64 readData(char* data, qint64 maxSize) override
    {
        while (m_pending.size() - m_pendingPos < maxSize && !m_done) {
            if (!m_source.ensure(1)) {
                finish();
                break;
            }
            // At most 256 KiB is decoded at a time, which keeps m_pending small however large the
            // source's window is.
            const qsizetype n = std::min<qsizetype>(m_source.end() - m_source.pos(), 256 << 10);
            const QByteArrayView chunk(m_source.pos(), n);
            // Bytes already handed out are dropped before more are added; otherwise m_pending
            // would grow to the size of the document.
            if (m_pendingPos > 0) {
                m_pending.remove(0, m_pendingPos);
                m_pendingPos = 0;
            }
            if (m_utf16 != Utf16::No)
                decodeUtf16(chunk);
            else
                decodeOther(chunk);
            // The chunk is a view into the source's window, so the source moves on only once the
            // chunk is decoded.
            m_source.advance(n);
        }
        // After a problem nothing more is delivered, not even text decoded ahead of it, so the
        // tokenizer meets the end of input and its fail can name the real cause.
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
        // The first problem is kept, as later ones may only follow from it. Setting m_done stops
        // any further decoding.
        if (m_problem.isEmpty())
            m_problem = problem;
        m_done = true;
    }

    // Adds one code point to m_pending as UTF-8 of one to four bytes. U+00E9 takes the second
    // branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
    void append(char32_t cp)
    {
        // Only the very first character can be a byte order mark; a later U+FEFF is text and is
        // kept.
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

    // Pairs bytes into 16-bit units and units into code points. A chunk may end anywhere, so a
    // half unit waits in m_byte and a half pair in m_highSurrogate. In little-endian order 3D D8
    // 00 DE gives the units D83D and DE00, which join to U+1F600, even when the four bytes come in
    // different chunks.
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
            // A high surrogate is waiting, so this unit must be its low half; zero means none is
            // waiting, which no surrogate value can be confused with.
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

    // At the end of the source, a byte or high surrogate still waiting has lost its partner, which
    // only the UTF-16 branch tracks.
    void finish()
    {
        if (m_utf16 != Utf16::No) {
            if (m_haveByte)
                return failWith(QStringLiteral("o texto em UTF-16 termina com um byte solto, sem o seu par."));
            if (m_highSurrogate != 0)
                return failWith(loneSurrogate());
        }
        m_done = true;
    }

    QString loneSurrogate() const
    {
        return QStringLiteral("o texto em UTF-16 tem um substituto (surrogate) isolado, que não forma "
                              "nenhum caractere.");
    }
    QString notInEncoding() const
    {
        return QStringLiteral("o texto não está na codificação \"%1\" declarada.").arg(QString::fromLatin1(m_encoding));
    }

    InputBuffer& m_source;
    QByteArray m_encoding;
    Utf16 m_utf16 = Utf16::No;
    QStringDecoder m_decoder;
    QStringEncoder m_encoder {QStringEncoder::Utf8};
    // UTF-8 already decoded; the bytes before m_pendingPos have been handed out.
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    uchar m_byte = 0;
    bool m_haveByte = false;
    char16_t m_highSurrogate = 0;
    // True until the first character has been seen, so that a byte order mark is dropped only
    // there.
    bool m_first = true;
    bool m_done = false;
    QString m_problem;
};

} // namespace

XmlTokenizer::XmlTokenizer(InputBuffer& input, const QString& name)
    : m_in(&input)
    , m_name(name)
{
}

XmlTokenizer::~XmlTokenizer() = default;

// With no line given, the message names the line reached so far, which after nextTag is the one
// where the tag ended. Callers that know where the trouble began pass that line instead. A
// decoding problem overrides both the message and the line passed in.
bool XmlTokenizer::fail(const QString& message, int line)
{
    // Text that does not hold the declared encoding ends the input early: that, not what follows from it, is told.
    const QString decoding = decodingProblem();
    m_error = QStringLiteral("Arquivo \"%1\", linha %2: %3")
                  .arg(m_name)
                  .arg(decoding.isEmpty() && line >= 0 ? line : m_line)
                  .arg(decoding.isEmpty() ? message : decoding);
    return false;
}

// Moves past n bytes that must already be in the window, counting their line feeds. Markup passed
// by a bare advance would leave m_line behind, and later messages would name the wrong line. A
// "\r\n" counts once, a lone '\r' not at all.
void XmlTokenizer::consume(qsizetype n)
{
    const char* p = m_in->pos();
    const char* e = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)))) != nullptr) {
        ++m_line;
        ++p;
    }
    m_in->advance(n);
}

// Looks for a byte order mark, then for an encoding in the XML declaration. Either may put a
// Utf8Recoder between the input and the tokenizer, so this must run before the first nextTag.
bool XmlTokenizer::prepareEncoding()
{
    // The result is ignored because a short document may hold fewer bytes; head is whatever has
    // arrived.
    m_in->ensure(4096);
    QByteArrayView head(m_in->pos(), m_in->end() - m_in->pos());
    QByteArray from;
    // This mark settles the encoding, and a declaration after it is not consulted.
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_in->advance(3);
        m_utf8 = true;
        return true;
    }
    // The UTF-16 marks are left in the input, where the recoder drops them as its first character.
    if (head.startsWith("\xFF\xFE"))
        from = "UTF-16LE";
    else if (head.startsWith("\xFE\xFF"))
        from = "UTF-16BE";
    qsizetype first = 0;
    while (first < head.size() && isSpace(head[first]))
        ++first;
    // UTF-16 is exempt from this test, since its first bytes are the mark and not '<'.
    if (from.isEmpty() && (first >= head.size() || head[first] != '<'))
        return fail(QStringLiteral("o conteúdo não é um pacote de dados, nem binário nem XML."), 1);
    if (from.isEmpty() && midView(head, first).startsWith("<?xml")) {
        const qsizetype end = head.indexOf("?>", first);
        // The search stops at "?>", so an attribute called encoding on a later element is not
        // taken for the declaration's.
        const QByteArrayView declaration = midView(head, first, end < 0 ? head.size() - first : end - first);
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            qsizetype i = at + 8;
            while (i < declaration.size() && (isSpace(declaration[i]) || declaration[i] == '='))
                ++i;
            if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                const char quote = declaration[i];
                const qsizetype close = declaration.indexOf(quote, i + 1);
                // A missing closing quote gives -1 and leaves from empty, as if no encoding were
                // declared. For encoding="windows-1252" the text between the quotes becomes from.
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
    // With neither mark nor declared encoding, m_utf8 is not set here and the document is read
    // straight from the original input.
    if (from.isEmpty())
        return true;

    // Another declared encoding: its text is turned into UTF-8 as the tokenizer reads on, so that memory stays
    // that of a window on the document, whatever its size.
    auto recoder = std::make_unique<Utf8Recoder>(*m_in, from);
    // Tested before m_recoder is set, while the original input is still in m_in.
    if (!recoder->isValid())
        return fail(
            QStringLiteral("a codificação \"%1\" declarada no XML é desconhecida.").arg(QString::fromLatin1(from)), 1);
    m_recoder = std::move(recoder);
    m_converted = std::make_unique<InputBuffer>(m_recoder.get());
    // The switch comes last: the recoder holds a reference to the original buffer, and from here
    // on the tokenizer sees only its UTF-8 output.
    m_in = m_converted.get();
    m_utf8 = true;
    return true;
}

QString XmlTokenizer::decodingProblem() const
{
    // The cast holds because prepareEncoding stores a Utf8Recoder in m_recoder. Without one the
    // text is not recoded and there is no problem to tell.
    return m_recoder ? static_cast<const Utf8Recoder*>(m_recoder.get())->problem() : QString();
}

bool XmlTokenizer::skipMarkup()
{
    // At "<?" or "<!--": skip to the closing "?>" / "-->", letting go of the bytes as they are passed, so that a
    // comment never closed costs one pass over the input and no memory. "--" inside a comment is not XML: a comment
    // left open is refused there, as soon as the document's next comment or "--" shows up.
    const bool comment = m_in->ensure(4) && std::memcmp(m_in->pos(), "<!--", 4) == 0;
    const char* terminator = comment ? "-->" : "?>";
    const qsizetype termLength = comment ? 3 : 2;
    // The opening line is kept because an unclosed comment is noticed only at the end of the
    // input, where m_line would point far from its cause.
    const int line = m_line;
    const QString unterminated
        = comment ? QStringLiteral("comentário sem fim.") : QStringLiteral("instrução de processamento sem fim.");
    // The opening is passed whole, so that its own dashes cannot serve as part of the closing
    // "-->".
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
        // The terminator may straddle the end of the window: its first byte was found, but the
        // others may not have been read yet.
        if (!m_in->ensure(termLength))
            return fail(unterminated, line);
        if (std::memcmp(m_in->pos(), terminator, size_t(termLength)) == 0) {
            consume(termLength);
            return true;
        }
        // For "<!-- a -- b -->" the search stops at the second "--", which is not "-->", and fails
        // here. A single '-' goes on to the next line and is passed over.
        if (comment && m_in->pos()[1] == '-')
            return fail(QStringLiteral("\"--\" dentro de um comentário (ou um comentário sem fim)."));
        consume(1);
    }
}

// Returns the next start, end or empty tag, skipping blanks, comments and processing instructions.
// The end of input is a tag of kind Eof with a true result, so false means that an error was set.
// Nesting and the matching of end tags are left to the caller.
bool XmlTokenizer::nextTag(Tag& tag)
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
            // When the window held only blanks, the loop goes round to read more.
            if (q != e)
                break;
        }
        if (*m_in->pos() != '<')
            return fail(
                QStringLiteral("texto inesperado fora dos elementos: \"%1\".")
                    .arg(shown(QByteArrayView(m_in->pos(), std::min<qsizetype>(20, m_in->end() - m_in->pos())))));
        if (!m_in->ensure(2))
            return fail(QStringLiteral("o XML termina no meio de uma marca."));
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
                return fail(QStringLiteral("declarações de tipo de documento (DOCTYPE) e entidades não são aceitas."));
            return fail(QStringLiteral("marca inesperada \"<!\" (seções CDATA e declarações não são aceitas)."));
        }
        break;
    }

    // Find the end of the tag: the first '>' outside quotes. Whether some quoted stretch holds a byte that needs
    // decoding is noted on the way: when none does, no value is scanned again.
    tag.line = m_line;
    bool plain = true;
    // Kept as an offset from the window's start, because readMore may change the window and p is
    // taken anew after it. It starts at 1, just past '<'.
    qsizetype i = 1;
    char quote = 0;
    static constexpr std::array<char, 4> outside {'"', '\'', '>', '<'};
    for (;;) {
        if (i >= m_in->end() - m_in->pos() && !m_in->readMore())
            return fail(QStringLiteral("o XML termina no meio de uma marca."), tag.line);
        const char* p = m_in->pos();
        const qsizetype available = m_in->end() - p;
        bool found = false;
        while (i < available) {
            if (quote) {
                const char* close = static_cast<const char*>(std::memchr(p + i, quote, size_t(available - i)));
                // "<" cannot stand in an attribute value: met before the closing quote, it tells at once of a quote
                // left open, rather than after reading the rest of the document into this one tag.
                const char* const scanEnd = close ? close : p + available;
                if (std::memchr(p + i, '<', size_t(scanEnd - (p + i))))
                    return fail(QStringLiteral("\"<\" sem escape num valor de atributo (aspas sem fechamento?)."),
                                tag.line);
                // Covers quoted stretches only, so line breaks between attributes do not count.
                // Once one value needs decoding, the test is skipped for the rest of the tag.
                if (plain && findFirstOf(p + i, scanEnd, decodedBytes) != scanEnd)
                    plain = false;
                if (!close) {
                    // quote stays set, so the search for the closing quote resumes in the newly
                    // read bytes.
                    i = available;
                    break;
                }
                i = close - p + 1;
                quote = 0;
                continue;
            }
            i = findFirstOf(p + i, p + available, outside) - p;
            if (i >= available)
                break;
            const char c = p[i];
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                found = true;
                break;
            } else {
                return fail(QStringLiteral("\"<\" inesperado dentro de uma marca."), tag.line);
            }
            ++i;
        }
        if (found)
            break;
    }
    const char* p = m_in->pos();
    const qsizetype length = i + 1;
    // The body leaves out '<' and '>'. For <A b="1"/> the '>' is at i = 9, so length is 10 and
    // body is the eight bytes A b="1"/.
    QByteArrayView body(p + 1, i - 1);
    if (body.startsWith('/')) {
        tag.kind = Tag::End;
        tag.name = midView(body, 1).trimmed();
        if (tag.name.isEmpty())
            return fail(QStringLiteral("marca de fim sem nome."), tag.line);
        consume(length);
        return true;
    }
    tag.kind = Tag::Start;
    // A last '/' cannot belong to a value: the '>' was found outside quotes, so a value at the end
    // would close with its quote.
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
        return fail(QStringLiteral("nome de elemento inválido."), tag.line);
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
            return fail(QStringLiteral("atributo \"%1\" sem valor no elemento <%2>.")
                            .arg(shown(attribute.name), shown(tag.name)),
                        tag.line);
        ++k;
        while (k < body.size() && isSpace(body[k]))
            ++k;
        if (k >= body.size() || (body[k] != '"' && body[k] != '\''))
            return fail(QStringLiteral("valor do atributo \"%1\" sem aspas.").arg(shown(attribute.name)), tag.line);
        const char q = body[k];
        const qsizetype close = body.indexOf(q, k + 1);
        if (close < 0)
            return fail(QStringLiteral("valor do atributo \"%1\" sem aspas de fechamento.").arg(shown(attribute.name)),
                        tag.line);
        attribute.rawValue = midView(body, k + 1, close - k - 1);
        // When the whole tag was plain, no value is searched. Otherwise each value is tested by
        // itself, so one with a reference does not send its neighbours through the slow path.
        attribute.plain = plain
            || findFirstOf(attribute.rawValue.begin(), attribute.rawValue.end(), decodedBytes)
                == attribute.rawValue.end();
        k = close + 1;
        // A value must be followed by a blank or the end of the body: a="1"b="2" is refused.
        if (k < body.size() && !isSpace(body[k]))
            return fail(QStringLiteral("falta espaço entre os atributos do elemento <%1>.").arg(shown(tag.name)),
                        tag.line);
        tag.attributes.append(attribute);
    }
    // Done last, since the parsing above still reads the window. Line feeds inside the tag are
    // counted only now, which is why its errors carry tag.line.
    consume(length);
    return true;
}

// Decodes text of any origin, so it also looks for '<', which nextTag has already ruled out for
// attributes. out is changed only on success.
bool XmlTokenizer::decodeValue(QByteArrayView raw, QByteArray& out)
{
    const qsizetype first
        = findFirstOf(raw.begin(), raw.end(), std::array<char, 5> {'&', '<', '\r', '\n', '\t'}) - raw.begin();
    if (first == raw.size()) {
        out = raw.toByteArray();
        return true;
    }
    if (!decodeSlow(raw, first, m_scratch))
        return false;
    out = m_scratch;
    return true;
}

// Sets result to a view, either of the raw value or of scratch. The caller must keep scratch alive
// and unchanged for as long as it uses result.
bool XmlTokenizer::decodeView(const Attribute& attribute, QByteArrayView& result, QByteArray& scratch)
{
    // Most values hold nothing to replace: hand them on as they stand.
    if (attribute.plain) {
        result = attribute.rawValue;
        return true;
    }
    const QByteArrayView raw = attribute.rawValue;
    if (!decodeSlow(raw, findFirstOf(raw.begin(), raw.end(), decodedBytes) - raw.begin(), scratch))
        return false;
    result = scratch;
    return true;
}

// first is the offset of the first byte to replace, or raw.size() if there is none; what comes
// before it is copied unexamined. Line breaks and tabs become blanks, but a reference to one gives
// the character itself: "a", CR, LF, "b&#010;c" becomes "a b", a line feed, then "c".
bool XmlTokenizer::decodeSlow(QByteArrayView raw, qsizetype first, QByteArray& out)
{
    // The text between the bytes to replace is copied a stretch at a time; a value never grows by decoding.
    static constexpr std::array<char, 5> special {'&', '<', '\r', '\n', '\t'};
    // resize(0) can keep the memory already allocated, which clear() would release, so a scratch
    // buffer serves many values.
    out.resize(0);
    out.reserve(raw.size());
    out.append(raw.data(), first);
    qsizetype i = first;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '&') {
            const qsizetype end = raw.indexOf(';', i + 1);
            // From '&' to ';' at most twelve bytes are allowed, which leaves eleven for the name
            // or number: enough for "#x10FFFF" with some leading zeros.
            if (end < 0 || end - i > 12)
                return fail(QStringLiteral("\"&\" sem referência válida num valor de atributo."));
            const QByteArrayView ref = midView(raw, i + 1, end - i - 1);
            // i now stands on the ';', so the common step at the end of the loop moves past the
            // whole reference.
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
                    // The size test refuses "&#x;", and the pointer test refuses digits followed
                    // by anything else, such as "&#x4G;".
                    ok = ref.size() > 2 && r.ec == std::errc() && r.ptr == ref.data() + ref.size();
                } else {
                    // parseUInt accepts a leading '+', which a character reference may not have.
                    // It is tried first because it fails on an empty number, so ref[1] is not read
                    // when ref is only "#".
                    ok = parseUInt(midView(ref, 1), v) && ref[1] != '+';
                }
                if (!ok || !isCharacterReference(v))
                    return fail(QStringLiteral("referência de caractere inválida \"&%1;\".").arg(shown(ref)));
                cp = char32_t(v);
            } else {
                return fail(QStringLiteral(
                                "entidade \"&%1;\" não aceita: só as cinco entidades do XML e referências de caractere "
                                "são lidas.")
                                .arg(shown(ref)));
            }
            // An ASCII character is one byte and is added as it is, whichever encoding the
            // document uses; others must follow the encoding of the text around them.
            if (cp < 0x80) {
                out += char(cp);
            } else if (m_utf8) {
                appendUtf8(out, cp);
            } else {
                const char32_t one[1] = {cp};
                QByteArray encoded;
                if (!CodePage::encode(m_codePage, QString::fromUcs4(one, 1), encoded))
                    return fail(QStringLiteral("o caractere \"&#%1;\" não existe na página de código %2 do pacote.")
                                    .arg(quint32(cp))
                                    .arg(m_codePage));
                out += encoded;
            }
        } else if (c == '<') {
            return fail(QStringLiteral("\"<\" sem escape num valor de atributo."));
        } else if (c == '\r') {
            out += ' ';
            // "\r\n" gives one blank, not two.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            out += ' '; // '\n' or '\t'
        }
        ++i;
        const qsizetype next = findFirstOf(raw.begin() + i, raw.end(), special) - raw.begin();
        out.append(raw.data() + i, next - i);
        i = next;
    }
    return true;
}

// As the binary reader requires of its texts.
bool XmlTokenizer::keepsCodePageText(QByteArrayView documentText)
{
    if (CodePage::keepsBytes(m_codePage, documentText))
        return true;
    return fail(QStringLiteral("o texto \"%1\" não é um texto válido na página de código %2 do pacote.")
                    .arg(CodePage::decode(m_codePage, documentText).left(40))
                    .arg(m_codePage));
}

// Turns decoded document text into bytes of the packet's code page. Code page documents already
// hold those bytes, so they are only checked; UTF-8 is converted, and "é" goes from C3 A9 to E9 in
// code page 1252. A character the code page lacks is an error rather than a replacement.
bool XmlTokenizer::toPacketBytes(QByteArrayView documentText, QByteArray& out)
{
    if (!m_utf8) {
        if (!keepsCodePageText(documentText))
            return false;
        out = documentText.toByteArray();
        return true;
    }
    // Pure ASCII text needs no conversion, which spares a round trip through QString.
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
        return fail(QStringLiteral("texto que não é UTF-8 válido."));
    if (!CodePage::encode(m_codePage, text, out))
        return fail(QStringLiteral("o texto \"%1\" tem caracteres que não existem na página de código %2 do pacote.")
                        .arg(text.left(40))
                        .arg(m_codePage));
    return true;
}

// Gives the text as UTF-16 for Unicode fields. UTF-8 text does not pass through the code page
// here, so characters the code page lacks are kept.
bool XmlTokenizer::toUtf16(QByteArrayView documentText, QByteArray& out)
{
    QString text;
    if (m_utf8) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(documentText);
        if (utf8.hasError())
            return fail(QStringLiteral("texto que não é UTF-8 válido."));
    } else {
        text = CodePage::decode(m_codePage, documentText);
    }
    // Copies the units in the machine's own byte order, two bytes each and without a terminator; a
    // character past U+FFFF takes four bytes.
    out = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return true;
}

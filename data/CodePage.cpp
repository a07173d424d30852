/*
 * Turns packet text from the bytes of a Windows code page into UTF-16 and back, and picks the code
 * page for a locale id. Page 1252 uses the table below; the other pages use a Qt converter found
 * by name. Without a converter, decode and encode fall back to that table, so a caller that must
 * not misread text asks isSupported first. encode proves its converter output by decoding it
 * again, and keepsBytes makes the round trip from the bytes.
 */
#include "data/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined keep their own value.
constexpr std::array<char16_t, 32> cp1252High
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const char* icuName(int codePage)
{
    switch (codePage) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    default:
        return nullptr;
    }
}

// Returns the byte, or -1 when 1252 has none. Outside 0x80..0x9F byte and character have the same
// number; the rest is a table search, so U+20AC at index 0 gives 0x80.
int encode1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[size_t(i)] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace CodePage {

int fromLcid(int lcid)
{
    // The low ten bits are the primary language, the bits above it the sublanguage: 0x0416 gives
    // 0x16, which has no case and ends at 1252.
    const int language = lcid & 0x3FF;
    switch (language) {
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1B:
    case 0x24:
    case 0x1C:
        return 1250; // cs, hu, pl, ro, sk, sl, sq
    case 0x1A: // hr / sr / bs share the primary language; Cyrillic sublanguages use 1251
        return (lcid == 0x0C1A || lcid == 0x1C1A || lcid == 0x201A) ? 1251 : 1250;
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x02:
    case 0x2F:
    case 0x3F:
        return 1251; // ru, uk, be, bg, mk, kk
    case 0x08:
        return 1253;
    case 0x1F:
    case 0x2C:
        return 1254;
    case 0x0D:
        return 1255;
    case 0x01:
    case 0x29:
    case 0x20:
        return 1256;
    case 0x25:
    case 0x26:
    case 0x27:
        return 1257;
    case 0x2A:
        return 1258;
    case 0x1E:
        return 874;
    case 0x11:
        return 932;
    case 0x04: {
        // 0x0804 shifts to 2 and gives 936; 0x0404 shifts to 1 and gives 950.
        const int sub = lcid >> 10;
        return (sub == 0x02 || sub == 0x04) ? 936 : 950; // zh-CN, zh-SG : zh-TW, zh-HK, zh-MO
    }
    case 0x12:
        return 949;
    default:
        return 1252;
    }
}

bool isSupported(int codePage)
{
    // 1252 has no converter name, so without this test it would be reported as unsupported.
    if (codePage == 1252)
        return true;
    const char* name = icuName(codePage);
    return name && QStringDecoder(name).isValid();
}

QString decode(int codePage, QByteArrayView bytes)
{
    if (const char* name = icuName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? cp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

bool keepsBytes(int codePage, QByteArrayView bytes)
{
    if (codePage == 1252)
        return true;
    QByteArray again;
    return encode(codePage, decode(codePage, bytes), again) && again == bytes;
}

bool encode(int codePage, QStringView text, QByteArray& out)
{
    if (const char* name = icuName(codePage)) {
        // Stateless makes an incomplete surrogate pair at the end an error instead of keeping it
        // for a next call.
        QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
        if (encoder.isValid()) {
            out = encoder.encode(text);
            if (encoder.hasError())
                return false;
            // ICU replaces what it cannot map instead of failing: check that the text comes back.
            return decode(codePage, out) == text;
        }
    }
    // One byte per UTF-16 unit. The loop goes on after a failure, so out still has its full
    // length.
    out.resize(text.size());
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encode1252(text[i].unicode());
        if (b < 0)
            ok = false;
        out[i] = char(b < 0 ? '?' : b);
    }
    return ok;
}

} // namespace CodePage

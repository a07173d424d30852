#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Windows ANSI code pages of packet text. Windows-1252 maps its five undefined bytes
// (81 8D 8F 90 9D) to U+0081 and so on, so that decoding and encoding give the same bytes back.
namespace CodePage {

int fromLcid(int lcid); // 1252 for Portuguese, English and by default
// False for a code page this build has no converter for (Qt without ICU, as on Windows, knows only
// 1252 here): a packet in it is refused rather than decoded as 1252.
bool isSupported(int codePage);
QString decode(int codePage, QByteArrayView bytes);
// True when the bytes are text of the code page that decodes and encodes back to the same bytes. Every byte
// sequence of 1252 does; in a multi-byte code page a lead byte without its trail byte, for instance, does not,
// and such text could be shown or written as XML only with a character lost.
bool keepsBytes(int codePage, QByteArrayView bytes);
// False when a character has no byte sequence in the code page (out then holds the rest encoded with '?').
[[nodiscard]] bool encode(int codePage, QStringView text, QByteArray& out);

} // namespace CodePage

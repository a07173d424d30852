#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstring>

#include "data/DataPacket.h"
#include "data/PacketReader.h"
#include "data/PacketWriter.h"
#include "support/TestPaths.h"

// The reader's message for bytes read as the file "teste.KRD"; empty when they read.
inline QString readError(const QByteArray& bytes)
{
    PacketReader reader;
    DataPacket packet;
    if (reader.read(bytes, packet, QStringLiteral("teste.KRD")))
        return {};
    return reader.errorString();
}

// The message of the copy that passes rows on as read (PacketWriter::copyAsBinary), a row at a time, for the same
// bytes; empty when they copy.
inline QString copyError(const QByteArray& bytes)
{
    PacketWriter writer;
    PacketReader reader;
    DataPacket head;
    QByteArray copied;
    if (writer.copyAsBinary(bytes, QStringLiteral("teste.KRD"), reader, copied, head, 1))
        return {};
    return writer.errorString();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A write-only device that accepts limit bytes and then fails, as a full disk would.
class FailDevice : public QIODevice
{
public:
    explicit FailDevice(qint64 limit)
        : m_limit(limit)
    {
        open(QIODevice::WriteOnly);
    }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (qint64(written.size()) + size > m_limit) {
            setErrorString(QStringLiteral("disco cheio"));
            return -1;
        }
        written.append(data, size);
        return size;
    }

private:
    qint64 m_limit;
};

// Builds binary packets byte by byte, for inputs no engine would write.
class PacketBytes
{
public:
    PacketBytes& u8(int v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    PacketBytes& u16(int v) { return raw(&v, 2); }
    PacketBytes& u32(quint32 v) { return raw(&v, 4); }
    PacketBytes& f64(double v) { return raw(&v, 8); }
    PacketBytes& text(const QByteArray& t)
    {
        m_bytes.append(t);
        return *this;
    }
    PacketBytes& name(const QByteArray& n) { return u8(int(n.size())).text(n); }
    PacketBytes& header(int columns, quint32 rows, int version = 1)
    {
        return u32(0xBDE01996).u16(version).u16(0).u32(24).u16(columns).u32(rows).u32(3).u16(0);
    }
    PacketBytes& field(const QByteArray& fieldName, int size, int type, int attrs = 0, int params = 0)
    {
        return name(fieldName).u16(size).u16(type).u16(attrs).u16(params);
    }
    PacketBytes& widthParam(int width) { return name("WIDTH").u16(2).u16(2).u16(width); }
    PacketBytes& lcid(int lcid) { return name("LCID").u16(4).u16(1).u32(quint32(lcid)); }
    QByteArray bytes() const
    {
        QByteArray b = m_bytes;
        return b;
    }

private:
    PacketBytes& raw(const void* p, int n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

// nextcust.cds rebuilt: one r8 field, LCID 1033, one row holding 9851.
inline QByteArray smallPacket()
{
    return PacketBytes().header(1, 1).field("NewCust", 8, 4).u16(1).lcid(1033).u8(0).u8(0).f64(9851.0).bytes();
}

// A packet with a string, an integer, a memo and a date-time, LCID 1046, two rows.
inline QByteArray mixedPacket()
{
    return PacketBytes()
        .header(4, 2)
        .field("DES_NOME", 1, 0x49, 0, 1)
        .widthParam(30)
        .field("NRO_ITEM", 4, 1)
        .field("DES_OBJETO", 4, 0x4B, 0, 2)
        .name("SUBTYPE")
        .u16(2)
        .u16(0x49)
        .u16(5)
        .text(QByteArray("Text", 5))
        .widthParam(1)
        .field("DAT_PROCESSO", 8, 8)
        .u16(1)
        .lcid(1046)
        // row 1: every value present
        .u8(0)
        .u8(0x00)
        .u8(4)
        .text("Jo\xE3o")
        .u32(7)
        .u32(4)
        .text("a\r\nb")
        .f64(62927370303000.0)
        // row 2: item and date null, empty texts
        .u8(0)
        .u8(0x44)
        .u8(0)
        .u32(0)
        .bytes();
}

#include "data/PacketWriter.h"

#include "data/BinaryPacketWriter.h"
#include "data/OutputBuffer.h"
#include "data/PacketReader.h"
#include "data/SaveFile.h"
#include "data/XmlPacketWriter.h"
#include "platform/NativePath.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PacketWriter", text);
}

bool writeTo(OutputBuffer& out, const DataPacket& packet, PacketFormat format, QString& error)
{
    if (format == PacketFormat::Binary) {
        BinaryPacketWriter writer(out);
        const bool ok = writer.write(packet);
        error = writer.errorString();
        return ok;
    }
    XmlPacketWriter writer(out);
    const bool ok = writer.write(packet);
    error = writer.errorString();
    return ok;
}

QString fileFailure(const QString& name, const QString& reason)
{
    return tr("Arquivo \"%1\": %2.").arg(nativePath(name), reason);
}

// A write that failed: the system's reason when the device refused bytes, otherwise the writer's.
QString writeFailure(const QString& name, const OutputBuffer& out, const QIODevice& device, const QString& error)
{
    return out.failed() ? tr("Arquivo \"%1\": falha ao gravar (%2).").arg(nativePath(name), device.errorString())
                        : tr("Arquivo \"%1\": %2").arg(nativePath(name), error);
}

// Writes the head of a packet and then the rows a reader hands on, as they come: into a file written beside its target
// (SaveFile, created when the head comes, put in the target's place by commit() once the reading succeeded), or into
// a byte array.
class BinaryCopySink final : public RowSink
{
public:
    explicit BinaryCopySink(const QString& target)
        : m_file(std::make_unique<SaveFile>(target))
        , m_target(target)
    {
    }
    explicit BinaryCopySink(QByteArray& bytes)
        : m_out(std::make_unique<OutputBuffer>(bytes))
    {
    }

    bool begin(const DataPacket& packet, int rowCount) override
    {
        if (m_file) {
            if (!m_file->create())
                return fail(m_file->errorString());
            m_out = std::make_unique<OutputBuffer>(m_file.get());
        }
        BinaryPacketWriter writer(*m_out);
        return writer.writeHead(packet, rowCount) || failWriting(writer.errorString());
    }
    bool take(QByteArrayView rows) override
    {
        m_out->append(rows);
        return !m_out->failed() || failWriting(QString());
    }
    QString errorString() const override { return m_error; }

    bool commit()
    {
        if (!m_out->flush())
            return failWriting(QString());
        return !m_file || m_file->commit() || fail(m_file->errorString());
    }

private:
    bool fail(const QString& reason)
    {
        m_error = fileFailure(m_target, reason);
        return false;
    }
    bool failWriting(const QString& error)
    {
        m_error = m_file ? writeFailure(m_target, *m_out, *m_file, error) : error;
        return false;
    }

    std::unique_ptr<SaveFile> m_file;
    QString m_target;
    std::unique_ptr<OutputBuffer> m_out;
    QString m_error;
};

// The end of a copy: the reader's message when reading failed; an XML input, read whole, written whole by writeWhole
// (which gives its own message); otherwise the rows the sink took, committed.
bool endCopy(bool readOk, const PacketReader& reader, BinaryCopySink& sink, const std::function<bool()>& writeWhole,
             QString& error)
{
    if (!readOk) {
        error = reader.errorString();
        return false;
    }
    if (reader.format() == PacketFormat::Xml)
        return writeWhole();
    if (!sink.commit()) {
        error = sink.errorString();
        return false;
    }
    error.clear();
    return true;
}

} // namespace

bool PacketWriter::copyAsBinary(const QString& fileName, PacketReader& reader, const QString& target, DataPacket& head,
                                qsizetype batchBytes)
{
    BinaryCopySink sink(target); // a temporary file not committed goes with it: target stays as it was
    const bool read = reader.read(fileName, head, sink, batchBytes);
    return endCopy(
        read, reader, sink, [&] { return write(target, head, PacketFormat::Binary); }, m_errorString);
}

bool PacketWriter::copyAsBinary(const QByteArray& input, const QString& name, PacketReader& reader, QByteArray& output,
                                DataPacket& head, qsizetype batchBytes)
{
    output.resize(0);
    BinaryCopySink sink(output);
    const bool read = reader.read(input, head, name, sink, batchBytes);
    return endCopy(
        read, reader, sink, [&] { return write(output, head, PacketFormat::Binary); }, m_errorString);
}

bool PacketWriter::write(const QString& fileName, const DataPacket& packet, PacketFormat format)
{
    SaveFile file(fileName);
    if (!file.create()) {
        m_errorString = fileFailure(fileName, file.errorString());
        return false;
    }
    if (!write(&file, packet, format, fileName))
        return false; // the temporary file goes with `file`; fileName is as it was
    if (!file.commit()) {
        m_errorString = fileFailure(fileName, file.errorString());
        return false;
    }
    return true;
}

bool PacketWriter::write(QIODevice* device, const DataPacket& packet, PacketFormat format, const QString& name)
{
    OutputBuffer out(device);
    QString error;
    if (!writeTo(out, packet, format, error)) {
        m_errorString = writeFailure(name, out, *device, error);
        return false;
    }
    m_errorString.clear();
    return true;
}

bool PacketWriter::write(QByteArray& bytes, const DataPacket& packet, PacketFormat format)
{
    bytes.resize(0); // keeps the capacity for the next packet
    OutputBuffer out(bytes);
    QString error;
    if (!writeTo(out, packet, format, error)) {
        m_errorString = error;
        return false;
    }
    m_errorString.clear();
    return true;
}

#pragma once

#include <QString>

#include <exception>

// A text that does not convert to a number or a date. Shown by the standard exception display.
class ConvertError : public std::exception
{
public:
    explicit ConvertError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

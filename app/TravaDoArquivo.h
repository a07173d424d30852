#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The lock that keeps one window per process file and supplier, across programs. Destroying it releases it.
struct SoltaTrava
{
    void operator()(QLockFile* trava) const;
};
using TravaDoArquivo = std::unique_ptr<QLockFile, SoltaTrava>;

// Tries the lock at caminho once, without waiting. The result is locked, or not locked with the lock's error:
// LockFailedError when a running program holds it (this one included, in another of its windows). A lock left
// by a program that ended without removing it is taken over.
TravaDoArquivo tentaTravar(const QString& caminho);

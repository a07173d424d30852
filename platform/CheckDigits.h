#pragma once

#include <QString>

// Modulus-11 check digits of the Brazilian taxpayer numbers: CNPF (individuals, 11 digits)
// and CNPJ (companies, 14 digits). Separators are dropped first (CNPF: "." and "-"; CNPJ:
// also blanks); an empty or blank text passes; the all-zero number fails. Any other character
// among the digits throws DataSetError "'c' is not a valid integer value".
bool validaCNPF(QString text);
bool validaCNPJ(QString text);

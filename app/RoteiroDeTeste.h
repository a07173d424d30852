#pragma once

#include <QStringList>

class TFRM_VELQPropostas;

// Test-only: "--roteiro-de-teste ROTEIRO" drives the real program from a script, so that a test can kill it with
// the typing half done and see what the next opening recovers. One step a line, fields split by tabs:
//   finalidade  0|1
//   fornecedor  0|1 (CNPF|CNPJ)  NUMERO  NOME        ("Confirmar")
//   abrir       ARQUIVO                              (as "Abrir Cotação"/"Abrir Processo")
//   gravar      LOTE  ITEM  MARCA  QUANTIDADE  VALOR  (the item chosen, its fields typed, "Gravar")
//   parar       N                                    (after the N-th proposal is in the journal, inside "Gravar",
//                                                     the program stops there until it is killed)
//   segurar-resumo                                   (the hash of the file opened next is never computed, as in
//                                                     the moment between an opening and its hash; the program
//                                                     can then only be killed)
// Every message box is answered Ok. Each step done is printed on the standard output ("gravado N", and "pronto"
// at the end); the program then waits to be killed or closed. On Windows the data folder is Qt's test mode's, as in
// the test that drives it.
class RoteiroDeTeste
{
public:
    // True when the arguments ask for a script: it runs once the event loop starts.
    static bool inicia(const QStringList& argumentos, TFRM_VELQPropostas& janela);
};

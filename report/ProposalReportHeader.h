#pragma once

#include <QString>

// What the proposal report takes from the main window besides the process dataset: the purpose
// chosen and the header captions exactly as the window shows them (the report trims them).
struct ProposalReportHeader
{
    int finalidade = 0; // item index of CMB_Finalidade: 0 quotation, any other bidding process
    QString nomeEntidade; // caption of LBL_NomeEntidade
    QString nomeMunicipio; // caption of LBL_NomeMunicipio
    QString numeroCnpj; // caption of LBL_NumeroCNPJ, 99.999.999/9999-99
    QString tipoApuracao; // caption of PNL_TipoApuracao
};

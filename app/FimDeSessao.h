#pragma once

// The end of the user's session (log-off, shutdown) as the window answers it: the system's session manager behind it
// in the program, a stand-in in the tests (Qt's offscreen platform has none that asks or cancels).
class FimDeSessao
{
public:
    virtual ~FimDeSessao() = default;
    // Whether the user may be asked now (QSessionManager::allowsInteraction()).
    virtual bool permitePerguntar() = 0;
    // Asks the system not to end the session (QSessionManager::cancel()).
    virtual void cancela() = 0;
};

#pragma once

#include "svg/CSVGDocument.h"
#include "svg/EditSession.h"

// A drawing with the editing session a canvas would give it: the tool and the
// scene state are the session's.
class SessionDocument : public CSVGDocument
{
public:
    SessionDocument() { m_editSession.follow(this); }
    ~SessionDocument() override { clear(); }

    EditSession *session() { return &m_editSession; }

private:
    EditSession m_editSession;
};

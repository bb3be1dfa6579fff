#pragma once

class CMainFrame;
class QString;

// The rights of the user record that the back end sends after log-in: each
// shows or hides the window's command it grants.
class UserRights
{
public:
    static void apply(CMainFrame &frame, const QString &body);
};

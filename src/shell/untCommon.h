#pragma once

#include <QString>

// Message box kinds of ShowMsg.
enum MsgKind : int { MsgWarning = 0, MsgError = 1, MsgInformation = 2, MsgQuestion = 3 };

// Button identifiers that ShowMsg returns (the Windows IDOK and IDCANCEL).
inline constexpr int MsgResultOk = 1;
inline constexpr int MsgResultCancel = 2;

// Shows msg in an application-modal box titled with the application's title at this moment and
// returns the button that closed it. Kinds: 0 warning, 1 error, 2 information (each with OK),
// 3 question with OK and Cancel, any other value OK without icon. Escape or the close box give
// Cancel on a question box and OK on a box that only has OK, as Windows does.
int ShowMsg(const QString& msg, int kind);

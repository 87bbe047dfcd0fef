#pragma once
#include <QString>

// The blue skin of the three buttons and the status text box: appearance only. Its rules name
// those four controls, so that nothing else under the window (the date picker's field and
// calendar, the connection dialog, the message boxes) takes the skin.
QString BlueSkinStyleSheet();

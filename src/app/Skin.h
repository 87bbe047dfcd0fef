#pragma once
#include <QString>

// The blue skin of the buttons and the status text box: appearance only.
QString BlueSkinStyleSheet();

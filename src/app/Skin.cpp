#include "app/Skin.h"

QString BlueSkinStyleSheet()
{
    // The buttons are 89 pixels wide and the longest text is six CJK characters of 12 pixels:
    // 72 pixels. Border and side padding leave 81 pixels to the text, so it shows whole.
    return QStringLiteral(R"(
#btnConnect, #btnCreate, #btnClose {
    color: #15428b;
    border: 1px solid #8db2e3;
    border-radius: 3px;
    padding: 2px 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f6faff, stop:0.45 #dbe8f9, stop:0.46 #c4daf6, stop:1 #d7e6f9);
}
#btnConnect:hover, #btnCreate:hover, #btnClose:hover {
    border-color: #ffbd69;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #fffbe1, stop:0.45 #ffe7a2, stop:0.46 #ffd55a, stop:1 #ffe692);
}
#btnConnect:pressed, #btnCreate:pressed, #btnClose:pressed {
    border-color: #c2762b;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f8b66b, stop:0.45 #fb9d4a, stop:0.46 #f5873a, stop:1 #fcbf66);
}
#btnConnect:focus, #btnCreate:focus, #btnClose:focus { border-color: #5a8ccb; }
#btnConnect:disabled, #btnCreate:disabled, #btnClose:disabled {
    color: #8d8d8d;
    border-color: #b9c9dd;
    background: #e4ecf7;
}
#edtAuditHint {
    border: 1px solid #abc1de;
    background: #ffffff;
    selection-background-color: #c4daf6;
    selection-color: #15428b;
    padding: 1px 2px;
}
#edtAuditHint:focus { border-color: #5a8ccb; }
)");
}


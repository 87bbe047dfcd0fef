#pragma once
#include "datetime/DateTime.h"
#include "generate/DocumentRows.h"

#include <QString>

// What a generation run needs of whoever drives it: the window, the headless command or a test.
class IRunHost {
public:
    virtual ~IRunHost() = default;
    // The business date, read anew at each use as the picker holds it.
    virtual TDateTime BusinessDate() const = 0;
    // One of the run's own messages (a refused check, completion) or the message of a component
    // error that stopped the outlet query, shown as MsgBox(text, 0). The run has ended its
    // transaction before it calls this, so nothing stays locked while the message waits.
    virtual void ShowMessage(const QString &text) = 0;
    // The completion message, shown once the documents are committed; a host that reports
    // success apart from refusals (the headless command's standard output) overrides it.
    virtual void ShowCompletion(const QString &text) { ShowMessage(text); }
    // The outlet query could not be opened and nothing was written. A generic failure has left its
    // statement in SQLError.log and closed the connection; a component error has been shown; the
    // provider's other failures went unreported. The window adds nothing; a host whose caller
    // needs a reason for every failure (the headless command) overrides it.
    virtual void ShowNotOpened() {}
    // What a technician should know about a refusal beyond its message (the venue database's
    // collation, when the check of the interface mode finds nothing); the window shows the
    // operator only the message, and the note is in SQLError.log. The headless command prints it.
    virtual void ShowNote(const QString & /*text*/) {}
    virtual void SetStatusText(const QString &text) = 0;
    // Called before each outlet is written; hosts that show progress override it.
    virtual void OutletStarted(int /*index*/, int /*count*/) {}
    // Each row as the run writes it, inside the transaction: a host that shows what a run writes
    // (the headless command's dry run, a verification) overrides them. Rows of a run that then
    // fails are rolled back with it.
    virtual void MasterRowWritten(int32_t /*documentId*/, const Outlet & /*outlet*/, const MasterRow & /*row*/) {}
    virtual void DetailRowWritten(const DetailRow & /*row*/) {}
};
